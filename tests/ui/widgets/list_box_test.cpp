/*
 * Drives a ListBox item view through its fill and selection procedures, mouse clicks and key
 * presses, and counts which of its two signals each one fires. A fixture shows the box and waits
 * for it to be exposed so clicks land on laid-out rows. Spies on picked and entryDoubleClicked are
 * fresh for each test. Further tests check how GBK bytes are shown, how entry gives them back, and
 * how the box fills with many entries.
 */
#include "ui/widgets/list_box.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace dedidore {
namespace {

class ListBoxTest : public ::testing::Test {
protected:
    ListBox box;
    // Members are built in declaration order, so box exists before the spies connect to it.
    QSignalSpy picks{&box, &ListBox::picked};
    QSignalSpy doubleClicks{&box, &ListBox::entryDoubleClicked};

    void SetUp() override {
        box.resize(160, 200);
        box.show();
        // Clicks need a shown window; the assertion stops the test before any click if it never
        // appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }
    void click(int row) {
        // Item views take mouse input on their viewport, so the click goes there at the centre of
        // the row's rectangle.
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.entryRect(row).center());
    }
};

TEST_F(ListBoxTest, ProceduresSelectWithoutPicking) {
    box.setEntries(TextArray{"a", "b", "c"});
    EXPECT_EQ(box.count(), 3);
    // A fresh fill leaves no row current, which currentRow reports as -1.
    EXPECT_EQ(box.currentRow(), -1);
    box.selectRow(1);
    EXPECT_EQ(box.currentRow(), 1);
    // Asking for row 99 of three entries clamps to the last row, 2.
    box.selectRow(99);
    EXPECT_EQ(box.currentRow(), 2) << "beyond the last entry selects the last";
    box.setEntries(TextArray{"x"});
    EXPECT_EQ(box.currentRow(), -1) << "refilling leaves nothing selected";
    box.clear();
    // On an empty list selectRow has no row to clamp to and leaves -1.
    box.selectRow(0);
    EXPECT_EQ(box.currentRow(), -1);
    // selectRow and setEntries select without emitting picked.
    EXPECT_EQ(picks.count(), 0);
}

TEST_F(ListBoxTest, EntriesOutsideTheListAreEmpty) {
    box.setEntries(TextArray{"a", ""});
    EXPECT_EQ(box.entry(0), "a");
    EXPECT_EQ(box.entry(1), "");
    // Out-of-range rows give the same empty text as an entry that is empty.
    EXPECT_EQ(box.entry(2), "");
    EXPECT_EQ(box.entry(-1), "");
}

TEST_F(ListBoxTest, MouseAndKeyboardSelectionsArePicks) {
    box.setEntries(TextArray{"a", "b", "c"});
    click(1);
    EXPECT_EQ(box.currentRow(), 1);
    EXPECT_EQ(picks.count(), 1);
    click(1);
    // A second click on the current row leaves the selection as it was, so no pick is emitted.
    EXPECT_EQ(picks.count(), 1) << "clicking the selected entry changes nothing";
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.currentRow(), 2);
    EXPECT_EQ(picks.count(), 2);
}

TEST_F(ListBoxTest, DoubleClickNamesTheEntryAndEditsNothing) {
    box.setEntries(TextArray{"a", "b"});
    const QPoint at = box.entryRect(1).center();
    // A single click precedes the double click, as the mouse produces the two in sequence.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(doubleClicks.at(0).at(0).toInt(), 1);
    EXPECT_EQ(box.editTriggers(), QAbstractItemView::NoEditTriggers);
    // No editor widget sits on the row, so the double click opened nothing.
    EXPECT_EQ(box.indexWidget(box.model()->index(1, 0)), nullptr);
    EXPECT_EQ(box.entry(1), "b");
}

TEST_F(ListBoxTest, GbkEntriesAreShownWhateverTheyHold) {
    // 长发 in GBK, a file name with a line feed, a cut two-byte character.
    // 𠀀 is beyond GBK: four bytes of GB18030.
    box.setEntries(TextArray{"\xB3\xA4\xB7\xA2", "a\nb", "x\xB0", "", "\x95\x32\x82\x36"});
    ASSERT_EQ(box.count(), 5);
    EXPECT_EQ(box.entry(0), QString::fromUtf8(u8"长发"));
    EXPECT_EQ(box.entry(1), QStringLiteral("a\nb"));
    // The lone trailing lead byte is shown as U+FFFD.
    EXPECT_EQ(box.entry(2), QStringLiteral("x\uFFFD"));
    EXPECT_EQ(box.entry(3), QString());
    EXPECT_EQ(box.entry(4), QString::fromUtf8(u8"𠀀"));
    box.setEntries(TextArray{"\x95\x32\x82\x36", "b"});
    EXPECT_EQ(box.entry(0), QString::fromUtf8(u8"𠀀"));
    box.setEntries(TextArray{"x\xB0", "y", ""});
    EXPECT_EQ(box.entry(0), QStringLiteral("x\uFFFD"));
    EXPECT_EQ(box.entry(1), "y");
    EXPECT_EQ(box.count(), 3);
}

TEST_F(ListBoxTest, EntriesComeBackAsTheBytesTheyWereGiven) {
    // Bytes whose display has no exact way back: code page 936's euro sign,
    // 0xFF, a cut character, UTF-8 in a GBK list.
    const TextArray given{"a\x80", "\xFF", "x\xB0", "\xE9\x95\xBF", "\xB3\xA4"};
    box.setEntries(given);
    for (int row = 0; row < box.count(); ++row) {
        // entryText gives back the bytes given even where the displayed text cannot be turned back
        // into them.
        EXPECT_EQ(box.entryText(row), given[static_cast<std::size_t>(row)]) << row;
    }
    EXPECT_EQ(box.entry(0), QStringLiteral("a\u20AC"));
    EXPECT_EQ(box.entryText(-1), "");
    EXPECT_EQ(box.entryText(5), "");
}

TEST_F(ListBoxTest, OnlyTheLeftButtonDoubleClicks) {
    box.setEntries(TextArray{"a", "b"});
    const QPoint at = box.entryRect(1).center();
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseDClick(box.viewport(), button, {}, at);
    }
    EXPECT_EQ(doubleClicks.count(), 0);
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(doubleClicks.count(), 1);
}

// Only the count and the last entry are checked; the test asserts no timing.
TEST_F(ListBoxTest, AHundredThousandEntriesFillAtOnce) {
    TextArray many;
    for (int i = 0; i < 100000; ++i) {
        many.push_back(std::to_string(i));
    }
    box.setEntries(std::move(many));
    box.selectRow(0);
    EXPECT_EQ(box.count(), 100000);
    EXPECT_EQ(box.entry(99999), "99999");
}

} // namespace
} // namespace dedidore
