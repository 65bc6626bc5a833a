// One reader per layout, each putting what it reads into the builder. The
// text ones take the file's text in GBK, the tag list its UTF-8 (its
// aliases, the bulk of its non-ASCII text, are not read), the structured
// ones its tree.
#pragma once

#include <string_view>

#include "exchange/collection_builder.h"
#include "exchange/tree.h"

namespace dedidore {

// Each sets error (GBK) when the file breaks its layout.
void readTagList(std::string_view text, CollectionBuilder& builder, const ReadingControl& control,
                 Text& error);
void readTranslations(std::string_view text, std::string_view title, CollectionBuilder& builder,
                      const ReadingControl& control, Text& error);
void readDedidoreCsv(std::string_view text, CollectionBuilder& builder, Text& error);
void readWildcards(std::string_view text, std::string_view title, CollectionBuilder& builder);
void readKeywordGroups(const TreeNode& root, CollectionBuilder& builder, Text& error);
// Nested YAML and JSON with Chinese keys alike: a leaf "label: prompt" is
// "prompt，label", which is "english，中文" for {"中文": "english"}.
void readNestedTree(const TreeNode& root, std::string_view title, CollectionBuilder& builder);

// The header of Dedidore's own CSV, in UTF-8 and in GBK.
inline constexpr std::string_view kDedidoreCsvHeader =
    "english,\xE4\xB8\xAD\xE6\x96\x87,\xE5\x88\x86\xE7\xB1\xBB,\xE6\x9D\xA1\xE7\x9B\xAE,"
    "\xE5\xA4\x87\xE6\xB3\xA8"; // english,中文,分类,条目,备注

} // namespace dedidore
