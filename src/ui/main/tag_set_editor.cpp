#include "ui/main/tag_set_editor.h"

#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <algorithm>

#include "store/tag_set_composition.h"
#include "store/tag_set_syntax.h"
#include "ui/widgets/clipboard.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

Text toWeights(std::string_view tagSet, std::string_view) {
    return bracketsToWeights(tagSet);
}

enum class HistoryKey { None, Undo, Redo };

// Ctrl+Z; Ctrl+Y and Ctrl+Shift+Z, whatever the platform's own bindings.
HistoryKey historyKey(const QKeyEvent* key) {
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Z && modifiers == Qt::ControlModifier) {
        return HistoryKey::Undo;
    }
    if ((key->key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
        (key->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))) {
        return HistoryKey::Redo;
    }
    return HistoryKey::None;
}

// Ctrl+Up raises the weight at the cursor, Ctrl+Down lowers it; 0 for
// any other key.
int weightStep(const QKeyEvent* key) {
    if (key->modifiers() != Qt::ControlModifier) {
        return 0;
    }
    return key->key() == Qt::Key_Up ? 1 : key->key() == Qt::Key_Down ? -1 : 0;
}

} // namespace

TagSetEditor::TagSetEditor(QWidget* parent)
    : QWidget(parent), caption_(makeLabel(this, "标签4", QStringLiteral("tag集"), {})),
      emphasisCaption_(makeLabel(this, "标签7", QStringLiteral("强调符"), {})),
      emphasisChooser_(new QComboBox(this)), box_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("tagSetEditor"));

    emphasisChooser_->setObjectName(QStringLiteral("组合框2"));
    emphasisChooser_->setEditable(false);
    emphasisChooser_->setMaxVisibleItems(8); // the dropped list reaches at least 160 pixels
    emphasisChooser_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    emphasisChooser_->addItems({QStringLiteral("()"), QStringLiteral("{}")});
    emphasisChooser_->setCurrentIndex(0);

    box_->setObjectName(QStringLiteral("编辑框1"));
    // No scroll bars: long lines wrap at the box width.
    box_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box_->setTabChangesFocus(true);
    connect(box_, &QPlainTextEdit::textChanged, this, [this] { keepWrappingQuick(); });

    box_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showMenu(pos); });
    box_->installEventFilter(this);
    box_->viewport()->installEventFilter(this);
    caption_->installEventFilter(this);
}

void TagSetEditor::place(const Places& places) {
    const QRect covered =
        places.caption | places.emphasisCaption | places.emphasisChooser | places.box;
    setGeometry(covered);
    const QPoint origin = covered.topLeft();
    caption_->setGeometry(places.caption.translated(-origin));
    emphasisCaption_->setGeometry(places.emphasisCaption.translated(-origin));
    emphasisChooser_->setGeometry(places.emphasisChooser.translated(-origin));
    box_->setGeometry(places.box.translated(-origin));
}

void TagSetEditor::placeBoxInTabOrderAfter(QWidget* previous) {
    QWidget::setTabOrder(previous, box_);
}

Text TagSetEditor::tagSet() const {
    return text_.current(box_->toPlainText());
}

void TagSetEditor::setTagSet(std::string_view text) {
    replaceText(text_.hold(Text(text)));
}

Text TagSetEditor::emphasis() const {
    return fromQt(emphasisChooser_->currentText());
}

void TagSetEditor::compose(std::string_view item) {
    setTagSet(composeTagSet(tagSet(), item, emphasis()));
}

void TagSetEditor::copy() const {
    setClipboardText(tagSet());
}

void TagSetEditor::clear() {
    setTagSet({});
}

void TagSetEditor::replaceText(const QString& text) {
    // Only the part that differs is replaced, as one undo step: setting the
    // whole text would empty the history, and a composition mostly appends.
    const QString old = box_->toPlainText();
    const qsizetype shorter = std::min(old.size(), text.size());
    qsizetype prefix = 0;
    while (prefix < shorter && old[prefix] == text[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) {
        ++suffix;
    }
    // Never between the two halves of a surrogate pair.
    if (prefix > 0 && old.size() > prefix && old[prefix].isLowSurrogate()) {
        --prefix;
    }
    if (suffix > 0 && old.size() - suffix > prefix && old[old.size() - suffix].isLowSurrogate()) {
        --suffix;
    }
    QTextCursor cursor(box_->document());
    cursor.beginEditBlock();
    cursor.setPosition(static_cast<int>(prefix));
    cursor.setPosition(static_cast<int>(old.size() - suffix), QTextCursor::KeepAnchor);
    cursor.insertText(text.mid(prefix, text.size() - prefix - suffix));
    cursor.endEditBlock();
    // Qt merges typing into an insertion just before it; a document that is
    // not modified merges nothing, so the change stays a step of its own.
    box_->document()->setModified(false);
    // The end of what changed is where the user looks next.
    box_->setTextCursor(cursor);
    box_->ensureCursorVisible();
}

void TagSetEditor::keepWrappingQuick() {
    // Tag sets rarely hold spaces, and Qt lays out a paragraph that is one
    // long word in quadratic time when wrapping at word boundaries. Large
    // tag sets therefore wrap anywhere, which is linear.
    constexpr int kWordWrapLimit = 4096;
    const auto mode = box_->document()->characterCount() > kWordWrapLimit
                          ? QTextOption::WrapAnywhere
                          : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (box_->wordWrapMode() != mode) {
        box_->setWordWrapMode(mode);
    }
}

bool TagSetEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        emit clicked();
        return false; // the box still ends its selection
    }
    if (watched == box_ &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        return handleKey(event);
    }
    if (watched == caption_ && event->type() == QEvent::ToolTip) {
        showCounts(static_cast<QHelpEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TagSetEditor::handleKey(QEvent* event) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const HistoryKey history = historyKey(key);
    const int step = weightStep(key);
    if (history == HistoryKey::None && step == 0) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // ours, before any shortcut
        return false;
    }
    if (step != 0) {
        stepTagWeight(step);
    } else if (history == HistoryKey::Undo) {
        undo();
    } else {
        redo();
    }
    return true;
}

void TagSetEditor::takeHistoryKeysFrom(QWidget* widget) {
    const auto add = [this, widget](QKeySequence keys, void (TagSetEditor::*action)()) {
        auto* shortcut = new QShortcut(keys, widget);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), &TagSetEditor::undo);
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), &TagSetEditor::redo);
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TagSetEditor::redo);
}

void TagSetEditor::showCounts(const QPoint& globalPos) {
    // Counted when asked: a keystroke in a large tag set costs nothing.
    const TagSetStatus status = tagSetStatus(tagSet());
    QToolTip::showText(
        globalPos, QStringLiteral("%1 个tag，%2 个字符").arg(status.tags).arg(status.characters),
        caption_);
}

void TagSetEditor::undo() {
    box_->undo();
    box_->ensureCursorVisible();
}

void TagSetEditor::redo() {
    box_->redo();
    box_->ensureCursorVisible();
}

void TagSetEditor::showMenu(const QPoint& pos) {
    // Qt's own menu, with the history under our names and our rewrites.
    QMenu* menu = box_->createStandardContextMenu(pos);
    menu->setObjectName(QStringLiteral("tagSetMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-undo")) {
            action->setText(QStringLiteral("撤销\tCtrl+Z"));
        } else if (action->objectName() == QLatin1String("edit-redo")) {
            action->setText(QStringLiteral("重做\tCtrl+Y"));
        }
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("括号转为数值权重")), &QAction::triggered, this,
            [this] { convertToWeights(); });
    connect(menu->addAction(QStringLiteral("数值权重转为括号")), &QAction::triggered, this,
            [this] { convertToBrackets(); });
    QAction* raise = menu->addAction(QStringLiteral("提高权重\tCtrl+Up"));
    connect(raise, &QAction::triggered, this, [this] { stepTagWeight(1); });
    QAction* lower = menu->addAction(QStringLiteral("降低权重\tCtrl+Down"));
    connect(lower, &QAction::triggered, this, [this] { stepTagWeight(-1); });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("整理tag集")), &QAction::triggered, this,
            [this] { tidy(); });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("把未收录的tag加入数据库…")), &QAction::triggered, this,
            [this] { emit addUnknownTagsRequested(); });
    menu->popup(box_->viewport()->mapToGlobal(pos));
}

void TagSetEditor::rewrite(Text (*rule)(std::string_view, std::string_view),
                           std::string_view argument) {
    QTextCursor cursor = box_->textCursor();
    if (!cursor.hasSelection()) {
        const Text before = tagSet();
        const Text after = rule(before, argument);
        if (after != before) {
            setTagSet(after);
        }
        return;
    }
    // The selection is rewritten in place and stays selected.
    const QString selected = cursor.selection().toPlainText();
    const QString rewritten = toQt(rule(fromQt(selected), argument));
    if (rewritten == selected) {
        return;
    }
    const int start = cursor.selectionStart();
    cursor.beginEditBlock();
    cursor.insertText(rewritten);
    cursor.endEditBlock();
    box_->document()->setModified(false);
    cursor.setPosition(start);
    cursor.setPosition(start + static_cast<int>(rewritten.size()), QTextCursor::KeepAnchor);
    box_->setTextCursor(cursor);
}

void TagSetEditor::convertToWeights() {
    rewrite(toWeights, {});
}

void TagSetEditor::convertToBrackets() {
    rewrite(weightsToBrackets, emphasis());
}

void TagSetEditor::tidy() {
    const Text before = tagSet();
    const Text after = tidyTagSet(before);
    if (after != before) {
        setTagSet(after);
    }
}

void TagSetEditor::stepTagWeight(int direction) {
    const QString shown = box_->toPlainText();
    const int position = box_->textCursor().position();
    const auto change = stepWeight(tagSet(), fromQt(shown.left(position)).size(), direction);
    if (!change) {
        return;
    }
    setTagSet(change->text);
    // The cursor keeps its place in the tag's words.
    QTextCursor cursor = box_->textCursor();
    const std::size_t at = std::min(change->cursor, change->text.size());
    cursor.setPosition(static_cast<int>(toQt(std::string_view(change->text).substr(0, at)).size()));
    box_->setTextCursor(cursor);
}

} // namespace dedidore
