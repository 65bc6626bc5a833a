/*
 * Reads delimited rows one at a time from a view over the whole text, using only the reader's byte
 * offset and line counters as state. Callers call next until it returns false, then check failed.
 * After an unclosed quote, errorLine_ stays set and every later next returns false with no fields.
 * Each row records the line it began on, so skips and errors can name it. guessDelimiter and
 * appendCsvField are the helpers for choosing the delimiter on reading and quoting a field on
 * writing.
 */
#include "exchange/csv_reader.h"

#include <algorithm>

#include "exchange/file_text.h"

namespace dedidore {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

} // namespace

CsvReader::CsvReader(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {
    // Skipping the mark here keeps it out of the first field, so a header compares equal to its
    // plain text.
    if (text_.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        at_ = kUtf8Bom.size();
    }
}

bool CsvReader::next(std::vector<std::string>& fields, std::size_t kept) {
    // A set errorLine_ ends the reading for good, so a loop over next stops at the broken field
    // instead of reading on from its middle.
    if (at_ >= text_.size() || errorLine_ != 0) {
        fields.clear();
        return false;
    }
    rowLine_ = currentLine_;
    // The strings of the last row are filled again: a list of 140 000 rows
    // then allocates for hardly any of them.
    std::size_t count = 0;
    const auto nextField = [&]() -> std::string& {
        if (count == fields.size()) {
            fields.emplace_back();
        }
        std::string& slot = fields[count++];
        slot.clear();
        return slot;
    };
    while (true) {
        // keep is decided before nextField advances count, so fields at index kept and past are
        // still made, but stay empty.
        const bool keep = count < kept;
        std::string& field = nextField();
        if (at_ < text_.size() && text_[at_] == '"') {
            // A quoted field: up to the quote that is not doubled.
            const std::size_t startLine = currentLine_;
            ++at_;
            while (true) {
                const std::size_t quote = text_.find('"', at_);
                if (quote == std::string_view::npos) {
                    // The line reported is where the quote opened, not the end of the text where
                    // the search gave up.
                    errorLine_ = startLine;
                    fields.clear();
                    return false;
                }
                const std::string_view span = text_.substr(at_, quote - at_);
                // Line breaks inside quotes are counted, so the rows after a multi-line field
                // still report their true lines.
                currentLine_ +=
                    static_cast<std::size_t>(std::count(span.begin(), span.end(), '\n'));
                if (keep) {
                    field.append(span);
                }
                at_ = quote + 1;
                // A doubled quote stands for one: "a""b" gives a"b, and the search goes on after
                // the pair.
                if (at_ < text_.size() && text_[at_] == '"') {
                    if (keep) {
                        field += '"';
                    }
                    ++at_;
                    continue;
                }
                break;
            }
        }
        // Unquoted bytes, or what follows a closing quote before the
        // delimiter (kept, as spreadsheets keep it).
        std::size_t end = at_;
        while (end < text_.size()) {
            const char c = text_[end];
            if (c == delimiter_ || c == '\n' ||
                (c == '\r' && (end + 1 == text_.size() || text_[end + 1] == '\n'))) {
                break;
            }
            ++end;
        }
        if (keep) {
            field.append(text_.substr(at_, end - at_));
        }
        at_ = end;
        // Text with no final line break: the last row is returned now, and the next call sees at_
        // at the end and returns false.
        if (at_ >= text_.size()) {
            fields.resize(count);
            return true;
        }
        if (text_[at_] == delimiter_) {
            ++at_;
            if (at_ >= text_.size()) {
                // A delimiter as the last byte still opens a field: "a," gives two fields, the
                // second empty.
                nextField();
                fields.resize(count);
                return true;
            }
            continue;
        }
        if (text_[at_] == '\r') {
            ++at_;
        }
        ++at_; // the line feed
        ++currentLine_;
        fields.resize(count);
        return true;
    }
}

char guessDelimiter(std::string_view text) {
    // With no line feed, find gives npos and substr takes the whole text as the first line.
    const std::string_view firstLine = text.substr(0, text.find('\n'));
    if (firstLine.find('\t') != std::string_view::npos &&
        firstLine.find(',') == std::string_view::npos) {
        return '\t';
    }
    return ',';
}

void appendCsvField(std::string& out, std::string_view gbk) {
    const std::string utf8 = utf8Of(gbk);
    // The test runs on the UTF-8 form, which is what gets written.
    if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
        out += utf8;
        return;
    }
    out += '"';
    for (const char c : utf8) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

} // namespace dedidore
