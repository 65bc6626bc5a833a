// The user's own choices about what the windows show, kept in the user's
// configuration (QSettings: ~/.config/dedidore/dedidore.ini, on Windows
// %APPDATA%\dedidore\dedidore.ini). Never in the program folder: that holds
// the library, which several users may share or carry on a USB stick.
#pragma once

#include <QRect>

namespace dedidore {

// Whether the image list takes JPEG and WebP pictures besides PNG; off
// until the user turns it on.
bool readJpegAndWebpListed();
void writeJpegAndWebpListed(bool listed);

// The main window's frame as the user left it: whether F11 made it
// resizable, and then its place on the desktop (client area) and whether it
// was maximized. Fixed and centred until the user presses F11.
struct MainWindowFrame {
    bool resizable = false;
    bool maximized = false;
    QRect place; // empty when none was kept
};
MainWindowFrame readMainWindowFrame();
void writeMainWindowFrame(const MainWindowFrame& frame);

// Steps of the text size away from the system's default font; 0 until the
// user changes it.
int readTextSizeStep();
void writeTextSizeStep(int step);

} // namespace dedidore
