// The user's own choices about what the windows show, kept in the user's
// configuration (QSettings: ~/.config/dedidore/dedidore.ini, on Windows
// %APPDATA%\dedidore\dedidore.ini). Never in the program folder: that holds
// the library, which several users may share or carry on a USB stick.
#pragma once

namespace dedidore {

// Whether the image list takes JPEG and WebP pictures besides PNG; off
// until the user turns it on.
bool readJpegAndWebpListed();
void writeJpegAndWebpListed(bool listed);

} // namespace dedidore
