// The real chooser of chooseEntry, driven through its modal loop: typing
// narrows the list, the arrow keys move in it from the filter box, Enter
// takes the entry marked, a filter that hides every entry takes nothing, Esc
// cancels.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "ui/widgets/dialogs.h"

namespace dedidore {
namespace {

using test::gbk;

// Runs steps on the chooser once it is shown, and answers it.
std::optional<std::size_t> choose(const TextArray& entries,
                                  const std::function<void(QDialog*, QLineEdit*)>& steps) {
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->objectName() != QStringLiteral("entryChooser")) {
            ADD_FAILURE() << "no chooser is shown";
            if (dialog != nullptr) {
                dialog->close();
            }
            return;
        }
        steps(dialog, dialog->findChild<QLineEdit*>());
    });
    QtDialogs dialogs;
    return dialogs.chooseEntry(gbk(u8"移动到分类"), entries);
}

const TextArray kEntries = {gbk(u8"发型"), gbk(u8"Hair colour"), gbk(u8"服装"),
                            gbk(u8"hair style")};

TEST(EntryChooser, TypingNarrowsTheListAndEnterTakesTheEntryMarked) {
    struct Case {
        const char8_t* typed;
        int downs;
        std::optional<std::size_t> chosen;
    };
    const Case cases[] = {
        {u8"", 0, 0},                   // the first entry is marked at the start
        {u8"", 2, 2},                   // the arrow keys move from the filter box
        {u8"HAIR", 0, 1},               // letter case aside
        {u8"hair", 1, 3},               // moving among the ones left
        {u8"服", 0, 2},                 // Chinese as well
        {u8"nothing", 0, std::nullopt}, // nothing left to take
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(reinterpret_cast<const char*>(c.typed));
        const auto answer = choose(kEntries, [&](QDialog* dialog, QLineEdit* filter) {
            ASSERT_NE(filter, nullptr);
            EXPECT_EQ(dialog->focusWidget(), filter) << "the filter is typed into at once";
            filter->insert(typed); // as an input method commits it
            for (int i = 0; i < c.downs; ++i) {
                QTest::keyClick(filter, Qt::Key_Down);
            }
            QTest::keyClick(filter, Qt::Key_Return);
            if (dialog->isVisible()) {
                dialog->reject(); // Enter took nothing
            }
        });
        EXPECT_EQ(answer, c.chosen) << typed.toStdString();
    }
}

TEST(EntryChooser, EscCancels) {
    const auto answer = choose(
        kEntries, [](QDialog*, QLineEdit* filter) { QTest::keyClick(filter, Qt::Key_Escape); });
    EXPECT_FALSE(answer);
}

} // namespace
} // namespace dedidore
