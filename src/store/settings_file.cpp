/*
 * Builds the settings file's path once, from the run directory, and reads or writes one key in it,
 * the second reference folder, through the profile functions; a missing key reads back as
 * kNoSecondFolder.
 */
#include "store/settings_file.h"

#include "text/files.h"
#include "text/profile.h"

namespace dedidore {

namespace {

constexpr char kSettingsFileName[] = "\xB4\xE6\xB5\xB5.ini"; // 存档.ini
constexpr char kOtherSection[] = "\xC6\xE4\xCB\xFB";         // 其他
constexpr char kSecondFolderKey[] =
    "\xB5\xDA\xB6\xFE\xB2\xCE\xBF\xBC\xCD\xBC\xCE\xC4\xBC\xFE\xBC\xD0"; // 第二参考图文件夹

} // namespace

SettingsFile::SettingsFile(std::string_view runDirectory)
    : path_(joinTexts(runDirectory, kPathSeparator, kSettingsFileName)) {}

Text SettingsFile::readSecondFolder() const {
    return readProfile(path_, kOtherSection, kSecondFolderKey, kNoSecondFolder);
}

bool SettingsFile::writeSecondFolder(std::string_view folder) const {
    return writeProfile(path_, kOtherSection, kSecondFolderKey, folder);
}

} // namespace dedidore
