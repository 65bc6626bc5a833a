/*
 * Reads the geometry of the primary screen and of all screens, centres an outer frame on a screen,
 * and judges whether a remembered place is still mostly visible.
 */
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
    // Without a primary screen, the empty rect makes screenWidth and screenHeight 0.
    return screen == nullptr ? QRect() : screen->geometry();
}

QPoint centredOn(const QRect& screen, QSize outerSize) {
    // For example, a screen at (1920,0) of 1280x1024 and an outer size of 800x600 give (1920+240,
    // 0+212).
    return {screen.left() + (screen.width() - outerSize.width()) / 2,
            screen.top() + (screen.height() - outerSize.height()) / 2};
}

bool fitsOnAScreen(const QRect& place, const std::vector<QRect>& screens) {
    if (place.isEmpty()) {
        return false;
    }
    bool cornerShown = false;
    qint64 shown = 0; // screens do not overlap
    for (const QRect& screen : screens) {
        cornerShown = cornerShown || screen.contains(place.topLeft());
        const QRect shared = screen & place;
        // Areas are summed in 64 bits, since the product of two large ints can overflow int.
        shown += qint64(shared.width()) * shared.height();
    }
    // For example, a 1000x800 place with 400000 pixels on screens passes, because 800000 >=
    // 800000.
    return cornerShown && 2 * shown >= qint64(place.width()) * place.height();
}

std::vector<QRect> screenGeometries() {
    std::vector<QRect> geometries;
    for (const QScreen* screen : QGuiApplication::screens()) {
        geometries.push_back(screen->geometry());
    }
    return geometries;
}

void centreOnPrimaryScreen(QWidget& window, QSize outerSize) {
    // move() places a top-level window's frame, so the outer size is what
    // is centred, not the client area.
    window.move(centredOn(primaryScreenGeometry(), outerSize));
}

} // namespace dedidore
