// The window that adds many categories, or many tags of one category, in one
// step: typed or pasted text is rewritten into the stored list form, shown as
// a live preview and appended to the database on OK.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string_view>

#include "store/batch_entry.h"
#include "text/text.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dedidore {

class Dialogs;
class LibraryEditor;

class BatchEntryWindow : public QDialog {
    Q_OBJECT

public:
    // Size of the client area that holds the fixed layout.
    static constexpr int kClientWidth = 936;
    static constexpr int kClientHeight = 464;
    // Outer size, frame and title bar included, used to centre the window.
    static constexpr int kOuterWidth = 947;
    static constexpr int kOuterHeight = 495;

    // entryKind is kCategoryEntry or kTagEntry; database is the list name of
    // the selected database and category the selected category, both read by
    // the caller at the moment the window opens (the window is modal, so they
    // cannot change before the commit). afterCommit refreshes the caller's
    // lists after a commit. The commit goes through editor, which backs the
    // file up and can undo it.
    BatchEntryWindow(Text entryKind, Text runDirectory, Text database, Text category,
                     Dialogs& dialogs, LibraryEditor& editor, std::function<void()> afterCommit,
                     QWidget* parent = nullptr);
    // The same with an editor of the window's own.
    BatchEntryWindow(Text entryKind, Text runDirectory, Text database, Text category,
                     Dialogs& dialogs, std::function<void()> afterCommit,
                     QWidget* parent = nullptr);
    ~BatchEntryWindow() override;

    // Event handlers, also run by the procedures that set a box's content.
    void inputChanged();
    void parameterSeparatorChanged();
    void chineseEnglishSeparatorChanged();
    void splitByLinesClicked();
    void paste();
    void inputDoubleClicked();
    void commit();

    void updatePreview();

    // The input box's content as the program reads it: line breaks are CR LF.
    Text input() const;
    // The whole preview; the label shows as much of it as it can hold.
    Text preview() const;

private:
    void buildLayout();
    void connectEvents();
    bool isCategoryEntry() const;
    void setInput(std::string_view text);
    void setChineseEnglishSeparator(std::string_view text);
    // updatePreview with the input already read.
    void showPreviewOf(std::string_view text);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Text entryKind_;
    Text runDirectory_;
    Text database_;
    Text category_;
    Dialogs& dialogs_;
    std::unique_ptr<LibraryEditor> ownEditor_;
    LibraryEditor& editor_;
    std::function<void()> afterCommit_;
    Text preview_; // what the preview label stands for, also beyond what it shows

    QLabel* inputCaption_ = nullptr;          // 标签2
    QPushButton* pasteButton_ = nullptr;      // 按钮2
    QPlainTextEdit* inputBox_ = nullptr;      // 编辑框1
    QLabel* previewCaption_ = nullptr;        // 标签3
    QLabel* previewLabel_ = nullptr;          // 标签4
    QLabel* parameterCaption_ = nullptr;      // 标签1
    QLineEdit* parameterBox_ = nullptr;       // 编辑框2
    QCheckBox* splitByLinesBox_ = nullptr;    // 选择框1
    QLabel* chineseEnglishCaption_ = nullptr; // 标签5
    QLineEdit* chineseEnglishBox_ = nullptr;  // 编辑框3
    QPushButton* okButton_ = nullptr;         // 按钮1
    QLabel* lineFeedHolder_ = nullptr;        // 标签6
    QLabel* tabHolder_ = nullptr;             // 标签7
};

} // namespace dedidore
