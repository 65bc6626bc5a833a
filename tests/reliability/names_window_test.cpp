// The main window lists databases and reference pictures whose names hold
// every byte and character the program can carry, and opens each of them.
#include <QComboBox>
#include <QTest>
#include <map>
#include <set>

#include "main/main_window_fixture.h"
#include "name_bytes.h"
#include "ui/runtime/picture_box.h"
#include "ui/runtime/qt_text.h"

namespace dedidore::test {
namespace {

std::vector<std::string> everyName() {
    std::vector<std::string> names = asciiByteNames();
    for (auto group : {gbkCharacterNames(true), beyondGbkNames()}) {
        names.insert(names.end(), group.begin(), group.end());
    }
    return names;
}

std::multiset<QString> asSet(const QStringList& list) {
    return std::multiset<QString>(list.begin(), list.end());
}

TEST_F(MainWindowTest, DatabasesAndPicturesOfEveryNameAreListedAndOpened) {
    const std::string pictures = pathOf(u8"参考图");
    makeFolder(pictures);
    std::multiset<QString> databaseNames;
    std::multiset<QString> pictureNames;
    std::map<QString, QString> categoryOf; // each database's one category: its number
    int number = 0;
    for (const std::string& name : everyName()) {
        const std::string category = std::to_string(number++);
        putFile(dir.file(name + ".ini"), gbk(u8"[其他]\r\n所有分类=") + category + "\r\n");
        putFile(pictures + "/" + name + ".png", name);
        databaseNames.insert(toQt(name + ".ini"));
        pictureNames.insert(toQt(name + ".png"));
        categoryOf[toQt(name + ".ini")] = QString::fromStdString(category);
    }
    start();

    auto* databases = control<QComboBox>("组合框1");
    QStringList listed;
    for (int i = 0; i < databases->count(); ++i) {
        listed.append(databases->itemText(i));
    }
    EXPECT_EQ(asSet(listed), databaseNames);
    // Each database opens under its listed name.
    databases->setFocus();
    QTest::keyClick(databases, Qt::Key_Home);
    for (int i = 0; i < databases->count(); ++i) {
        ASSERT_EQ(entries("列表框1"), QStringList({categoryOf[databases->currentText()]})) << i;
        QTest::keyClick(databases, Qt::Key_Down);
    }

    // A click into the empty tag set lists every picture; each is read whole.
    QTest::mouseClick(control<QPlainTextEdit>("编辑框1")->viewport(), Qt::LeftButton);
    ASSERT_EQ(asSet(entries("列表框3")), pictureNames);
    auto* images = list("列表框3");
    auto* picture = window->findChild<PictureBox*>(QStringLiteral("图片框1"));
    ASSERT_NE(picture, nullptr);
    images->setFocus();
    for (int row = 0; row < images->count(); ++row) {
        const QString name = images->entry(images->currentRow());
        ASSERT_EQ(toQt(picture->picture()), name.chopped(4)) << row;
        QTest::keyClick(images, Qt::Key_Down);
    }
}

} // namespace
} // namespace dedidore::test
