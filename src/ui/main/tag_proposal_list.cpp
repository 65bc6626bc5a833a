/*
 * Shows tag proposals in a frameless pop-up table beside a text cursor, one row per proposal, with
 * the hint and source dimmed. open fills the rows, makes the first one current, sizes the pop-up
 * to its columns and rows, and places it under the cursor rectangle, kept on the screen. The list
 * never takes the focus, so its owner moves and reads the current row through moveChoice and
 * chosen. A left click on a row is only reported, through proposalClicked.
 */
#include "ui/main/tag_proposal_list.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>

#include "store/tag_word.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

// Columns is the column count, one past the last column.
enum Column { English, Chinese, Hint, Count, Source, Columns };

} // namespace

TagProposalList::TagProposalList(QWidget* owner)
    // A tool-tip window shows without activating and is never given the
    // focus, so typing goes on in the box while the list is open.
    : QTreeWidget(owner) {
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("tagProposalList"));
    setColumnCount(Columns);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each column fits its contents; open adds up the column widths to size the pop-up.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
}

void TagProposalList::open(const std::vector<TagProposal>& proposals, const QRect& cursor) {
    clear();
    const QBrush dimmed = palette().brush(QPalette::Disabled, QPalette::Text);
    for (const TagProposal& proposal : proposals) {
        auto* item = new QTreeWidgetItem(this);
        item->setText(English, toQt(proposal.english));
        item->setText(Chinese, toQt(proposal.chinese));
        item->setText(Hint, toQt(proposal.hint));
        item->setForeground(Hint, dimmed);
        if (proposal.postCount > 0) {
            item->setText(Count, toQt(postCountLabel(proposal.postCount)));
        }
        item->setTextAlignment(Count, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(Source, toQt(proposal.source));
        item->setForeground(Source, dimmed);
    }
    setCurrentItem(topLevelItem(0));

    int width = 2 * frameWidth();
    for (int column = 0; column < Columns; ++column) {
        resizeColumnToContents(column);
        width += columnWidth(column);
    }
    // All rows are shown with no scroll bars: 5 rows of 18 pixels in a 1-pixel frame give 92.
    // Uniform row heights let the first row's height stand for all.
    const int height = 2 * frameWidth() + sizeHintForRow(0) * topLevelItemCount();
    // The pop-up goes one pixel below the cursor's bottom-left. If it passes the screen's bottom,
    // it is moved to end one pixel above the cursor; past the right edge it is pulled back, but
    // never left of the screen's left edge.
    QRect place(cursor.bottomLeft() + QPoint(0, 1), QSize(width, height));
    if (const QScreen* screen = QGuiApplication::screenAt(cursor.center())) {
        const QRect room = screen->availableGeometry();
        if (place.bottom() > room.bottom()) {
            place.moveBottom(cursor.top() - 1);
        }
        if (place.right() > room.right()) {
            place.moveRight(room.right());
        }
        place.moveLeft(std::max(place.left(), room.left()));
    }
    setGeometry(place);
    show();
}

void TagProposalList::moveChoice(int step) {
    // chosen() is -1 without a current item, so a step of 1 picks row 0.
    const int row = std::clamp(chosen() + step, 0, topLevelItemCount() - 1);
    setCurrentItem(topLevelItem(row));
}

int TagProposalList::chosen() const {
    return indexOfTopLevelItem(currentItem());
}

// Every press is accepted and none reaches the base class, so a click never changes the current
// row by itself; the owner acts on proposalClicked.
void TagProposalList::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        emit proposalClicked(index.row());
    }
    event->accept();
}

} // namespace dedidore
