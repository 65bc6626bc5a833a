/*
 * Reports the primary screen's full width and height in pixels from Qt, or 0 for both while Qt has
 * no primary screen.
 */
#include "ui/runtime/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace dedidore {

int screenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? 0 : screen->geometry().width();
}

int screenHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? 0 : screen->geometry().height();
}

} // namespace dedidore
