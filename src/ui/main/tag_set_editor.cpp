#include "ui/main/tag_set_editor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "store/english_part.h"
#include "store/tag_set_composition.h"
#include "store/tag_set_syntax.h"
#include "store/tag_word.h"
#include "ui/main/tag_proposal_list.h"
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

constexpr std::size_t kProposalLimit = 10;

enum class ProposalKey { None, Up, Down, Take, Close };

ProposalKey proposalKey(const QKeyEvent* key) {
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) {
        return ProposalKey::None; // Shift+Enter stays a line break
    }
    switch (key->key()) {
    case Qt::Key_Up:
        return ProposalKey::Up;
    case Qt::Key_Down:
        return ProposalKey::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return ProposalKey::Take;
    case Qt::Key_Escape:
        return ProposalKey::Close;
    default:
        return ProposalKey::None;
    }
}

// A key that writes or erases text as typing does; pasting and the history
// keys are not typing.
bool isTypingKey(const QKeyEvent* key) {
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
        return true;
    }
    const QString text = key->text();
    return !text.isEmpty() && text[0].isPrint();
}

// The text a word or tag at a place in the box can reach: its line, since
// line breaks end words, cut to a stretch around the place so that a
// keystroke in a huge line costs little. No tag is that long.
struct Surroundings {
    int start; // the box position of text's first character
    QString text;
    Text bytes;         // text in GBK
    std::size_t at = 0; // the place, in bytes

    // The box position of a byte offset of bytes, never past the text.
    int position(std::size_t offset) const {
        const auto converted =
            toQt(std::string_view(bytes).substr(0, std::min(offset, bytes.size()))).size();
        return start + static_cast<int>(std::min(converted, text.size()));
    }
};

Surroundings surroundings(const QTextBlock& block, int inLine) {
    constexpr int kReach = 512;
    const QString line = block.text();
    inLine = std::clamp(inLine, 0, static_cast<int>(line.size()));
    int from = std::max(0, inLine - kReach);
    int to = std::min(static_cast<int>(line.size()), inLine + kReach);
    // Never between the two halves of a surrogate pair.
    if (from > 0 && line[from].isLowSurrogate()) {
        --from;
    }
    if (to < line.size() && line[to].isLowSurrogate()) {
        ++to;
    }
    Surroundings around{block.position() + from, line.mid(from, to - from), {}, 0};
    around.bytes = fromQt(around.text);
    around.at = fromQt(around.text.left(inLine - from)).size();
    return around;
}

const QString kTagType = QStringLiteral("application/x-dedidore-tag");
const QString kPromptType = QStringLiteral("application/x-dedidore-prompt");

QMimeData* dragData(const QString& type, std::string_view bytes, const QString& plain) {
    auto* data = new QMimeData;
    data->setData(type, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    data->setText(plain);
    return data;
}

bool carriesOurs(const QMimeData* data) {
    return data != nullptr && (data->hasFormat(kTagType) || data->hasFormat(kPromptType));
}

} // namespace

QMimeData* tagDragData(std::string_view item) {
    const Text tag = englishPart(item);
    return dragData(kTagType, tag, toQt(tag) + QLatin1Char(','));
}

QMimeData* promptDragData(std::string_view prompt) {
    return dragData(kPromptType, prompt, toQt(prompt));
}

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
    connect(box_, &QPlainTextEdit::textChanged, this, [this] {
        keepWrappingQuick();
        typing_ ? lookUpProposals() : closeProposals();
    });
    connect(box_, &QPlainTextEdit::cursorPositionChanged, this, [this] { cursorMoved(); });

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

void TagSetEditor::setBoxFont(const QFont& font) {
    box_->setFont(font);
    if (proposalList_ != nullptr) {
        proposalList_->setFont(font);
    }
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
    typing_ = false;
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
    if (watched == box_->viewport() && event->type() == QEvent::Drop) {
        return dropIntoBox(static_cast<QDropEvent*>(event));
    }
    if (watched == box_->viewport() && event->type() == QEvent::MouseButtonPress) {
        typing_ = false;
        closeProposals(); // a click elsewhere
        return false;
    }
    if (watched == box_->viewport() && event->type() == QEvent::ToolTip &&
        proposalSource_ != nullptr) {
        showTagFacts(static_cast<QHelpEvent*>(event));
        return true;
    }
    if (watched == box_ && event->type() == QEvent::FocusOut) {
        closeProposals();
        return false;
    }
    if (watched == box_ && event->type() == QEvent::InputMethod) {
        noteInputMethod(event);
        return false;
    }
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
    if (handleProposalKey(event)) {
        return event->type() == QEvent::KeyPress;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const HistoryKey history = historyKey(key);
    const int step = weightStep(key);
    if (history == HistoryKey::None && step == 0) {
        if (event->type() == QEvent::KeyPress && isTypingKey(key)) {
            typing_ = true;
            // Over once the box has handled the key.
            QTimer::singleShot(0, this, [this] { typing_ = false; });
        } else if (event->type() == QEvent::KeyPress) {
            typing_ = false;
        }
        return false;
    }
    typing_ = false;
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

void TagSetEditor::setProposalSource(const TagProposalSource* source) {
    proposalSource_ = source;
    closeProposals();
}

bool TagSetEditor::proposalsOpen() const {
    return proposalList_ != nullptr && proposalList_->isVisible();
}

bool TagSetEditor::handleProposalKey(QEvent* event) {
    if (!proposalsOpen()) {
        return false;
    }
    const ProposalKey action = proposalKey(static_cast<QKeyEvent*>(event));
    if (action == ProposalKey::None) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Ours while the list is open: Esc must not close the window.
        event->accept();
        return true;
    }
    typing_ = false;
    switch (action) {
    case ProposalKey::Up:
        proposalList_->moveChoice(-1);
        break;
    case ProposalKey::Down:
        proposalList_->moveChoice(1);
        break;
    case ProposalKey::Take:
        takeProposal(proposalList_->chosen());
        break;
    default:
        closeProposals();
        break;
    }
    return true;
}

void TagSetEditor::noteInputMethod(const QEvent* event) {
    const auto* input = static_cast<const QInputMethodEvent*>(event);
    if (!input->preeditString().isEmpty()) {
        // Nothing is proposed while the input method is still composing.
        typing_ = false;
        closeProposals();
        return;
    }
    if (!input->commitString().isEmpty()) {
        typing_ = true;
        QTimer::singleShot(0, this, [this] { typing_ = false; });
    }
}

void TagSetEditor::lookUpProposals() {
    const QTextCursor cursor = box_->textCursor();
    if (proposalSource_ == nullptr || cursor.hasSelection()) {
        closeProposals();
        return;
    }
    // Line breaks end words, so the line is all that is looked at.
    const Surroundings around = surroundings(cursor.block(), cursor.positionInBlock());
    const TagWord word = tagWordAt(around.bytes, around.at);
    if (!worthLookingUp(word.typed)) {
        closeProposals();
        return;
    }
    proposals_ = proposalSource_->propose(word.typed, kProposalLimit);
    if (proposals_.size() > kProposalLimit) {
        proposals_.resize(kProposalLimit);
    }
    if (proposals_.empty()) {
        closeProposals();
        return;
    }
    wordBegin_ = around.position(word.begin);
    wordEnd_ = around.position(word.end);
    if (proposalList_ == nullptr) {
        // Made when first needed: start-up does not pay for it.
        proposalList_ = new TagProposalList(box_);
        // A window of its own: the box's text size is not passed on by itself.
        if (box_->testAttribute(Qt::WA_SetFont)) {
            proposalList_->setFont(box_->font());
        }
        connect(proposalList_, &TagProposalList::proposalClicked, this,
                [this](int row) { takeProposal(row); });
    }
    const QRect at = box_->cursorRect();
    proposalList_->open(proposals_, QRect(box_->viewport()->mapToGlobal(at.topLeft()), at.size()));
}

void TagSetEditor::takeProposal(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= proposals_.size()) {
        return;
    }
    const Text tag = proposals_[static_cast<std::size_t>(row)].insertText;
    closeProposals();
    typing_ = false;
    QTextCursor cursor = box_->textCursor();
    const Surroundings around = surroundings(cursor.block(), cursor.positionInBlock());
    const TagInsertion insertion = insertTag(around.bytes, tagWordAt(around.bytes, around.at), tag);
    // One step of the history: Ctrl+Z brings back the typed word.
    cursor.beginEditBlock();
    cursor.setPosition(around.position(insertion.begin));
    cursor.setPosition(around.position(insertion.end), QTextCursor::KeepAnchor);
    cursor.insertText(toQt(insertion.text));
    cursor.endEditBlock();
    // Typing after it is a step of its own, as after a composition.
    box_->document()->setModified(false);
    box_->setTextCursor(cursor);
    box_->ensureCursorVisible();
}

bool TagSetEditor::dropIntoBox(QDropEvent* drop) {
    // Entering and moving are the box's: it accepts the plain text both
    // carry and shows where the drop goes.
    const QMimeData* carried = drop->mimeData();
    if (!carriesOurs(carried)) {
        return false;
    }
    // The box's drop caret goes as it would after a drop of its own.
    QDragLeaveEvent leave;
    QApplication::sendEvent(box_->viewport(), &leave);
    closeProposals();
    typing_ = false;
    const int place = box_->cursorForPosition(drop->position().toPoint()).position();
    const Text before = tagSet();
    const std::size_t at = fromQt(box_->toPlainText().left(place)).size();
    const QByteArray bytes =
        carried->hasFormat(kTagType) ? carried->data(kTagType) : carried->data(kPromptType);
    const std::string_view dropped(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const Text after = carried->hasFormat(kTagType) ? withTagPlaced(before, at, dropped)
                                                    : withPromptInserted(before, at, dropped);
    if (after != before) {
        setTagSet(after);
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    box_->setFocus(Qt::OtherFocusReason);
    return true;
}

void TagSetEditor::closeProposals() {
    if (proposalList_ != nullptr) {
        proposalList_->hide();
    }
    proposals_.clear();
}

void TagSetEditor::cursorMoved() {
    if (typing_ || !proposalsOpen()) {
        return;
    }
    const int at = box_->textCursor().position();
    if (at < wordBegin_ || at > wordEnd_ || box_->textCursor().hasSelection()) {
        closeProposals();
    }
}

void TagSetEditor::showTagFacts(QHelpEvent* help) {
    // The nearest gap between characters: the character under the mouse is
    // the one after it or the one before.
    const QTextCursor gap = box_->cursorForPosition(help->pos());
    const QRect edge = box_->cursorRect(gap);
    const QTextBlock block = gap.block();
    int inLine = gap.positionInBlock();
    if (help->pos().x() < edge.left()) {
        --inLine;
    }
    std::optional<Text> tag;
    if (help->pos().y() >= edge.top() && help->pos().y() <= edge.bottom() && inLine >= 0 &&
        inLine < block.text().size()) {
        const Surroundings around = surroundings(block, inLine);
        tag = tagAt(around.bytes, around.at);
    }
    if (!tag) {
        QToolTip::hideText();
        help->ignore();
        return;
    }
    const TagFacts facts = proposalSource_->describe(*tag);
    QStringList lines{toQt(*tag)};
    if (!facts.known) {
        lines << QStringLiteral("未收录");
    } else {
        if (!facts.chinese.empty()) {
            lines << toQt(facts.chinese);
        }
        if (!facts.typeLabel.empty()) {
            lines << QStringLiteral("类型：") + toQt(facts.typeLabel);
        }
        if (facts.postCount > 0) {
            lines << QStringLiteral("帖子数：") + toQt(postCountLabel(facts.postCount));
        }
        if (!facts.databases.empty()) {
            QStringList names;
            for (const Text& name : facts.databases) {
                names << toQt(name);
            }
            lines << QStringLiteral("数据库：") + names.join(QStringLiteral("、"));
        }
    }
    QToolTip::showText(help->globalPos(), lines.join(QLatin1Char('\n')), box_->viewport());
}

void TagSetEditor::undo() {
    typing_ = false;
    box_->undo();
    box_->ensureCursorVisible();
}

void TagSetEditor::redo() {
    typing_ = false;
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
        } else if (action->objectName() == QLatin1String("edit-copy")) {
            // Qt's own copy, with the note every copy of the window shows.
            const QPoint at = box_->viewport()->mapToGlobal(pos);
            connect(action, &QAction::triggered, this,
                    [this, at] { showCopied(box_->viewport(), at); });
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
    connect(menu->addAction(QStringLiteral("加入收藏…\tCtrl+D")), &QAction::triggered, this,
            [this] { emit addToFavouritesRequested(); });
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
    typing_ = false;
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
