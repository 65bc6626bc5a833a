// The real dialog of chooseUnknownTags, driven through its modal loop with
// the keyboard and the mouse.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "ui/widgets/dialogs.h"

namespace dedidore {
namespace {

using test::gbk;

// Wraps a UTF-8 literal in a QString; char8_t data has to be cast to char for QString::fromUtf8.
QString q(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

// Queues steps for the dialog the blocking call after this one shows.
void whenShown(std::function<void(QDialog*)> steps) {
    // Zero delay runs the steps inside the modal loop opened by the chooseUnknownTags call that
    // follows.
    QTimer::singleShot(0, [steps = std::move(steps)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The object name keeps the steps from running on some other modal dialog.
        if (dialog == nullptr || dialog->objectName() != QLatin1String("unknownTagsDialog")) {
            ADD_FAILURE() << "the dialog is not shown";
            if (dialog != nullptr) {
                dialog->close();
            }
            return;
        }
        steps(dialog);
    });
}

// Searches every push button under the dialog by caption and records a failure when none matches.
QPushButton* button(QDialog* dialog, const QString& caption) {
    for (auto* found : dialog->findChildren<QPushButton*>()) {
        if (found->text() == caption) {
            return found;
        }
    }
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

// Database 1 is 库.ini, whose categories are the second list, with 服装 current; database 0 has 人物
// alone.
UnknownTagsQuestion question() {
    UnknownTagsQuestion asked;
    // 1girl comes with empty Chinese text.
    asked.tags = {{"cat ears", gbk(u8"猫耳")}, {"1girl", ""}, {"solo", gbk(u8"单人")}};
    asked.databases = {gbk(u8"别的库.ini"), gbk(u8"库.ini")};
    asked.categories = {{gbk(u8"人物")}, {gbk(u8"发型"), gbk(u8"服装")}};
    asked.database = 1;
    asked.category = gbk(u8"服装");
    return asked;
}

TEST(UnknownTagsDialog, UncheckedRowsAndEditedNamesShowInTheAnswer) {
    QStringList shownCategories;
    whenShown([&shownCategories](QDialog* dialog) {
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("unknownTags"));
        auto* databases = dialog->findChild<QComboBox*>(QStringLiteral("database"));
        auto* categories = dialog->findChild<QComboBox*>(QStringLiteral("category"));
        ASSERT_TRUE(table && databases && categories);
        EXPECT_EQ(databases->currentText(), q(u8"库.ini"));
        EXPECT_EQ(categories->currentText(), q(u8"服装"));
        ASSERT_EQ(table->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            // Every tag starts checked, so by default all are taken.
            EXPECT_EQ(table->item(row, 0)->checkState(), Qt::Checked) << row;
        }
        EXPECT_EQ(table->item(0, 1)->text(), q(u8"猫耳"));

        // Space on the English of 1girl unchecks it.
        table->setFocus();
        table->setCurrentCell(1, 0);
        // Space on the current checkable item toggles it, unchecking 1girl.
        QTest::keyClick(table, Qt::Key_Space);
        // The Chinese of cat ears typed anew.
        table->setCurrentCell(0, 1);
        // F2 opens an editor on the Chinese cell; the line edit lives under the view's viewport.
        QTest::keyClick(table, Qt::Key_F2);
        auto* editor = table->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // Ctrl+A selects the old text so the typed text replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("nekomimi"));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the view takes the edit in a queued call
        EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("nekomimi"));

        // Another database shows its categories.
        databases->setFocus();
        // Up moves from 库.ini to 别的库.ini; its categories are collected here and checked after the
        // dialog returns.
        QTest::keyClick(databases, Qt::Key_Up);
        for (int i = 0; i < categories->count(); ++i) {
            shownCategories << categories->itemText(i);
        }
        // Down goes back to 库.ini; Up on the categories then moves from 服装 to 发型, the category in
        // the answer.
        QTest::keyClick(databases, Qt::Key_Down);
        categories->setFocus();
        QTest::keyClick(categories, Qt::Key_Up);
        QTest::mouseClick(button(dialog, q(u8"确定")), Qt::LeftButton);
    });
    const auto answer = QtDialogs().chooseUnknownTags(question());
    EXPECT_EQ(shownCategories, QStringList({q(u8"人物")}));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->database, gbk(u8"库.ini"));
    EXPECT_EQ(answer->category, gbk(u8"发型"));
    // The unchecked 1girl is dropped and the remaining tags keep their order.
    ASSERT_EQ(answer->tags.size(), 2u);
    EXPECT_EQ(answer->tags[0].english, "cat ears");
    EXPECT_EQ(answer->tags[0].chinese, "nekomimi");
    EXPECT_EQ(answer->tags[1].english, "solo");
    EXPECT_EQ(answer->tags[1].chinese, gbk(u8"单人")) << "untouched, as given";
}

TEST(UnknownTagsDialog, CancelGivesNothingAndOkWaitsForACheckedTag) {
    whenShown(
        [](QDialog* dialog) { QTest::mouseClick(button(dialog, q(u8"取消")), Qt::LeftButton); });
    EXPECT_FALSE(QtDialogs().chooseUnknownTags(question()).has_value());

    bool okWithoutTags = true;
    bool okWithoutCategories = true;
    whenShown([&](QDialog* dialog) {
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("unknownTags"));
        ASSERT_NE(table, nullptr);
        for (int row = 0; row < table->rowCount(); ++row) {
            // With every tag unchecked, OK must be disabled.
            table->item(row, 0)->setCheckState(Qt::Unchecked);
        }
        okWithoutTags = button(dialog, q(u8"确定"))->isEnabled();
        table->item(2, 0)->setCheckState(Qt::Checked);
        auto* databases = dialog->findChild<QComboBox*>(QStringLiteral("database"));
        // The added database becomes index 2 and has no category list in the question.
        databases->addItem(QStringLiteral("x")); // a database the question gave no categories
        databases->setCurrentIndex(2);
        okWithoutCategories = button(dialog, q(u8"确定"))->isEnabled();
        // Esc rejects, so no answer comes back.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(QtDialogs().chooseUnknownTags(question()).has_value());
    // Both flags start true, so false proves the steps ran and found OK disabled.
    EXPECT_FALSE(okWithoutTags);
    EXPECT_FALSE(okWithoutCategories);
}

} // namespace
} // namespace dedidore
