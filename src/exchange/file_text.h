// A collection file's bytes as text: UTF-8 with or without a byte order mark,
// else GB18030 (which is GBK for every character GBK has). Texts inside are
// taken to GBK, keeping what GBK lacks as GB18030's four-byte sequences.
#pragma once

#include <string>
#include <string_view>

#include "text/text.h"

namespace dedidore {

struct FileText {
    std::string utf8; // the whole file, without a byte order mark
    Text error;       // GBK; set when the bytes are no text of either kind
};

FileText decodeFileText(std::string_view bytes);

// A UTF-8 text (valid, as decodeFileText gives it) in GBK.
Text gbkOf(std::string_view utf8);
// A GBK text in UTF-8 for a file being written; bytes that are no character
// (a damaged database) are written as the program shows them.
std::string utf8Of(std::string_view gbk);

} // namespace dedidore
