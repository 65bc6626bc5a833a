// The tag-set box: double-click composition, copy and clear, and the editor
// around them. Every change a procedure makes is one step of the box's own
// undo history, so Ctrl+Z takes back a composition, a clear or a replacement
// as it takes back typing.
#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <algorithm>

#include "store/tag_set_composition.h"
#include "store/tag_set_syntax.h"
#include "ui/main/main_window.h"
#include "ui/widgets/clipboard.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

void MainWindow::compose() {
    setTagSet(composeTagSet(tagSet(), currentTag(), fromQt(emphasisChooser_->currentText())));
}

void MainWindow::copyTagSet() {
    setClipboardText(tagSet());
}

void MainWindow::clearTagSet() {
    if (dialogs_.messageBox(fromQt(QStringLiteral("你确定要清空吗？")), MessageStyle::OkCancel) ==
        kAnswerOk) {
        setTagSet({});
    }
}

void MainWindow::setTagSet(std::string_view text) {
    replaceTagSetText(tagSetText_.hold(Text(text)));
}

void MainWindow::replaceTagSetText(const QString& text) {
    // Only the part that differs is replaced, as one undo step: setting the
    // whole text would empty the history, and a composition mostly appends.
    const QString old = tagSetBox_->toPlainText();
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
    QTextCursor cursor(tagSetBox_->document());
    cursor.beginEditBlock();
    cursor.setPosition(static_cast<int>(prefix));
    cursor.setPosition(static_cast<int>(old.size() - suffix), QTextCursor::KeepAnchor);
    cursor.insertText(text.mid(prefix, text.size() - prefix - suffix));
    cursor.endEditBlock();
    // Qt merges typing into an insertion just before it; a document that is
    // not modified merges nothing, so the change stays a step of its own.
    tagSetBox_->document()->setModified(false);
    // The end of what changed is where the user looks next.
    tagSetBox_->setTextCursor(cursor);
    tagSetBox_->ensureCursorVisible();
}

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

} // namespace

void MainWindow::connectTagSetEditor() {
    tagSetBox_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tagSetBox_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showTagSetMenu(pos); });
    // The history keys work where the tag set is built: in the box and in
    // the tag list the double-clicks come from.
    tagSetBox_->installEventFilter(this);
    tagList_->installEventFilter(this);
    tagSetCaption_->installEventFilter(this);
}

bool MainWindow::filterTagSetEvent(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        if (watched != tagSetBox_ && watched != tagList_) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const HistoryKey history = historyKey(key);
        const bool step = watched == tagSetBox_ && key->modifiers() == Qt::ControlModifier &&
                          (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down);
        if (history == HistoryKey::None && !step) {
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // ours, before any shortcut
            return false;
        }
        if (step) {
            stepTagWeight(key->key() == Qt::Key_Up ? 1 : -1);
        } else if (history == HistoryKey::Undo) {
            undoTagSet();
        } else {
            redoTagSet();
        }
        return true;
    }
    if (watched == tagSetCaption_ && event->type() == QEvent::ToolTip) {
        // Counted when asked: a keystroke in a large tag set costs nothing.
        const TagSetStatus status = tagSetStatus(tagSet());
        QToolTip::showText(
            static_cast<QHelpEvent*>(event)->globalPos(),
            QStringLiteral("%1 个tag，%2 个字符").arg(status.tags).arg(status.characters),
            tagSetCaption_);
        return true;
    }
    return false;
}

void MainWindow::undoTagSet() {
    tagSetBox_->undo();
    tagSetBox_->ensureCursorVisible();
}

void MainWindow::redoTagSet() {
    tagSetBox_->redo();
    tagSetBox_->ensureCursorVisible();
}

void MainWindow::showTagSetMenu(const QPoint& pos) {
    // Qt's own menu, with the history under our names and our rewrites.
    QMenu* menu = tagSetBox_->createStandardContextMenu(pos);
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
            [this] { tidyTagSet(); });
    menu->popup(tagSetBox_->viewport()->mapToGlobal(pos));
}

void MainWindow::rewriteTagSet(Text (*rule)(std::string_view, std::string_view),
                               std::string_view argument) {
    QTextCursor cursor = tagSetBox_->textCursor();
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
    tagSetBox_->document()->setModified(false);
    cursor.setPosition(start);
    cursor.setPosition(start + static_cast<int>(rewritten.size()), QTextCursor::KeepAnchor);
    tagSetBox_->setTextCursor(cursor);
}

void MainWindow::convertToWeights() {
    rewriteTagSet(toWeights, {});
}

void MainWindow::convertToBrackets() {
    rewriteTagSet(weightsToBrackets, fromQt(emphasisChooser_->currentText()));
}

void MainWindow::tidyTagSet() {
    const Text before = tagSet();
    const Text after = dedidore::tidyTagSet(before);
    if (after != before) {
        setTagSet(after);
    }
}

void MainWindow::stepTagWeight(int direction) {
    const QString shown = tagSetBox_->toPlainText();
    const int position = tagSetBox_->textCursor().position();
    const auto change = stepWeight(tagSet(), fromQt(shown.left(position)).size(), direction);
    if (!change) {
        return;
    }
    setTagSet(change->text);
    // The cursor keeps its place in the tag's words.
    QTextCursor cursor = tagSetBox_->textCursor();
    const std::size_t at = std::min(change->cursor, change->text.size());
    cursor.setPosition(static_cast<int>(toQt(std::string_view(change->text).substr(0, at)).size()));
    tagSetBox_->setTextCursor(cursor);
}

} // namespace dedidore
