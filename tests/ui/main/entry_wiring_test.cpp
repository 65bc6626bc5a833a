// The add and new buttons open the entry windows modally, and a commit there
// refreshes MainWindow's lists.
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include "main/main_window_fixture.h"
#include "support/typing.h"

namespace dedidore::test {
namespace {

class EntryWiringTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeFolder(pathOf(u8"参考图"));
        // b is listed before a, and the list keeps that order rather than sorting it.
        putText(u8"库.ini", u8"[其他]\r\n所有分类=b；a；\r\n[tag集]\r\nb=x；\r\n");
        start();
    }

    // Clicks the button; once the modal window is up, runs steps on it.
    QString openAndRun(const char* button, std::function<void(QDialog*)> steps) {
        QString title;
        bool mainWindowBlocked = false;
        // clickButton does not return until the modal window closes, so this zero-delay shot runs
        // inside that window's event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            // Either check shows that the main window cannot take input while the entry window is
            // up.
            mainWindowBlocked =
                !window->isEnabled() || QApplication::activeModalWidget() != window.get();
            steps(dialog);
        });
        clickButton(button);
        EXPECT_TRUE(mainWindowBlocked);
        // Checked after the click returns, so no modal window is left open.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        return title;
    }
};

TEST_F(EntryWiringTest, AddingCategoriesReloadsTheCategoryList) {
    clickEntry("列表框1", 1);
    const QString title = openAndRun("按钮1", [](QDialog* dialog) {
        // The newline splits the text into two category names.
        typeText(dialog->findChild<QWidget*>(QStringLiteral("编辑框1")), qs(u8"人物\n服装"));
        QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("按钮1")), Qt::LeftButton);
    });
    EXPECT_EQ(title, qs(u8"新建分类"));
    EXPECT_EQ(entries("列表框1"), QStringList({"b", "a", qs(u8"人物"), qs(u8"服装")}));
    // Row 1 was current before adding, yet the reload selects row 0.
    EXPECT_EQ(list("列表框1")->currentRow(), 0) << "the first category is selected again";
}

TEST_F(EntryWiringTest, AddingTagsStoresThemInTheSelectedCategoryAndReloadsTags) {
    clickEntry("列表框1", 1); // a
    const QString title = openAndRun("按钮2", [](QDialog* dialog) {
        // With , and : in the two small boxes, the line below gives two tags, stored with ，
        // between the halves and ； after each.
        typeText(dialog->findChild<QWidget*>(QStringLiteral("编辑框2")), ",");
        typeText(dialog->findChild<QWidget*>(QStringLiteral("编辑框3")), ":");
        typeText(dialog->findChild<QWidget*>(QStringLiteral("编辑框1")),
                 qs(u8"1girl:女孩,solo:单人"));
        QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("按钮1")), Qt::LeftButton);
    });
    EXPECT_EQ(title, qs(u8"新建tag"));
    EXPECT_EQ(entries("列表框2"), QStringList({qs(u8"1girl，女孩"), qs(u8"solo，单人")}));
    EXPECT_EQ(labelText("标签8"), qs(u8"1girl，女孩"));
    EXPECT_NE(bytesOf(u8"库.ini").find(gbk(u8"a=1girl，女孩；solo，单人；")), std::string::npos);
}

TEST_F(EntryWiringTest, ClosingTheEntryWindowStoresNothing) {
    const std::string before = bytesOf(u8"库.ini");
    openAndRun("按钮2", [](QDialog* dialog) {
        typeText(dialog->findChild<QWidget*>(QStringLiteral("编辑框1")), "lost");
        dialog->close();
    });
    EXPECT_EQ(bytesOf(u8"库.ini"), before);
}

TEST_F(EntryWiringTest, NewDatabaseIsCreatedAndTheListRefreshed) {
    const QString title = openAndRun("按钮6", [](QDialog* dialog) {
        // The trailing newline confirms the name, so no button is clicked.
        typeText(dialog->findChild<QWidget*>(QStringLiteral("编辑框1")), qs(u8"新库\n"));
    });
    EXPECT_TRUE(title.trimmed().isEmpty());
    EXPECT_EQ(bytesOf(u8"新库.ini"), "");
    // Two entries means the combo was reloaded with the new database, while row 0 stays selected.
    EXPECT_EQ(control<QComboBox>("组合框1")->count(), 2);
    EXPECT_EQ(control<QComboBox>("组合框1")->currentIndex(), 0);
}

} // namespace
} // namespace dedidore::test
