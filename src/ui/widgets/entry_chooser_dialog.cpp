// The real dialog of chooseEntry: a filter box over a list. Typing narrows
// the list to the entries holding the text (letter case aside), the arrow
// keys move in it while the focus stays in the box, and Enter or a
// double-click takes the entry marked.
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/dialogs.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

// Hands the keys that move in the list from the filter box to the list.
class ListKeys : public QObject {
public:
    // list_ is not owned here. ListKeys and the list both belong to the same dialog, so neither
    // outlives the other.
    ListKeys(QObject* parent, QListWidget* list) : QObject(parent), list_(list) {}

protected:
    // Up, Down, Page Up and Page Down pressed in the filter box are sent to the list and
    // swallowed, so the box's own cursor does not move. Every other event goes on to the box as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                key == Qt::Key_PageDown) {
                // A fresh press without modifiers is sent, so Shift+Down moves the list just as
                // Down does.
                QKeyEvent copy(QEvent::KeyPress, key, Qt::NoModifier);
                QCoreApplication::sendEvent(list_, &copy);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QListWidget* list_;
};

} // namespace

std::optional<std::size_t> QtDialogs::chooseEntry(std::string_view title,
                                                  const TextArray& entries) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("entryChooser"));
    dialog.setWindowTitle(toQt(title));
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog);
    auto* filter = new QLineEdit(&dialog);
    filter->setPlaceholderText(QStringLiteral("筛选"));
    filter->setClearButtonEnabled(true);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("entryChooserList"));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto* item = new QListWidgetItem(toQt(entries[i]), list);
        // The item carries its index in entries, and that index is what the dialog returns.
        item->setData(Qt::UserRole, static_cast<qulonglong>(i));
    }
    // The first entry starts marked. With no entries nothing is marked, and OK then does nothing.
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(filter);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(280, 360);

    // Each change of the filter shows only the items whose text contains it, letter case aside. A
    // marked item keeps its mark while it is still shown; otherwise the first shown item is
    // marked, or none when nothing matches. Example: with entries "Red", "green" and "Blue", the
    // filter "re" shows Red and green, and a marked Blue hands the mark to Red.
    QObject::connect(filter, &QLineEdit::textChanged, &dialog, [list](const QString& text) {
        QListWidgetItem* first = nullptr;
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            const bool shown = item->text().contains(text, Qt::CaseInsensitive);
            item->setHidden(!shown);
            if (shown && first == nullptr) {
                first = item;
            }
        }
        if (list->currentItem() == nullptr || list->currentItem()->isHidden()) {
            list->setCurrentItem(first);
        }
    });
    // The dialog owns the key filter, which serves only while the dialog runs.
    filter->installEventFilter(new ListKeys(&dialog, list));
    // An entry can be taken only while one is marked and not hidden by the filter.
    const auto takeable = [list] {
        return list->currentItem() != nullptr && !list->currentItem()->isHidden();
    };
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    // OK, or Enter in the filter box through the default button, accepts only while an entry can
    // be taken. Otherwise the dialog stays open.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, takeable] {
        if (takeable()) {
            dialog.accept();
        }
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    filter->setFocus();
    // Checked again after exec because acceptance through itemActivated skips the takeable check.
    if (dialog.exec() != QDialog::Accepted || !takeable()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(list->currentItem()->data(Qt::UserRole).toULongLong());
}

} // namespace dedidore
