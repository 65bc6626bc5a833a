// The picture area of the real window: listing, stepping, prompt buttons and
// the second folder.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "main/main_window_fixture.h"
#include "picture/picture_fixtures.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/preferences.h"
#include "ui/widgets/screen.h"

namespace dedidore::test {
namespace {

// Fills a solid red image of the given size, encodes it in memory in the named format and returns
// the encoded bytes. A test can then compare PictureBox::picture() byte for byte with what was
// written, and can give a file an extension that differs from its content.
std::string encodedPicture(const char* format, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Each test gets a reference folder and a second folder, both made before it calls start(). The
// accessors read the prompt box 编辑框2 and the tag-set box 编辑框1, and return the picture box 图片框1.
class ReferenceImagesTest : public MainWindowTest {
protected:
    std::string reference;
    std::string second;

    void SetUp() override {
        reference = pathOf(u8"参考图");
        // The second folder's name holds a blank and goes through gbk, so listing and reading are
        // exercised on a path that is neither plain ASCII nor free of spaces.
        second = dir.file(gbk(u8"第二 图"));
        makeFolder(reference);
        makeFolder(second);
    }
    // An empty file is enough where only listing is checked; tests that look at the picture pass
    // real encoded bytes.
    void image(const std::string& folder, std::u8string_view name, const std::string& bytes = {}) {
        putFile(folder + "/" + gbk(name), bytes);
    }
    QString prompt() { return control<QPlainTextEdit>("编辑框2")->toPlainText(); }
    QString tagSet() { return control<QPlainTextEdit>("编辑框1")->toPlainText(); }
    PictureBox* picture() { return control<PictureBox>("图片框1"); }
};

TEST_F(ReferenceImagesTest, SelectingATagListsMatchingImagesAndShowsTheFirst) {
    const std::string png = encodedPicture("PNG", 40, 20);
    image(reference, u8"1girl, smile s-42.png", png);
    image(reference, u8"dog.png");
    putText(u8"库.ini", u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=一个女孩，1girl；dog，狗；\r\n");
    start();
    // The first sorted tag is dog，狗.
    EXPECT_EQ(entries("列表框3"), QStringList({"dog.png"}));
    // Row 1 of 列表框2 is 一个女孩，1girl, since dog，狗 sorts first. Its English part matches "1girl, smile
    // s-42.png", and the prompt is the name without " s-42.png".
    clickEntry("列表框2", 1);
    EXPECT_EQ(entries("列表框3"), QStringList({"1girl, smile s-42.png"}));
    EXPECT_EQ(list("列表框3")->currentRow(), 0);
    EXPECT_EQ(prompt(), "1girl, smile");
    EXPECT_EQ(picture()->picture(), png);
}

TEST_F(ReferenceImagesTest, WithoutTagsEveryImageIsListed) {
    image(reference, u8"a.png");
    image(reference, u8"b.png");
    start();
    EXPECT_EQ(entries("列表框3").size(), 2);
}

TEST_F(ReferenceImagesTest, ReleasingTheMouseInTheTagSetListsImagesForIt) {
    image(reference, u8"cat.png");
    image(reference, u8"dog.png");
    putText(u8"库.ini", u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=zzz；\r\n");
    start();
    // The tag zzz matches no file, so at start the list, the prompt and the picture are all empty.
    EXPECT_TRUE(entries("列表框3").isEmpty());
    EXPECT_EQ(prompt(), QString());
    EXPECT_TRUE(picture()->picture().empty());
    auto* box = control<QPlainTextEdit>("编辑框1");
    typeInto(box, "a dog, a bird");
    // The text typed into 编辑框1 is matched against file names only when the left button is
    // released: "a dog, a bird" picks dog.png and leaves out cat.png.
    QTest::mouseClick(box->viewport(), Qt::LeftButton);
    EXPECT_EQ(entries("列表框3"), QStringList({"dog.png"}));
    QTest::mouseClick(box->viewport(), Qt::RightButton);
    EXPECT_EQ(entries("列表框3"), QStringList({"dog.png"})) << "only the left button lists";
}

TEST_F(ReferenceImagesTest, NextAndPreviousStopAtTheEnds) {
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        putFile(reference + "/" + name, "");
    }
    start();
    const QStringList names = entries("列表框3");
    ASSERT_EQ(names.size(), 3);
    auto* images = list("列表框3");
    // At row 0, 按钮8 keeps the row. Two presses of 按钮7 reach row 2, and a third keeps it there. The
    // prompt follows the row: "c.png" gives "c".
    clickButton("按钮8");
    EXPECT_EQ(images->currentRow(), 0);
    clickButton("按钮7");
    clickButton("按钮7");
    EXPECT_EQ(images->currentRow(), 2);
    EXPECT_EQ(prompt(), names[2].left(1));
    clickButton("按钮7");
    EXPECT_EQ(images->currentRow(), 2);
    clickButton("按钮8");
    EXPECT_EQ(images->currentRow(), 1);
    EXPECT_EQ(prompt(), names[1].left(1));
    clickEntry("列表框3", 0);
    EXPECT_EQ(prompt(), names[0].left(1));
}

TEST_F(ReferenceImagesTest, PromptButtonsCopyAppendAndReplace) {
    image(reference, u8"long hair s-1.png");
    start();
    ASSERT_EQ(prompt(), "long hair");
    clickButton("按钮10");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "long hair");

    clickButton("按钮12");
    EXPECT_EQ(tagSet(), ",long hair") << "append to an empty tag set";

    // 按钮9 asks first. The scripted Cancel leaves the tag set as it was, and the scripted OK lets
    // the prompt replace it.
    dialogs.answer(kAnswerCancel);
    control<QPlainTextEdit>("编辑框2")->setPlainText("new prompt");
    clickButton("按钮9");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, gbk(u8"是否替换原有tag集？"));
    EXPECT_EQ(tagSet(), ",long hair");
    dialogs.answer(kAnswerOk);
    clickButton("按钮9");
    EXPECT_EQ(tagSet(), "new prompt");

    control<QPlainTextEdit>("编辑框2")->clear();
    clickButton("按钮12");
    EXPECT_EQ(tagSet(), "new prompt,");
    dialogs.answer(kAnswerOk);
    clickButton("按钮9");
    EXPECT_EQ(tagSet(), QString()) << "replace with an empty prompt empties the tag set";
}

TEST_F(ReferenceImagesTest, ChangingTheSecondFolderIsStoredAndUsedAtTheNextListing) {
    image(second, u8"far.png");
    start();
    EXPECT_TRUE(entries("列表框3").isEmpty());
    // The scripted dialog answers the folder request made by 按钮13. The label shows the native form
    // of that path at once, but 按钮11 is needed before the second folder is listed.
    dialogs.chooseNext(second);
    clickButton("按钮13");
    EXPECT_EQ(labelText("标签10"), QString::fromStdString(nativePath(second)));
    EXPECT_TRUE(entries("列表框3").isEmpty()) << "the list is not rebuilt at once";
    clickButton("按钮11");
    EXPECT_EQ(entries("列表框3"), QStringList({"far.png"}));
    EXPECT_EQ(bytesOf(u8"存档.ini"), gbk(u8"[其他]\r\n第二参考图文件夹=") + second + "\r\n");

    // Cancelling stores the empty text, which reads back empty, not "无".
    clickButton("按钮13");
    EXPECT_EQ(labelText("标签10"), QString());
    EXPECT_EQ(bytesOf(u8"存档.ini"), gbk(u8"[其他]\r\n第二参考图文件夹=\r\n"));
    // The window is rebuilt so that the empty value is read back from 存档.ini rather than kept in
    // memory.
    window.reset();
    start();
    EXPECT_EQ(labelText("标签10"), QString());
}

TEST_F(ReferenceImagesTest, ContentDecidesTheFormatAndAVanishedFileShowsNothing) {
    const std::string jpeg = encodedPicture("JPG", 30, 10);
    image(reference, u8"photo.png", jpeg);
    image(reference, u8"gone.png", encodedPicture("PNG", 5, 5));
    start();
    // The list order is not assumed, so the row is looked up by name. With exactly two entries,
    // the other row is 1 - photo.
    const int photo = static_cast<int>(entries("列表框3").indexOf("photo.png"));
    const int gone = 1 - photo;
    clickEntry("列表框3", photo);
    EXPECT_EQ(picture()->picture(), jpeg);
    EXPECT_EQ(picture()->pictureSize(), QSize(30, 10));
    // The file is removed after listing. Selecting it then finds nothing to read, yet the prompt
    // is still taken from its name.
    std::remove(nativePath(reference + "/gone.png").c_str());
    clickEntry("列表框3", gone);
    EXPECT_TRUE(picture()->picture().empty());
    EXPECT_EQ(picture()->pictureSize(), QSize());
    EXPECT_EQ(prompt(), "gone");
}

// Both names share one listing. The test checks that each picture is read from the folder its
// entry came from, so "what?" does not end up reading whatX from the reference folder.
TEST_F(ReferenceImagesTest, APictureOfTheSecondFolderIsReadFromThereDespiteAWildcardMatch) {
    image(reference, u8"whatX s-1.png", "reference bytes");
    image(second, u8"what? s-1.png", "second bytes");
    putFile(pathOf(u8"存档.ini"), gbk(u8"[其他]\r\n第二参考图文件夹=") + second + "\r\n");
    start();
    const QStringList names = entries("列表框3");
    ASSERT_EQ(names.size(), 2);
    clickEntry("列表框3", static_cast<int>(names.indexOf("what? s-1.png")));
    EXPECT_EQ(picture()->picture(), "second bytes");
    EXPECT_EQ(prompt(), "what?");
    clickEntry("列表框3", static_cast<int>(names.indexOf("whatX s-1.png")));
    EXPECT_EQ(picture()->picture(), "reference bytes");
}

// Gives writeWebp a solid green ARGB image.
QImage filledImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::green);
    return image;
}

// Pictures of every kind a generator saves, some not matching the tag.
class JpegAndWebpListingTest : public ReferenceImagesTest {
protected:
    // Both encodings are made when the fixture is built, before SetUp, so SetUp and the tests
    // compare against the same bytes.
    std::string webp = test::writeWebp(filledImage(12, 8), true);
    std::string jpeg = encodedPicture("JPG", 30, 10);

    // Tag cat matches cat a to cat f across both folders, whatever the extension's case. The gif
    // and dog.webp must stay out of every listing, and with the listing off only cat b.png is
    // shown.
    void SetUp() override {
        ReferenceImagesTest::SetUp();
        image(reference, u8"cat a.webp", webp);
        image(reference, u8"cat b.png", encodedPicture("PNG", 5, 5));
        image(reference, u8"cat c.JPG", jpeg);
        image(reference, u8"cat d.jpeg", jpeg);
        image(reference, u8"cat e.gif");
        image(reference, u8"dog.webp", webp);
        image(second, u8"cat f.WEBP", webp);
        putText(u8"库.ini", u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\nc=cat，猫；\r\n");
        putFile(pathOf(u8"存档.ini"), gbk(u8"[其他]\r\n第二参考图文件夹=") + second + "\r\n");
    }
    // The choice outlives the window, so it must not outlive the test.
    void TearDown() override { writeJpegAndWebpListed(false); }

    // Starts the window and shows the database of the tag "cat" (the
    // settings file 存档.ini is listed first, as a database without tags).
    void startAtCat() {
        start();
        // 组合框1 also lists 存档.ini, so the database is picked by its text and not by its row.
        auto* databases = control<QComboBox>("组合框1");
        pickEntry("组合框1", databases->findText(qs(u8"库.ini")));
        ASSERT_EQ(labelText("标签8"), qs(u8"cat，猫"));
    }

    // A right-click on the picture, as the user makes it: through the window.
    QMenu* openPictureMenu() {
        // The centre of the picture is mapped into window coordinates, because the click is sent
        // to the window handle. The popup stays open, so it can be fetched as the active popup
        // widget.
        const QPoint at = picture()->mapTo(window.get(), picture()->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_NE(menu, nullptr) << "a right-click opens the picture's menu";
        return menu;
    }
    // Records a failure and returns nullptr when the entry is missing, so the caller's ASSERT_NE
    // stops the test.
    QAction* listingEntry(QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("也列出JPEG和WebP图片")) {
                return action;
            }
        }
        ADD_FAILURE() << "no entry 也列出JPEG和WebP图片";
        return nullptr;
    }
    // Hidden entries are included, and . and .. are left out, so any file the setting might write
    // there changes the list.
    QStringList programFolder() const {
        return QDir(QString::fromStdString(nativePath(dir.path())))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(JpegAndWebpListingTest, TheMenuEntryListsThemInFolderOrderAndIsRemembered) {
    const QStringList pngOnly = {"cat b.png"};
    const QStringList everyKind = {"cat a.webp", "cat b.png", "cat c.JPG", "cat d.jpeg",
                                   "cat f.WEBP"};
    const QStringList folderBefore = programFolder();
    startAtCat();
    EXPECT_EQ(entries("列表框3"), pngOnly) << "off until the user turns it on";

    QMenu* menu = openPictureMenu();
    ASSERT_NE(menu, nullptr);
    QAction* entry = listingEntry(menu);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isCheckable());
    EXPECT_FALSE(entry->isChecked());
    // Clicking at the centre of the action's own rectangle goes through the menu as a user's click
    // does, and toggles the checkable entry.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    EXPECT_EQ(entries("列表框3"), everyKind) << "listed again at once";
    EXPECT_EQ(currentEntry("列表框3"), "cat b.png") << "the picture shown stays selected";

    // Shown by content, in the box and full screen.
    clickEntry("列表框3", 0);
    EXPECT_EQ(picture()->picture(), webp);
    EXPECT_EQ(picture()->pictureSize(), QSize(12, 8));
    EXPECT_EQ(prompt(), "cat a");
    QSize fullScreen;
    // The double-click opens the viewer modally, so the zero-timer fires while it is still open.
    // Escape then closes it, and the double-click returns.
    QTimer::singleShot(0, [&] {
        QWidget* viewer = QApplication::activeModalWidget();
        ASSERT_NE(viewer, nullptr);
        fullScreen = viewer->findChild<PictureBox*>(QStringLiteral("图片框1"))->pictureSize();
        QTest::keyClick(viewer, Qt::Key_Escape);
    });
    QTest::mouseDClick(picture(), Qt::LeftButton);
    EXPECT_EQ(fullScreen, QSize(12, 8));
    // Row 2 is cat c.JPG, so its size comes from the 30 x 10 JPEG content and not from its
    // extension.
    clickEntry("列表框3", 2);
    EXPECT_EQ(picture()->pictureSize(), QSize(30, 10));

    // A new window lists them too, and its menu shows the entry on.
    window.reset();
    startAtCat();
    EXPECT_EQ(entries("列表框3"), everyKind);
    menu = openPictureMenu();
    ASSERT_NE(menu, nullptr);
    entry = listingEntry(menu);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isChecked());
    // Up from the top goes round to the last entry, this one; Enter turns it off.
    ASSERT_EQ(menu->actions().last(), entry);
    // Key_Up from no highlighted action wraps round to the last action. The assertion above makes
    // sure that action is the listing entry.
    QTest::keyClick(menu, Qt::Key_Up);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(entries("列表框3"), pngOnly);
    window.reset();
    startAtCat();
    EXPECT_EQ(entries("列表框3"), pngOnly);

    EXPECT_EQ(programFolder(), folderBefore) << "the choice is not kept in the program folder";
}

TEST_F(JpegAndWebpListingTest, ABrokenWebpShowsNothingAndStepsOn) {
    image(reference, u8"cat a.webp", webp.substr(0, webp.size() / 2));
    // The listing is turned on before start(), so the truncated webp is the first entry and is
    // selected at once.
    writeJpegAndWebpListed(true);
    startAtCat();
    ASSERT_EQ(currentEntry("列表框3"), "cat a.webp");
    EXPECT_EQ(picture()->pictureSize(), QSize());
    EXPECT_EQ(prompt(), "cat a");
    // 按钮7 moves past the unreadable picture as it does past any other, and the next picture is
    // shown normally.
    clickButton("按钮7");
    EXPECT_EQ(currentEntry("列表框3"), "cat b.png");
    EXPECT_EQ(picture()->pictureSize(), QSize(5, 5));
}

} // namespace
} // namespace dedidore::test

namespace dedidore::test {
namespace {

// An empty subclass that gives the viewer tests their own suite name and shares the reference
// fixture.
class ViewerOpeningTest : public ReferenceImagesTest {};

TEST_F(ViewerOpeningTest, DoubleClickOpensTheViewerOnlyWithAPromptAndChangesNothing) {
    const std::string png = encodedPicture("PNG", 16, 8);
    image(reference, u8"a.png", png);
    image(reference, u8"b.png", png);
    start();
    // After 按钮7 the row is b.png, which is why the prompt checked after the viewer closes is "b".
    clickButton("按钮7");
    const int row = list("列表框3")->currentRow();

    QWidget* seen = nullptr;
    QTimer::singleShot(0, [&] {
        seen = QApplication::activeModalWidget();
        ASSERT_NE(seen, nullptr);
        // The viewer is expected to cover the full reported screen size from the origin.
        EXPECT_EQ(seen->geometry(), QRect(0, 0, screenWidth(), screenHeight()));
        auto* box = seen->findChild<PictureBox*>(QStringLiteral("图片框1"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->picture(), png);
        QTest::keyClick(seen, Qt::Key_Escape);
    });
    QTest::mouseDClick(picture(), Qt::LeftButton);
    EXPECT_NE(seen, nullptr);
    EXPECT_TRUE(window->isVisible()) << "Esc closed the viewer, not the main window";
    EXPECT_EQ(list("列表框3")->currentRow(), row);
    EXPECT_EQ(picture()->picture(), png);
    EXPECT_EQ(prompt(), "b");

    // With the prompt box emptied the double-click does nothing.
    control<QPlainTextEdit>("编辑框2")->clear();
    bool opened = false;
    QTimer::singleShot(0, [&] {
        opened = QApplication::activeModalWidget() != nullptr;
        if (opened) {
            QApplication::activeModalWidget()->close();
        }
    });
    QTest::mouseDClick(picture(), Qt::LeftButton);
    // When no viewer opens, the double-click starts no modal loop. qWait then gives the zero-timer
    // a chance to run before opened is read.
    QTest::qWait(10);
    EXPECT_FALSE(opened);
}

} // namespace
} // namespace dedidore::test
