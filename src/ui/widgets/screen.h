#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace dedidore {

// Size of the primary screen in pixels.
int screenWidth();
int screenHeight();

// The primary screen on the virtual desktop. Its top-left corner is (0, 0)
// only when it is the leftmost and topmost monitor.
QRect primaryScreenGeometry();

// Where the outer frame of a window of outerSize goes to be centred on
// screen: its left and top plus half of what is left over, by integer
// division (truncated, also when the window is larger than the screen).
QPoint centredOn(const QRect& screen, QSize outerSize);

// Whether a window's remembered place still suits the screens: one of them
// holds its top-left corner, and together they show at least half of it (a
// monitor unplugged or a smaller resolution since leaves it on none).
bool fitsOnAScreen(const QRect& place, const std::vector<QRect>& screens);
// The screens of the desktop today.
std::vector<QRect> screenGeometries();

// Moves a top-level window so that its outer frame of outerSize is centred
// on the primary screen.
void centreOnPrimaryScreen(QWidget& window, QSize outerSize);

} // namespace dedidore
