// A reader of comma-separated values as RFC 4180 writes them and as other
// tools' files really are: fields in double quotes may hold the delimiter,
// line breaks and doubled quotes; lines end in CRLF or LF; a UTF-8 byte
// order mark before the first field is skipped. Works on any ASCII-compatible
// bytes (UTF-8, GBK, GB18030): none of their multi-byte characters holds a
// byte below 0x30, so a delimiter, quote or line break is never part of one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dedidore {

class CsvReader {
public:
    explicit CsvReader(std::string_view text, char delimiter = ',');

    // The next row's fields into fields; false at the end or on an error.
    // A blank line is a row of one empty field.
    // With kept, fields past the first kept are read over but left empty.
    bool next(std::vector<std::string>& fields, std::size_t kept = static_cast<std::size_t>(-1));

    // Set when a quoted field is never closed: the line it started on.
    bool failed() const { return errorLine_ != 0; }
    std::size_t errorLine() const { return errorLine_; }
    // The line the last row started on (1-based).
    std::size_t line() const { return rowLine_; }
    // How far the reading is, in bytes.
    std::size_t position() const { return at_; }

private:
    std::string_view text_;
    char delimiter_;
    std::size_t at_ = 0;
    std::size_t currentLine_ = 1;
    std::size_t rowLine_ = 0;
    std::size_t errorLine_ = 0;
};

// The delimiter a file's first line suggests: a tab when it holds a tab and
// no comma, else a comma.
char guessDelimiter(std::string_view text);

// A GBK text written as one UTF-8 field, quoted (its quotes doubled) when it
// holds a comma, a quote or a line break.
void appendCsvField(std::string& out, std::string_view gbk);

} // namespace dedidore
