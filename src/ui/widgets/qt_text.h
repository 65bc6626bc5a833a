// GBK texts to and from the toolkit's strings, through the one encoding module.
#pragma once

#include <QString>
#include <string_view>

#include "text/text.h"

namespace dedidore {

QString toQt(std::string_view gbk);
Text fromQt(const QString& text);

} // namespace dedidore
