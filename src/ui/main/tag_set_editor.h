// The tag set: the box the prompt is composed in (编辑框1) with its caption
// (标签4), and the emphasis chooser (组合框2) with its caption (标签7). The
// editor owns the box's keys, its menu and its history: every change it makes
// is one step of the box's own undo history, so Ctrl+Z takes back a
// composition, a clear or a replacement as it takes back typing. The rules it
// applies are the store's (tag_set_composition, tag_set_syntax); the window
// places it, hands it tags and texts, and reads the tag set back. While the
// user types, it proposes tags for the word at the cursor in a list that
// never takes the focus, and a hover over a tag shows what is known of it.
#pragma once

#include <QRect>
#include <QWidget>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "ui/main/tag_proposals.h"
#include "ui/widgets/held_text.h"

class QComboBox;
class QDropEvent;
class QFont;
class QHelpEvent;
class QMimeData;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;

namespace dedidore {

class TagProposalList;

// What a drag into the tag set carries, in types of the program's own, so
// that drops from other programs go on as before; both carry plain text too
// for other programs. A tag item is placed as its English part and ",", a
// prompt is added with commas where needed. The caller owns the result.
QMimeData* tagDragData(std::string_view item);
QMimeData* promptDragData(std::string_view prompt);

class TagSetEditor : public QWidget {
    Q_OBJECT

public:
    // Where each part stands, in the parent's coordinates.
    struct Places {
        QRect caption;         // 标签4
        QRect emphasisCaption; // 标签7
        QRect emphasisChooser; // 组合框2
        QRect box;             // 编辑框1
    };

    explicit TagSetEditor(QWidget* parent = nullptr);

    // Puts every part at its place. The editor covers them all and draws
    // nothing of its own.
    void place(const Places& places);
    // The text size of the box and its proposals; a default QFont gives
    // them the window's font again. The captions and chooser keep theirs.
    void setBoxFont(const QFont& font);
    // Tab reaches the box right after previous; the chooser keeps its place.
    void placeBoxInTabOrderAfter(QWidget* previous);

    // The bytes last put in while the box still shows them, else the box's
    // text in GBK.
    Text tagSet() const;
    // Replaces the whole text, as one undo step.
    void setTagSet(std::string_view text);

    // Adds item's tag, or puts one more pair of the chosen brackets around
    // every occurrence of it.
    void compose(std::string_view item);
    void copy() const;
    // Empties the tag set, as one undo step; asking first is the caller's.
    void clear();

    // The history and the rewrites of the menu and keys, each one undo step.
    // The rewrites work on the selection when there is one.
    void undo();
    void redo();
    void convertToWeights();
    void convertToBrackets();
    // The tag at the cursor, ±0.1 in numeric form.
    void stepTagWeight(int direction);
    void tidy();

    // Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z take the tag set back and forth while
    // widget has the focus too (the tag list the double-clicks come from).
    void takeHistoryKeysFrom(QWidget* widget);

    // Where proposals and the facts of a hovered tag come from; with none
    // (the default) nothing is proposed and no facts are shown. The caller
    // owns it and keeps it alive while it is set.
    void setProposalSource(const TagProposalSource* source);

signals:
    // The left mouse button was released over the box.
    void clicked();
    // The menu's 把未收录的tag加入数据库…: the window knows the databases.
    void addUnknownTagsRequested();
    // The menu's 加入收藏… (Ctrl+D is the window's).
    void addToFavouritesRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QEvent* event);
    // The keys of the open proposal list: true when the key was one of them.
    bool proposalsOpen() const;
    bool handleProposalKey(QEvent* event);
    void noteInputMethod(const QEvent* event);
    // Looks up the word at the cursor and shows its proposals, or closes the
    // list when it is too short or nothing is found.
    void lookUpProposals();
    void takeProposal(int row);
    // A drop of a tag or a prompt at the place under the mouse, as one undo
    // step; false for any other drop, left to the box.
    bool dropIntoBox(QDropEvent* drop);
    void closeProposals();
    void cursorMoved();
    void showTagFacts(QHelpEvent* help);
    void showMenu(const QPoint& pos);
    void showCounts(const QPoint& globalPos);
    // Makes the box show text, replacing only what differs, as one step.
    void replaceText(const QString& text);
    // Rewrites the selection, or the whole tag set when nothing is selected.
    void rewrite(Text (*rule)(std::string_view, std::string_view), std::string_view argument);
    // The bracket pair the chooser shows: "()" or "{}".
    Text emphasis() const;
    void keepWrappingQuick();

    HeldText text_;
    QLabel* caption_;            // 标签4
    QLabel* emphasisCaption_;    // 标签7
    QComboBox* emphasisChooser_; // 组合框2
    QPlainTextEdit* box_;        // 编辑框1

    const TagProposalSource* proposalSource_ = nullptr;
    TagProposalList* proposalList_ = nullptr; // made at the first proposals
    std::vector<TagProposal> proposals_;
    // The word the list was opened for, as positions in the box.
    int wordBegin_ = 0;
    int wordEnd_ = 0;
    // Set while a key or committed input-method text is being handled: the
    // change it makes is the user's typing, which alone is looked up.
    bool typing_ = false;
};

} // namespace dedidore
