#include "ui/entry/batch_entry_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <utility>

#include "store/batch_entry.h"
#include "store/english_part.h"
#include "store/library_edits.h"
#include "ui/widgets/busy_cursor.h"
#include "ui/widgets/clipboard.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/screen.h"

namespace dedidore {

namespace {

constexpr char kCrLf[] = "\r\n";

// The label is given many times what it can show, never megabytes: a label
// lays out all of its text at every paint, which would stall the window after
// a large paste. The commit takes the whole preview.
constexpr std::size_t kShownPreviewBytes = 16384;

std::string_view shownPart(std::string_view preview) {
    std::size_t end = 0;
    while (end < preview.size() && end < kShownPreviewBytes) {
        end += characterLength(preview, end);
    }
    return preview.substr(0, end);
}

void setBold(QLabel* label, bool bold) {
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

BatchEntryWindow::BatchEntryWindow(Text entryKind, Text runDirectory, Text database, Text category,
                                   Dialogs& dialogs, std::function<void()> afterCommit,
                                   QWidget* parent)
    : BatchEntryWindow(std::move(entryKind), runDirectory, std::move(database), std::move(category),
                       dialogs, *new LibraryEditor(runDirectory), std::move(afterCommit), parent) {
    ownEditor_.reset(&editor_);
}

BatchEntryWindow::~BatchEntryWindow() = default;

BatchEntryWindow::BatchEntryWindow(Text entryKind, Text runDirectory, Text database, Text category,
                                   Dialogs& dialogs, LibraryEditor& editor,
                                   std::function<void()> afterCommit, QWidget* parent)
    : QDialog(parent), entryKind_(std::move(entryKind)), runDirectory_(std::move(runDirectory)),
      database_(std::move(database)), category_(std::move(category)), dialogs_(dialogs),
      editor_(editor), afterCommit_(std::move(afterCommit)) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    centreOnPrimaryScreen(*this, {kOuterWidth, kOuterHeight});
    buildLayout();
    connectEvents();

    setWindowTitle(QStringLiteral("新建") + toQt(entryKind_));
    if (isCategoryEntry()) {
        chineseEnglishCaption_->hide();
        chineseEnglishBox_->hide();
        previewCaption_->setText(QStringLiteral("预览(参数间；隔开即正常)"));
    }
}

void BatchEntryWindow::buildLayout() {
    inputCaption_ =
        makeLabel(this, "标签2", QStringLiteral("输入内容(请用右侧按钮粘贴，勿在末尾添加分割符)"),
                  {0, 0, 280, 24});

    pasteButton_ = makeButton(this, "按钮2", QStringLiteral("粘贴"), {616, 0, 72, 24});

    inputBox_ = new QPlainTextEdit(this);
    inputBox_->setObjectName(QStringLiteral("编辑框1"));
    inputBox_->setGeometry(0, 24, 688, 408);
    inputBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    inputBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    inputBox_->viewport()->installEventFilter(this);

    previewCaption_ = makeLabel(
        this, "标签3", QStringLiteral("预览(参数间；隔开,中英间，隔开即正常)"), {688, 0, 240, 24});

    previewLabel_ = makeLabel(this, "标签4", QString(), {688, 24, 248, 440});
    previewLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    previewLabel_->setWordWrap(true);
    previewLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    parameterCaption_ = makeLabel(this, "标签1", QStringLiteral("参数分割符"), {0, 432, 64, 32});

    parameterBox_ = new QLineEdit(this);
    parameterBox_->setObjectName(QStringLiteral("编辑框2"));
    parameterBox_->setGeometry(64, 432, 96, 32);

    splitByLinesBox_ = new QCheckBox(QStringLiteral("以行分割"), this);
    splitByLinesBox_->setObjectName(QStringLiteral("选择框1"));
    splitByLinesBox_->setGeometry(160, 432, 72, 32);
    // The caption stands to the left of the box.
    splitByLinesBox_->setLayoutDirection(Qt::RightToLeft);

    chineseEnglishCaption_ =
        makeLabel(this, "标签5", QStringLiteral("中英分割符"), {456, 432, 64, 32});

    chineseEnglishBox_ = new QLineEdit(this);
    chineseEnglishBox_->setObjectName(QStringLiteral("编辑框3"));
    chineseEnglishBox_->setGeometry(520, 432, 88, 32);

    okButton_ = makeButton(this, "按钮1", QStringLiteral("确定"), {608, 432, 80, 32});

    // Constant holders: the paste reads the bytes it replaces from them.
    lineFeedHolder_ = makeLabel(this, "标签6", QStringLiteral("\n"), {448, 8, 32, 16});
    lineFeedHolder_->hide();
    tabHolder_ = makeLabel(this, "标签7", QStringLiteral("\t"), {496, 0, 80, 24});
    tabHolder_->hide();
}

void BatchEntryWindow::connectEvents() {
    // Typing is a change by the user; the procedures that set a box's content
    // run its handler themselves (setInput, setChineseEnglishSeparator).
    connect(inputBox_, &QPlainTextEdit::textChanged, this, &BatchEntryWindow::inputChanged);
    connect(parameterBox_, &QLineEdit::textEdited, this,
            &BatchEntryWindow::parameterSeparatorChanged);
    connect(chineseEnglishBox_, &QLineEdit::textEdited, this,
            &BatchEntryWindow::chineseEnglishSeparatorChanged);
    // clicked, not toggled: ticking the box from a handler raises no event.
    connect(splitByLinesBox_, &QCheckBox::clicked, this, &BatchEntryWindow::splitByLinesClicked);
    connect(pasteButton_, &QPushButton::clicked, this, &BatchEntryWindow::paste);
    connect(okButton_, &QPushButton::clicked, this, &BatchEntryWindow::commit);
}

bool BatchEntryWindow::isCategoryEntry() const {
    return entryKind_ == kCategoryEntry;
}

Text BatchEntryWindow::input() const {
    // The box keeps line breaks as "\n"; the program reads them as CR LF, the
    // form the Enter key and the paste put into a text box. They are widened
    // in the GBK text in one pass: QString::replace widens a long text in
    // place a thousand lines at a time, moving all the rest each time, which
    // takes most of a second for a pasted text of 20 MB.
    return replaceAll(fromQt(inputBox_->toPlainText()), "\n", kCrLf);
}

Text BatchEntryWindow::preview() const {
    return preview_;
}

void BatchEntryWindow::setInput(std::string_view text) {
    // Setting the content runs the change handler exactly once, after the new
    // content is in place and also when it stays the same, whatever Qt signals.
    const QSignalBlocker blocker(inputBox_);
    inputBox_->setPlainText(toQt(text));
    inputChanged();
}

void BatchEntryWindow::setChineseEnglishSeparator(std::string_view text) {
    chineseEnglishBox_->setText(toQt(text));
    chineseEnglishSeparatorChanged();
}

void BatchEntryWindow::inputChanged() {
    // The input is read once for both steps: after a large paste each read
    // converts megabytes.
    const Text text = input();
    if (findText(text, kCrLf) != -1) {
        splitByLinesBox_->setChecked(true);
    }
    showPreviewOf(text);
}

void BatchEntryWindow::parameterSeparatorChanged() {
    setBold(parameterCaption_, !parameterBox_->text().isEmpty());
    updatePreview();
}

void BatchEntryWindow::chineseEnglishSeparatorChanged() {
    setBold(chineseEnglishCaption_, !chineseEnglishBox_->text().isEmpty());
    updatePreview();
}

void BatchEntryWindow::splitByLinesClicked() {
    updatePreview();
}

void BatchEntryWindow::updatePreview() {
    showPreviewOf(input());
}

void BatchEntryWindow::showPreviewOf(std::string_view text) {
    preview_ = previewText(text, fromQt(chineseEnglishBox_->text()), fromQt(parameterBox_->text()),
                           splitByLinesBox_->isChecked());
    previewLabel_->setText(toQt(shownPart(preview_)));
}

void BatchEntryWindow::paste() {
    Text clip = getClipboardText();
    const Text lineFeed = fromQt(lineFeedHolder_->text());
    const Text tab = fromQt(tabHolder_->text());
    // Every line break one CR LF: pairs are folded first so they are not doubled.
    clip = replaceAll(replaceAll(clip, joinTexts("\r", lineFeed), lineFeed), lineFeed,
                      joinTexts("\r", lineFeed));
    clip = replaceAll(clip, tab, " ");
    setInput(clip);
    setChineseEnglishSeparator(" ");
}

void BatchEntryWindow::inputDoubleClicked() {
    if (dialogs_.messageBox(fromQt(QStringLiteral("是否清空？")), MessageStyle::OkCancel) ==
        kAnswerOk) {
        setInput({});
    }
}

void BatchEntryWindow::commit() {
    // A profile value is one line: every line break left in the preview
    // separates entries, as it does for the eye.
    const Text entries = storedEntries(preview());

    // Backed up first, so 撤销 can take the commit back. A failed write is
    // not reported: the refresh shows what the file holds.
    EditOutcome outcome = EditOutcome::Done;
    {
        const BusyCursor busy;
        outcome = isCategoryEntry() ? editor_.appendCategories(database_, entries)
                                    : editor_.appendTags(database_, category_, entries);
    }
    if (outcome == EditOutcome::NameEmpty) {
        dialogs_.messageBox(fromQt(QStringLiteral("请先添加并选择分类！")), MessageStyle::Ok);
        return;
    }
    if (outcome == EditOutcome::NameNotStorable) {
        // Such names would be written where they hide other entries, or not
        // at all; the user's text stays in the window to be corrected.
        Text message = fromQt(QStringLiteral("以下名称不能以“[”或“;”开头，不能包含“=”，"
                                             "也不能以半个汉字结尾，未保存任何内容："));
        TextArray refused;
        if (!isCategoryEntry() &&
            checkName(category_, NameKind::Category) == EditOutcome::NameNotStorable) {
            refused.push_back(category_);
        }
        for (Text& entry :
             unstorableEntries(entries, isCategoryEntry() ? NameKind::Category : NameKind::Tag)) {
            refused.push_back(std::move(entry));
        }
        for (const Text& name : refused) {
            message = joinTexts(message, kCrLf, name);
        }
        dialogs_.messageBox(message, MessageStyle::Ok);
        return;
    }
    if (afterCommit_) {
        afterCommit_();
    }
    accept();
}

bool BatchEntryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == inputBox_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Handled in place of the box's own word selection, which would
        // otherwise go on after the question with a mouse button it never
        // sees released.
        inputDoubleClicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dedidore
