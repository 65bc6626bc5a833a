#include "ui/main/full_screen_viewer.h"

#include <QKeyEvent>

#include "ui/picture/picture_box.h"
#include "ui/widgets/screen.h"

namespace dedidore {

FullScreenViewer::FullScreenViewer(const std::string& pictureBytes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      pictureBox_(new PictureBox(Qt::black, false, this)) {
    setModal(true);
    pictureBox_->setObjectName(QStringLiteral("图片框1"));
    coverPrimaryScreen();
    // Set after the box has its final size, so a JPEG is decoded for the screen.
    pictureBox_->setPicture(pictureBytes);
    connect(pictureBox_, &PictureBox::rightButtonReleased, this, &QDialog::reject);
}

void FullScreenViewer::coverPrimaryScreen() {
    // The screen is read once: a later change of resolution leaves the viewer
    // as it is. Its origin counts, since the primary monitor need not be the
    // top-left one. Having been moved explicitly, the dialog is not
    // re-centred over its parent when shown.
    setGeometry(primaryScreenGeometry());
    pictureBox_->setGeometry(0, 0, width(), height());
}

void FullScreenViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Esc closes only on its own; with Shift, Ctrl or Alt held it is ignored.
    if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ==
        Qt::NoModifier) {
        reject();
    } else {
        event->ignore();
    }
}

} // namespace dedidore
