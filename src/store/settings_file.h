// The settings file "存档.ini" of the program folder.
#pragma once

#include <string_view>

#include "text/text.h"

namespace dedidore {

// "无": there is no second reference folder.
inline constexpr char kNoSecondFolder[] = "\xCE\xDE";

class SettingsFile {
public:
    explicit SettingsFile(std::string_view runDirectory);

    const Text& path() const { return path_; }

    // The stored folder, the empty text when it is stored empty, else "无".
    Text readSecondFolder() const;
    bool writeSecondFolder(std::string_view folder) const;

private:
    Text path_;
};

} // namespace dedidore
