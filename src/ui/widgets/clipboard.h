// The plain-text clipboard, in GBK.
#pragma once

#include <string_view>

#include "text/text.h"

namespace dedidore {

Text getClipboardText();
bool setClipboardText(std::string_view text);

} // namespace dedidore
