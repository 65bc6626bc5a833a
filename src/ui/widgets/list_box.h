// A single-selection list box with the rules the program's procedures rely
// on: entries are GBK texts held in one batch (so lists of a hundred
// thousand names fill at once) and handed back as the same bytes, whatever
// the display made of them; a selection set from a procedure is not a pick,
// and only the user's mouse or keyboard selection emits picked().
#pragma once

#include <QListView>
#include <functional>
#include <memory>

#include "text/text.h"

class QMimeData;

namespace dedidore {

class TextListModel;

class ListBox : public QListView {
    Q_OBJECT

public:
    explicit ListBox(QWidget* parent = nullptr);

    // Replaces every entry; afterwards nothing is selected.
    void setEntries(TextArray gbkEntries);
    // The same, sharing entries that the caller keeps too (no copy of a
    // hundred thousand names).
    void setEntries(std::shared_ptr<const TextArray> gbkEntries);
    void clear() { setEntries(TextArray()); }

    int count() const;
    // The entry's bytes as they were given; the empty text for a row outside
    // the list, -1 included.
    Text entryText(int row) const;
    // The entry as shown.
    QString entry(int row) const;
    // The selected row, -1 for none.
    int currentRow() const;
    // Selects min(row, count - 1); nothing in an empty list or for row < 0.
    void selectRow(int row);
    // Where the entry is drawn, in the viewport's coordinates.
    QRect entryRect(int row) const;
    // Lets the user drag the entries; what a drag of a row carries, made
    // when it starts (null: no drag). Without one the list drags nothing.
    using DragData = std::function<QMimeData*(int row)>;
    void setDragData(DragData make);
    // What a drag of the row carries; null when it drags nothing.
    QMimeData* dragDataOf(int row) const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

signals:
    void picked();
    void entryDoubleClicked(int row);
    // Enter or the keypad's Enter on the selected entry.
    void entryEntered(int row);
    // A context menu is asked for, at globalPos: where the right click was,
    // or for the menu key at the selected entry.
    void menuRequested(const QPoint& globalPos);

private:
    TextListModel* model_;
    std::shared_ptr<const TextArray> entries_ = std::make_shared<const TextArray>();
    bool settingFromProcedure_ = false;
    DragData dragData_;
};

} // namespace dedidore
