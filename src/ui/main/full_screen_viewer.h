// The picture over the whole primary screen, on black, until a right-click
// or Esc.
#pragma once

#include <QDialog>
#include <string>

namespace dedidore {

class PictureBox;

class FullScreenViewer : public QDialog {
    Q_OBJECT

public:
    // Decodes its own copy of the bytes; nothing is shared with the caller's box.
    explicit FullScreenViewer(const std::string& pictureBytes, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void coverPrimaryScreen();

    PictureBox* pictureBox_;
};

} // namespace dedidore
