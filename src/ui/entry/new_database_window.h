// The window that creates a new, empty tag database by name.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string_view>

#include "text/text.h"

class QLineEdit;
class QPushButton;

namespace dedidore {

class Dialogs;
class LibraryEditor;

class NewDatabaseWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 368;
    static constexpr int kClientHeight = 48;
    // Outer size, frame and title bar included, used to centre the window.
    static constexpr int kOuterWidth = 380;
    static constexpr int kOuterHeight = 79;

    // refreshDatabaseList reloads the caller's database list after a create.
    // The database is made by editor, the library's one writer.
    NewDatabaseWindow(LibraryEditor& editor, Dialogs& dialogs,
                      std::function<void()> refreshDatabaseList, QWidget* parent = nullptr);
    // The same with an editor of the window's own for the program folder.
    NewDatabaseWindow(Text runDirectory, Dialogs& dialogs,
                      std::function<void()> refreshDatabaseList, QWidget* parent = nullptr);
    ~NewDatabaseWindow() override;

    // Creates the database named in the name box; the button and Enter in the
    // name box run it.
    void create();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<LibraryEditor> ownEditor_;
    LibraryEditor& editor_;
    Dialogs& dialogs_;
    std::function<void()> refreshDatabaseList_;

    QLineEdit* nameBox_ = nullptr;    // 编辑框1
    QPushButton* okButton_ = nullptr; // 按钮1
};

} // namespace dedidore
