#include "store/database_name.h"

#include <optional>

#include "text/file_search.h"
#include "text/files.h"
#include "text/profile.h"

namespace dedidore {

bool isAcceptableDatabaseName(std::string_view name) {
    if (name == "." || name == "..") {
        return false;
    }
    // Walk by characters: the second byte of a GBK character may equal "\" or
    // "|" and is part of a Chinese character, not a separator.
    std::size_t pos = 0;
    while (pos < name.size()) {
        const std::size_t step = characterLength(name, pos);
        if (step == 1) {
            const auto byte = static_cast<unsigned char>(name[pos]);
            if (byte < 0x20 ||
                std::string_view("\\/<>:\"|?*").find(name[pos]) != std::string_view::npos) {
                return false;
            }
        }
        pos += step;
    }
    return true;
}

Text newDatabasePath(std::string_view runDirectory, std::string_view name) {
    return joinTexts(runDirectory, kPathSeparator, name, ".ini");
}

bool databaseExists(std::string_view runDirectory, std::string_view name) {
    // A search rather than an exact look-up: a folder's own comparison of
    // names decides, so a name differing only in case counts where the file
    // system ignores case.
    FileSearch search;
    const bool exists =
        !findFile(newDatabasePath(runDirectory, name), SearchFilter::Files, search).empty();
    closeSearch(search);
    return exists;
}

Text databaseTitle(std::string_view db) {
    if (db.size() > 4 && sameProfileName(db.substr(db.size() - 4), ".ini")) {
        db.remove_suffix(4);
    }
    return Text(db);
}

namespace {

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Windows opens a device for these names, whatever follows the first "."
// and whatever blanks stand before it.
bool namesDevice(std::string_view title) {
    std::string_view base = title.substr(0, title.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    Text folded;
    for (const char c : base) {
        folded.push_back(foldAscii(c));
    }
    if (folded == "con" || folded == "prn" || folded == "aux" || folded == "nul") {
        return true;
    }
    return folded.size() == 4 && (folded.starts_with("com") || folded.starts_with("lpt")) &&
           folded[3] >= '0' && folded[3] <= '9';
}

bool isOdd(std::string_view title) {
    return title.empty() || title.back() == '.' || title.back() == ' ' || namesDevice(title);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = foldAscii(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The title a "%" form stands for; nullopt when name is no such form. Hex
// digits in either case, as Windows would find the folder either way. "%",
// "." and " " never occur as the second byte of a GBK character.
std::optional<Text> decoded(std::string_view name) {
    if (!name.starts_with('%')) {
        return std::nullopt;
    }
    Text title;
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] != '%') {
            title.push_back(name[i]);
            continue;
        }
        if (i + 2 >= name.size() || hexValue(name[i + 1]) < 0 || hexValue(name[i + 2]) < 0) {
            return std::nullopt;
        }
        title.push_back(static_cast<char>(hexValue(name[i + 1]) * 16 + hexValue(name[i + 2])));
        i += 2;
    }
    return title;
}

bool needsForm(std::string_view title) {
    if (isOdd(title)) {
        return true;
    }
    // A plain title that reads as the form of another must take a form
    // itself, or two databases would share one folder.
    const auto stood = decoded(title);
    return stood && needsForm(*stood);
}

} // namespace

Text backupFolderName(std::string_view title) {
    if (!needsForm(title)) {
        return Text(title);
    }
    std::size_t trailing = title.size();
    while (trailing > 0 && (title[trailing - 1] == '.' || title[trailing - 1] == ' ')) {
        --trailing;
    }
    Text name = "%";
    for (std::size_t i = 0; i < title.size(); ++i) {
        const char c = title[i];
        if (c == '%') {
            name += "%25";
        } else if (i >= trailing) {
            name += c == '.' ? "%2E" : "%20";
        } else {
            name.push_back(c);
        }
    }
    return name;
}

} // namespace dedidore
