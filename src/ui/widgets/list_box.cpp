/*
 * Implements the list box over a TextListModel that shares one TextArray with entries_. setEntries
 * and selectRow raise settingFromProcedure_ around their changes, so the currentChanged handler
 * emits picked() only for a selection the user made. entryText reads the held bytes, and entry
 * reads the model's converted string. The event overrides turn Enter, left double-clicks and the
 * menu key into the box's own signals. startDrag asks the DragData callback for what a drag
 * carries.
 */
#include "ui/widgets/list_box.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "ui/widgets/text_list_model.h"

namespace dedidore {

// The model is parented to the box, so it lives exactly as long as the view does.
ListBox::ListBox(QWidget* parent) : QListView(parent), model_(new TextListModel(this)) {
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    setDragEnabled(false);
    // currentChanged fires for selections set by code as well; the flag filters those out.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!settingFromProcedure_) {
            emit picked();
        }
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            emit entryDoubleClicked(index.row());
        }
    });
}

void ListBox::setEntries(TextArray gbkEntries) {
    setEntries(std::make_shared<const TextArray>(std::move(gbkEntries)));
}

void ListBox::setEntries(std::shared_ptr<const TextArray> gbkEntries) {
    settingFromProcedure_ = true;
    // A null pointer becomes an empty array, so entries_ and the model never hold null and count()
    // stays valid.
    entries_ = gbkEntries ? std::move(gbkEntries) : std::make_shared<const TextArray>();
    model_->setTexts(entries_);
    // Clearing while the flag is up keeps the cleared selection from being reported as a pick.
    selectionModel()->clear();
    settingFromProcedure_ = false;
}

int ListBox::count() const {
    return model_->rowCount();
}

Text ListBox::entryText(int row) const {
    if (row < 0 || row >= count()) {
        return {};
    }
    // Indexes entries_ directly so the caller gets the stored bytes, not a conversion back from
    // the display.
    return (*entries_)[static_cast<std::size_t>(row)];
}

QString ListBox::entry(int row) const {
    if (row < 0 || row >= count()) {
        return {};
    }
    return model_->text(row);
}

int ListBox::currentRow() const {
    const QModelIndex current = selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ListBox::selectRow(int row) {
    settingFromProcedure_ = true;
    // For example, row 10 in a list of 4 selects row 3; in an empty list count() - 1 is -1, so the
    // selection is cleared.
    const int clamped = std::min(row, count() - 1);
    if (clamped < 0) {
        selectionModel()->clear();
    } else {
        const QModelIndex index = model_->index(clamped);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    }
    settingFromProcedure_ = false;
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Only the left button's double-click acts on an entry; a second
        // right or middle click is one more press.
        QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(),
                          event->globalPosition(), event->button(), event->buttons(),
                          event->modifiers(), event->pointingDevice());
        mousePressEvent(&press);
        return;
    }
    // A left double-click takes the default path, which emits doubleClicked and so
    // entryDoubleClicked.
    QListView::mouseDoubleClickEvent(event);
}

QRect ListBox::entryRect(int row) const {
    return visualRect(model_->index(row));
}

void ListBox::contextMenuEvent(QContextMenuEvent* event) {
    // For no selection, currentRow() is -1 and visualRect of an invalid index is an invalid rect,
    // so the menu falls back to the event's position.
    const QRect entry = entryRect(currentRow());
    if (event->reason() == QContextMenuEvent::Keyboard && entry.isValid()) {
        // entryRect is in viewport coordinates, so it is mapped from the viewport, not from the
        // box itself.
        emit menuRequested(viewport()->mapToGlobal(entry.center()));
    } else {
        emit menuRequested(event->globalPos());
    }
    event->accept();
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, which is masked out. Enter with Shift, Ctrl or Alt goes
    // to the default handling.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The list's own key: it never reaches a default button.
        event->accept();
        if (currentRow() >= 0) {
            emit entryEntered(currentRow());
        }
        return;
    }
    QListView::keyPressEvent(event);
}

void ListBox::setDragData(DragData make) {
    dragData_ = std::move(make);
    // An empty callback turns dragging off altogether, both the flag and the drag mode.
    setDragEnabled(static_cast<bool>(dragData_));
    setDragDropMode(dragData_ ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
}

QMimeData* ListBox::dragDataOf(int row) const {
    return dragData_ && row >= 0 && row < count() ? dragData_(row) : nullptr;
}

// Drags the current row with a copy action only, whatever actions were offered. A null result from
// dragDataOf starts no drag.
void ListBox::startDrag(Qt::DropActions /*supportedActions*/) {
    QMimeData* carried = dragDataOf(currentRow());
    if (carried == nullptr) {
        return;
    }
    // The drag is parented to the box and takes ownership of the mime data; exec blocks until the
    // drop ends.
    auto* drag = new QDrag(this);
    drag->setMimeData(carried);
    drag->exec(Qt::CopyAction);
}

} // namespace dedidore
