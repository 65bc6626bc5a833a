#include "exchange/csv_reader.h"

namespace dedidore {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

} // namespace

CsvReader::CsvReader(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {
    if (text_.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        at_ = kUtf8Bom.size();
    }
}

bool CsvReader::next(std::vector<std::string>& fields) {
    fields.clear();
    if (at_ >= text_.size() || errorLine_ != 0) {
        return false;
    }
    rowLine_ = currentLine_;
    std::string field;
    while (true) {
        if (at_ < text_.size() && text_[at_] == '"') {
            // A quoted field: up to the quote that is not doubled.
            const std::size_t startLine = currentLine_;
            ++at_;
            while (true) {
                if (at_ >= text_.size()) {
                    errorLine_ = startLine;
                    fields.clear();
                    return false;
                }
                const char c = text_[at_];
                if (c == '"') {
                    if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
                        field += '"';
                        at_ += 2;
                        continue;
                    }
                    ++at_;
                    break;
                }
                if (c == '\n') {
                    ++currentLine_;
                }
                field += c;
                ++at_;
            }
        }
        // Unquoted bytes, or what follows a closing quote before the
        // delimiter (kept, as spreadsheets keep it).
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == delimiter_ || c == '\n' ||
                (c == '\r' && (at_ + 1 == text_.size() || text_[at_ + 1] == '\n'))) {
                break;
            }
            field += c;
            ++at_;
        }
        fields.push_back(std::move(field));
        field.clear();
        if (at_ >= text_.size()) {
            return true;
        }
        if (text_[at_] == delimiter_) {
            ++at_;
            if (at_ >= text_.size()) {
                fields.emplace_back();
                return true;
            }
            continue;
        }
        if (text_[at_] == '\r') {
            ++at_;
        }
        ++at_; // the line feed
        ++currentLine_;
        return true;
    }
}

char guessDelimiter(std::string_view text) {
    const std::string_view firstLine = text.substr(0, text.find('\n'));
    if (firstLine.find('\t') != std::string_view::npos &&
        firstLine.find(',') == std::string_view::npos) {
        return '\t';
    }
    return ',';
}

} // namespace dedidore
