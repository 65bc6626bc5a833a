// Pictures that carry their generation parameters: listed for a tag their
// embedded prompt holds once the index has read them, shown as the picture's
// tooltip and reached through its menu.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QTest>

#include "main/main_window_fixture.h"
#include "ui/picture/picture_box.h"

namespace dedidore::test {
namespace {

// A PNG as a web UI writes it: the parameters in a text chunk.
std::string pngWithParameters(const QString& parameters) {
    // The tests only read the embedded text, so any small solid image will do.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // With empty parameters, no text chunk is written, which gives a picture that carries none.
    if (!parameters.isEmpty()) {
        image.setText(QStringLiteral("parameters"), parameters);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The size is cast so that the std::string takes the exact byte count, embedded NULs included.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The text has three lines: the prompt, a Negative prompt line and a comma-separated settings
// line. The tests expect the tooltip to break that last line at each comma, and the copy entries
// to return the first line and the text after "Negative prompt: ".
const QString kParameters = QStringLiteral("1girl, long hair, smile\n"
                                           "Negative prompt: lowres, bad hands\n"
                                           "Steps: 20, Sampler: Euler a, Seed: 1234567");

class PictureParametersTest : public MainWindowTest {
protected:
    // The files are written before start, so the window's first listing already sees them.
    void SetUp() override {
        writeFolder();
        start();
    }

    void writeFolder() {
        makeFolder(pathOf(u8"参考图"));
        // No tag of the list appears in the counter-style name, so this picture can only be listed
        // through its embedded prompt. The plain picture holds "long hair" in its name but has no
        // parameters.
        putFile(pathOf(u8"参考图") + "/" + "00012-1234567.png", pngWithParameters(kParameters));
        putFile(pathOf(u8"参考图") + "/" + "long hair plain.png", pngWithParameters({}));
        // The single category c lists four tags. "hair" lets tests check whole-tag matching, and
        // "cat" is a tag that neither name nor prompt holds.
        putText(u8"库.ini", u8"[其他]\r\n所有分类=c；\r\n[tag集]\r\n"
                            u8"c=long hair，长发；cat，猫；hair，头发；Smile，微笑；\r\n");
    }

    QMenu* openPictureMenu() {
        auto* box = control<PictureBox>("图片框1");
        const QPoint at = box->rect().center();
        // A mouse-kind context-menu event at the box centre, carrying its global position, asks
        // the box for its menu as a right-click would.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
        QApplication::sendEvent(box, &request);
        // The menu is read back as the active popup. Callers assert that it is not null, because
        // null means no menu opened.
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // The image list once the index has delivered the folder's prompts.
    QStringList listedForTag(std::u8string_view item) {
        // The tag's row is found through its display text. The wait then polls for up to 10 s
        // until the counter-named picture appears, which shows that the index has read the
        // prompts.
        clickEntry("列表框2", static_cast<int>(entries("列表框2").indexOf(qs(item))));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return entries("列表框3").contains("00012-1234567.png"); }, 10000))
            << "the index delivers the folder's prompts";
        return entries("列表框3");
    }
};

TEST_F(PictureParametersTest, APictureNamedByCounterIsListedForTheTagItsPromptHolds) {
    const QStringList listed = listedForTag(u8"long hair，长发");
    EXPECT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed.contains("00012-1234567.png")) << listed.join('|').toStdString();
    EXPECT_TRUE(listed.contains("long hair plain.png")) << "name matches stay";

    clickEntry("列表框3", static_cast<int>(listed.indexOf("00012-1234567.png")));
    // The prompt box shows the file name without its extension, not the embedded prompt.
    EXPECT_EQ(control<QPlainTextEdit>("编辑框2")->toPlainText(), "00012-1234567")
        << "the prompt box keeps the file name's prompt";
    // The tooltip keeps the first two lines and breaks the settings line at each comma-space.
    EXPECT_EQ(control<PictureBox>("图片框1")->toolTip(),
              QStringLiteral("1girl, long hair, smile\nNegative prompt: lowres, bad hands\n"
                             "Steps: 20\nSampler: Euler a\nSeed: 1234567"));
}

TEST_F(PictureParametersTest, TheEmbeddedPromptMatchesByWholeTags) {
    // This first call only waits for the index. After it, lists can be read at once because the
    // prompts are already known.
    listedForTag(u8"long hair，长发");
    const auto listedFor = [&](std::u8string_view item) {
        clickEntry("列表框2", static_cast<int>(entries("列表框2").indexOf(qs(item))));
        return entries("列表框3");
    };
    EXPECT_EQ(listedFor(u8"hair，头发"), QStringList{"long hair plain.png"})
        << "the prompt's \"long hair\" is no \"hair\"; the name still matches";
    EXPECT_EQ(listedFor(u8"Smile，微笑"), QStringList{"00012-1234567.png"}) << "letter case aside";

    // The tag set lists a picture whose prompt holds every one of its tags.
    auto* tagSetBox = control<QPlainTextEdit>("编辑框1");
    const auto listedForTagSet = [&](const QString& text) {
        tagSetBox->setPlainText(text);
        QTest::mouseClick(tagSetBox->viewport(), Qt::LeftButton);
        return entries("列表框3");
    };
    // The weight syntax "(1girl:1.2)" still matches the tag 1girl. Adding cat, which the prompt
    // lacks, empties the list, because every tag must be present.
    EXPECT_EQ(listedForTagSet(QStringLiteral("smile,(1girl:1.2),")),
              QStringList{"00012-1234567.png"});
    EXPECT_EQ(listedForTagSet(QStringLiteral("smile,1girl,cat,")), QStringList());
}

TEST_F(PictureParametersTest, TheMenuCopiesAndUsesTheEmbeddedTexts) {
    const QStringList listed = listedForTag(u8"long hair，长发");
    clickEntry("列表框3", static_cast<int>(listed.indexOf("00012-1234567.png")));

    struct Step {
        QString entry;
        QString clipboard;
    };
    // Each entry is triggered by its visible text, and the clipboard is checked after the menu
    // closes. An entry missing from the menu leaves the earlier clipboard text in place, so the
    // check fails.
    const Step copies[] = {
        {QStringLiteral("复制生成参数"), kParameters},
        {QStringLiteral("复制图中提示词"), QStringLiteral("1girl, long hair, smile")},
        {QStringLiteral("复制反向提示词"), QStringLiteral("lowres, bad hands")},
    };
    for (const Step& step : copies) {
        QMenu* menu = openPictureMenu();
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() == step.entry) {
                action->trigger();
            }
        }
        menu->close();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), step.clipboard) << step.entry.toStdString();
    }

    auto* tagSet = control<QPlainTextEdit>("编辑框1");
    tagSet->setPlainText("solo,"); // one comma between, one at the end
    QMenu* menu = openPictureMenu();
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("添加图中提示词到tag集")) {
            action->trigger();
        }
    }
    menu->close();
    // The prompt is appended directly after the existing "solo," and gets one trailing comma of
    // its own.
    EXPECT_EQ(tagSet->toPlainText(), "solo,1girl, long hair, smile,");

    // The scripted dialog is set to cancel before the replace entry asks. The confirmation text is
    // therefore recorded, and the tag set must stay as it was.
    dialogs.answer(kAnswerCancel);
    menu = openPictureMenu();
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("用图中提示词替换tag集")) {
            action->trigger();
        }
    }
    menu->close();
    EXPECT_EQ(dialogs.messages.back().text, gbk(u8"是否替换原有tag集？"));
    EXPECT_EQ(tagSet->toPlainText(), "solo,1girl, long hair, smile,") << "cancelled";
}

TEST_F(PictureParametersTest, APictureWithoutParametersHasNoTooltipAndNoEntries) {
    const QStringList listed = listedForTag(u8"long hair，长发");
    clickEntry("列表框3", static_cast<int>(listed.indexOf("long hair plain.png")));
    EXPECT_EQ(control<PictureBox>("图片框1")->toolTip(), QString());
    QMenu* menu = openPictureMenu();
    ASSERT_NE(menu, nullptr);
    // With no parameters to copy or use, every other entry must be a separator or disabled.
    for (QAction* action : menu->actions()) {
        // The choice of the kinds of picture listed is no entry of the parameters.
        if (action->text() == QStringLiteral("也列出JPEG和WebP图片")) {
            continue;
        }
        EXPECT_TRUE(action->isSeparator() || !action->isEnabled()) << action->text().toStdString();
    }
    menu->close();

    // A tag neither name nor prompt holds lists nothing.
    clickEntry("列表框2", static_cast<int>(entries("列表框2").indexOf(qs(u8"cat，猫"))));
    EXPECT_EQ(entries("列表框3"), QStringList());
}

// The start is left to each test.
class PictureIndexStartTest : public PictureParametersTest {
protected:
    // Only the folder is written and start is not called, so each test builds and shows the window
    // itself.
    void SetUp() override { writeFolder(); }
};

TEST_F(PictureIndexStartTest, TheIndexStartsOnlyOnceTheWindowHasBeenPainted) {
    window = std::make_unique<MainWindow>(dir.path(), dialogs);
    window->mainWindowCreated();
    // This is checked straight after the created step, before any event has been processed.
    EXPECT_FALSE(window->pictureIndexingRuns()) << "not started with the start-up's listing";
    for (int i = 0; i < 3; ++i) {
        // Three rounds of event processing let queued start-up work run. Indexing must still not
        // have begun while the window is hidden.
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(window->pictureIndexingRuns()) << "nor for a window not shown";

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Once the window is exposed, listedForTag's wait can succeed only if indexing started after
    // painting.
    const QStringList listed = listedForTag(u8"long hair，长发");
    EXPECT_TRUE(listed.contains("00012-1234567.png")) << "listed by its prompt once painted";
}

} // namespace
} // namespace dedidore::test
