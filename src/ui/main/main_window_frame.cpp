// The frame the user can switch on: F11 for a resizable window, Ctrl+= /
// Ctrl+- / Ctrl+0 for the text size; both remembered in the preferences.
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QShortcut>
#include <algorithm>
#include <cmath>

#include "ui/main/history_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_places.h"
#include "ui/main/search_panel.h"
#include "ui/main/tag_set_editor.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/preferences.h"
#include "ui/widgets/screen.h"

namespace dedidore {

namespace {

// One step is one pixel of a font given in pixels (the program's own), one
// point of one given in points; the text goes from a small but readable
// size to three times the default.
constexpr int kSmallestPixels = 8;
constexpr double kSmallestPoints = 6.0;
constexpr double kLargestScale = 3.0;
// A one-line box's frame and margins around its line of text.
constexpr int kLineBoxMargins = 6;

bool inPixels(const QFont& base) {
    return base.pixelSize() > 0;
}

double baseSize(const QFont& base) {
    return inPixels(base) ? base.pixelSize() : base.pointSizeF();
}

int clampStep(const QFont& base, int step) {
    const double size = baseSize(base);
    const double smallest = inPixels(base) ? kSmallestPixels : kSmallestPoints;
    const int lowest = static_cast<int>(std::ceil(smallest - size));
    const int highest = static_cast<int>(std::floor(size * (kLargestScale - 1.0)));
    return std::clamp(step, std::min(lowest, 0), std::max(highest, 0));
}

QFont fontAtStep(const QFont& base, int step) {
    QFont font = base;
    if (inPixels(base)) {
        font.setPixelSize(base.pixelSize() + step);
    } else {
        font.setPointSizeF(base.pointSizeF() + step);
    }
    return font;
}

// The height a one-line box needs for a line of text in font; never less
// than the fixed box's.
int lineBoxHeight(const QFont& font) {
    return std::max(kRemarkBoxHeight, QFontMetrics(font).height() + kLineBoxMargins);
}

} // namespace

void MainWindow::connectFrameKeys() {
    const auto windowKey = [this](const QKeySequence& keys, const std::function<void()>& act) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, act);
    };
    windowKey(QKeySequence(Qt::Key_F11), [this] { toggleResizable(); });
    for (const QKeyCombination larger :
         {Qt::CTRL | Qt::Key_Equal, Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::SHIFT | Qt::Key_Plus,
          Qt::CTRL | Qt::SHIFT | Qt::Key_Equal}) {
        windowKey(QKeySequence(larger), [this] { changeTextSize(1); });
    }
    windowKey(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { changeTextSize(-1); });
    windowKey(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { resetTextSize(); });
}

void MainWindow::restoreFrame() {
    const MainWindowFrame frame = readMainWindowFrame();
    textSizeStep_ = clampStep(QApplication::font(), readTextSizeStep());
    if (textSizeStep_ != 0) {
        applyTextSize();
    }
    if (!frame.resizable) {
        return;
    }
    setResizable(true);
    // A place on a monitor that is gone is not kept; the window stays
    // centred at its fixed size then.
    if (fitsOnAScreen(frame.place, screenGeometries())) {
        setGeometry(frame.place);
    }
    if (frame.maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void MainWindow::rememberFrame() const {
    MainWindowFrame frame;
    frame.resizable = resizable_;
    if (resizable_) {
        frame.maximized = isMaximized();
        frame.place = isMaximized() ? normalGeometry() : geometry();
    }
    writeMainWindowFrame(frame);
}

void MainWindow::toggleResizable() {
    setResizable(!resizable_);
    rememberFrame();
}

void MainWindow::setResizable(bool resizable) {
    if (resizable == resizable_) {
        return;
    }
    resizable_ = resizable;
    const bool shown = isVisible();
    if (!resizable) {
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    }
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowMaximizeButtonHint, resizable);
    flags.setFlag(Qt::MSWindowsFixedSizeDialogHint, !resizable);
    // Changing the flags hides the window; it comes back where it was.
    setWindowFlags(flags);
    if (resizable) {
        setMinimumSize(kClientWidth, kClientHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(kClientWidth, kClientHeight);
    }
    picture_->setGrowable(resizable);
    // The remark box's text size depends on whether it can grow.
    applyTextSize();
    placeControls();
    if (shown) {
        show();
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

void MainWindow::placeControls() {
    const int remarkHeight = resizable_ ? lineBoxHeight(remarkBox_->font()) : kRemarkBoxHeight;
    placeControls(mainWindowPlaces(size(), remarkHeight));
}

void MainWindow::changeTextSize(int steps) {
    const int step = clampStep(QApplication::font(), textSizeStep_ + steps);
    if (step == textSizeStep_) {
        return;
    }
    textSizeStep_ = step;
    applyTextSize();
    placeControls();
    writeTextSizeStep(textSizeStep_);
}

void MainWindow::resetTextSize() {
    textSizeStep_ = 0;
    applyTextSize();
    placeControls();
    writeTextSizeStep(0);
}

void MainWindow::applyTextSize() {
    // At the default every control takes the window's font again, as if the
    // size had never been changed.
    const QFont base = QApplication::font();
    const QFont font = textSizeStep_ == 0 ? QFont() : fontAtStep(base, textSizeStep_);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             categoryList_, tagList_, imageList_, promptBox_, searchPanel_, historyPanel_}) {
        widget->setFont(font);
    }
    tagSetEditor_->setBoxFont(font);
    // The fixed remark box cannot grow: its text grows only as far as it
    // still fits on the box's one line.
    QFont remarkFont = font;
    if (textSizeStep_ > 0 && !resizable_) {
        int step = textSizeStep_;
        while (step > 0 &&
               QFontMetrics(fontAtStep(base, step)).height() + kLineBoxMargins > kRemarkBoxHeight) {
            --step;
        }
        remarkFont = step == 0 ? QFont() : fontAtStep(base, step);
    }
    remarkBox_->setFont(remarkFont);
}

} // namespace dedidore
