// The plain-text clipboard, in GBK.
#pragma once

#include <string_view>

#include "text/text.h"

class QPoint;
class QWidget;

namespace dedidore {

Text getClipboardText();
bool setClipboardText(std::string_view text);

// A short "已复制" where the copy was asked for, gone after about a second:
// over the control, or at a menu's place (global) for one of its entries.
void showCopied(QWidget* control);
void showCopied(QWidget* owner, const QPoint& globalPos);

} // namespace dedidore
