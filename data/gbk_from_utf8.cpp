// Build step: the example database is kept in UTF-8 in the source tree, where
// it can be read and reviewed, and installed as the GBK file the program
// reads. Lines end in CR LF, as in databases made on Windows.
// Usage: dedidore_gbk_from_utf8 INPUT OUTPUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "text/encoding.h"

namespace {

std::string withCrLf(const std::string& text) {
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            continue;
        }
        if (text[i] == '\n') {
            result.push_back('\r');
        }
        result.push_back(text[i]);
    }
    return result;
}

// GB18030 also has four-byte characters, which GBK (code page 936) lacks.
bool isPlainGbk(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            continue;
        }
        if (i + 1 >= text.size()) {
            return false;
        }
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (next >= 0x30 && next <= 0x39) {
            return false;
        }
        ++i;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    if (utf8.rfind("\xEF\xBB\xBF", 0) == 0) {
        utf8.erase(0, 3);
    }
    const auto gbk = dedidore::utf8ToGbkExact(withCrLf(utf8));
    if (!gbk || !isPlainGbk(*gbk)) {
        std::fprintf(stderr, "%s: not UTF-8 text that GBK can hold\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(gbk->data(), static_cast<std::streamsize>(gbk->size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
