// One writer per layout; files are UTF-8.
#pragma once

#include <string>

#include "exchange/tag_exchange.h"

namespace dedidore {

std::string writeDedidoreCsv(const TagCollection& categories);
std::string writeTranslations(const TagCollection& categories);
std::string writeKeywordGroups(const TagCollection& categories);
std::string writeNestedYaml(const TagCollection& categories);
std::string writeChineseKeyJson(const TagCollection& categories);

// A GBK text as a YAML (and JSON) double-quoted scalar in UTF-8.
std::string quotedScalar(std::string_view gbk);

} // namespace dedidore
