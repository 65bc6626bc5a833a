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

bool fitsOnAScreen(const QRect& place, const std::vector<QRect>& screens) {
    if (place.isEmpty()) {
        return false;
    }
    const qint64 area = qint64(place.width()) * place.height();
    for (const QRect& screen : screens) {
        const QRect shared = screen & place;
        if (screen.contains(place.topLeft()) &&
            2 * qint64(shared.width()) * shared.height() >= area) {
            return true;
        }
    }
    return false;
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
