#include "ui/picture/picture_box.h"

#include <QApplication>
#include <QBuffer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QScreen>

#include "ui/picture/picture_decode.h"
#include "ui/picture/picture_format.h"
#include "ui/picture/picture_geometry.h"

namespace dedidore {

PictureBox::PictureBox(QColor background, bool thinBorder, QWidget* parent)
    : QWidget(parent), background_(background), thinBorder_(thinBorder) {
    // Every pixel is painted here; Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureBox::~PictureBox() = default;

void PictureBox::setPicture(std::string bytes) {
    movie_.reset();
    movieBytes_.reset();
    bytes_ = std::move(bytes);
    decodeCount_ = 0;
    decode();
    if (!image_.isNull() && sniffPictureFormat(bytes_) == PictureFormat::Gif) {
        startAnimation();
    }
    update();
}

QRect PictureBox::innerRect() const {
    return thinBorder_ ? rect().adjusted(1, 1, -1, -1) : rect();
}

QRect PictureBox::pictureRect() const {
    if (image_.isNull()) {
        return {};
    }
    const QRect inner = innerRect();
    const Placement place =
        shrinkToFit(inner.width(), inner.height(), naturalSize_.width(), naturalSize_.height());
    if (place.width <= 0 || place.height <= 0) {
        return {};
    }
    return {inner.x() + place.x, inner.y() + place.y, place.width, place.height};
}

// On a scaled screen (125 %, 200 %) a logical pixel covers several device
// pixels; pictures are scaled to the device pixels so they stay sharp.
QSize PictureBox::deviceSize(QSize size) const {
    return size * devicePixelRatioF();
}

QSize PictureBox::decodeTarget() const {
    if (!growable_) {
        return deviceSize(innerRect().size());
    }
    QSize largest = innerRect().size();
    for (const QScreen* screen : QGuiApplication::screens()) {
        largest = largest.expandedTo(screen->size());
    }
    return deviceSize(largest);
}

void PictureBox::decode() {
    // A JPEG is decoded only as large as this box needs it.
    image_ = decodePicture(bytes_, background_, decodeTarget(), &naturalSize_);
    scaled_ = QPixmap();
    ++decodeCount_;
}

void PictureBox::setGrowable(bool growable) {
    if (growable_ == growable) {
        return;
    }
    growable_ = growable;
    // A JPEG decoded small for the fixed box is made large enough once, now.
    if (growable_ && movie_ == nullptr && !image_.isNull() && image_.size() != naturalSize_) {
        decode();
        update();
    }
}

void PictureBox::startAnimation() {
    // The movie reads from its own copy, so the bytes can be reassigned or
    // moved without pulling data from under a running animation.
    movieBytes_ = std::make_unique<QBuffer>();
    movieBytes_->setData(bytes_.data(), static_cast<qsizetype>(bytes_.size()));
    movie_ = std::make_unique<QMovie>(movieBytes_.get(), QByteArray("gif"));
    if (!movie_->isValid() || movie_->frameCount() <= 1) {
        movie_.reset();
        movieBytes_.reset();
        return;
    }
    connect(movie_.get(), &QMovie::frameChanged, this, &PictureBox::showCurrentFrame);
    movie_->start();
}

void PictureBox::showCurrentFrame() {
    const QImage frame = blendOverBackground(movie_->currentImage(), background_);
    if (frame.isNull()) {
        return;
    }
    image_ = frame;
    scaled_ = QPixmap();
    update();
}

const QPixmap& PictureBox::scaledPicture(QSize size) {
    if (scaled_.isNull() || scaled_.size() != size) {
        // Smooth scaling where the display can show the in-between colours.
        const Qt::TransformationMode mode =
            depth() > 16 ? Qt::SmoothTransformation : Qt::FastTransformation;
        scaled_ = QPixmap::fromImage(
            image_.size() == size ? image_ : image_.scaled(size, Qt::IgnoreAspectRatio, mode));
        scaled_.setDevicePixelRatio(devicePixelRatioF());
    }
    return scaled_;
}

void PictureBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (thinBorder_) {
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QRect target = pictureRect();
    if (!target.isEmpty()) {
        painter.drawPixmap(target, scaledPicture(deviceSize(target.size())));
    }
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A JPEG decoded small for the old size is decoded again when the box
    // has grown past what those pixels can fill.
    const QRect target = pictureRect();
    if (!growable_ && movie_ == nullptr && !image_.isNull() && image_.size() != naturalSize_ &&
        (deviceSize(target.size()).width() > image_.width() ||
         deviceSize(target.size()).height() > image_.height())) {
        decode();
    }
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) {
        pressedAt_ = event->position().toPoint();
    }
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!pressedAt_ || !(event->buttons() & Qt::LeftButton)) {
        pressedAt_.reset();
        return;
    }
    if ((event->position().toPoint() - *pressedAt_).manhattanLength() >=
        QApplication::startDragDistance()) {
        pressedAt_.reset();
        emit dragWanted();
    }
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    pressedAt_.reset();
    if (event->button() == Qt::RightButton && rect().contains(event->position().toPoint())) {
        emit rightButtonReleased();
    }
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
    }
}

} // namespace dedidore
