// A control that holds picture bytes and shows them decoded, centred and
// shrunk to fit over a plain background, the way the program's picture
// boxes behave.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

class QBuffer;
class QMovie;

namespace dedidore {

class PictureBox : public QWidget {
    Q_OBJECT

public:
    // thinBorder draws a one-pixel frame; the picture is fitted inside it.
    PictureBox(QColor background, bool thinBorder, QWidget* parent = nullptr);
    ~PictureBox() override;

    // Decodes the bytes at once, dropping the previous picture. Bytes that are
    // empty, unrecognised or broken leave only the background showing.
    void setPicture(std::string bytes);
    // Exactly the bytes last assigned, whether they decoded or not.
    const std::string& picture() const { return bytes_; }

    // Where the picture is drawn in widget coordinates; empty when none is shown.
    QRect pictureRect() const;
    // The picture's own size; empty when none is shown.
    QSize pictureSize() const { return naturalSize_; }
    bool isAnimated() const { return movie_ != nullptr; }

    // A box that the user may resize keeps one decoded image for every size
    // it takes: a JPEG is decoded for the largest screen rather than for the
    // box, and a resize only scales what is already there.
    void setGrowable(bool growable);
    // How many times the current picture has been decoded since it was set.
    int decodeCount() const { return decodeCount_; }

signals:
    void doubleClicked();
    void rightButtonReleased();
    // The left button was pressed on the box and the mouse moved as far as a
    // drag starts; the drag itself is the receiver's.
    void dragWanted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRect innerRect() const;
    QSize deviceSize(QSize size) const;
    QSize decodeTarget() const;
    void decode();
    void startAnimation();
    void showCurrentFrame();
    const QPixmap& scaledPicture(QSize size);

    std::optional<QPoint> pressedAt_; // the left button's press, until a drag or release
    QColor background_;
    bool thinBorder_;
    bool growable_ = false;
    int decodeCount_ = 0;
    std::string bytes_;
    QImage image_; // may be smaller than naturalSize_ when decoded for this box
    QSize naturalSize_;
    QPixmap scaled_; // image_ at its drawn size, kept until the picture or size changes
    // Declared in this order so that the movie goes before the bytes it reads.
    std::unique_ptr<QBuffer> movieBytes_;
    std::unique_ptr<QMovie> movie_;
};

} // namespace dedidore
