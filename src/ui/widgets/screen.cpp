#include "ui/widgets/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace dedidore {

int screenWidth() {
    return primaryScreenGeometry().width();
}

int screenHeight() {
    return primaryScreenGeometry().height();
}

QRect primaryScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? QRect() : screen->geometry();
}

QPoint centredOn(const QRect& screen, QSize outerSize) {
    return {screen.left() + (screen.width() - outerSize.width()) / 2,
            screen.top() + (screen.height() - outerSize.height()) / 2};
}

void centreOnPrimaryScreen(QWidget& window, QSize outerSize) {
    // move() places a top-level window's frame, so the outer size is what
    // is centred, not the client area.
    window.move(centredOn(primaryScreenGeometry(), outerSize));
}

} // namespace dedidore
