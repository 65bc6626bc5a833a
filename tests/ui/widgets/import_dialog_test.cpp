// The real preview of an import, driven through its modal loop: what it
// shows, Enter importing under the proposed name, a name typed, a database
// chosen to merge into, Esc.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {
namespace {

using test::gbk;

QString q(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

// The second number of a skipped entry appears as the count in 跳过 2 条 and the third as the line in
// 第 17 行; database 0 is the one named after the file.
ImportQuestion question() {
    ImportQuestion asked;
    asked.fileName = gbk(u8"人物.csv");
    asked.format = gbk(u8"标签自动补全 CSV");
    asked.categories = 2;
    asked.tags = 3;
    asked.remarks = 1;
    asked.mended = 4;
    asked.skipped = {{gbk(u8"名字不能作为键"), 2, 17}};
    asked.warnings = {gbk(u8"第 3 行：重复的键“发型”")};
    asked.firstEntries = {gbk(u8"通用：long hair，长发"), gbk(u8"画师：someone")};
    asked.newName = gbk(u8"人物 (2)");
    asked.databases = {gbk(u8"人物.ini"), gbk(u8"其他.ini")};
    asked.database = 0;
    return asked;
}

// Runs steps on the preview once it is shown, and answers it.
std::optional<ImportAnswer> preview(const ImportQuestion& asked,
                                    const std::function<void(QDialog*)>& steps) {
    // Zero delay queues the steps so they run inside the modal loop previewImport opens.
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The object name tells the preview apart from any other modal dialog that might be up.
        if (dialog == nullptr || dialog->objectName() != QStringLiteral("importDialog")) {
            ADD_FAILURE() << "no preview is shown";
            if (dialog != nullptr) {
                dialog->close();
            }
            return;
        }
        steps(dialog);
    });
    QtDialogs dialogs;
    return dialogs.previewImport(asked);
}

TEST(ImportDialog, ShowsWhatTheFileBringsAndEnterImportsUnderTheProposedName) {
    const auto answer = preview(question(), [](QDialog* dialog) {
        // Joining the three labels lets each expected part be found without pinning which label
        // carries it.
        const QString shown = dialog->findChild<QLabel*>("importFormat")->text() +
                              dialog->findChild<QLabel*>("importCounts")->text() +
                              dialog->findChild<QLabel*>("importSkipped")->text();
        for (const QString& part :
             {q(u8"人物.csv"), q(u8"标签自动补全 CSV"), q(u8"2 个分类"), q(u8"3 个tag"),
              q(u8"1 条备注"), q(u8"4 个名称已修正"), q(u8"跳过 2 条：名字不能作为键"),
              q(u8"第 17 行"), q(u8"重复的键")}) {
            EXPECT_TRUE(shown.contains(part)) << part.toStdString();
        }
        EXPECT_EQ(dialog->findChild<QPlainTextEdit*>("importEntries")->toPlainText(),
                  q(u8"通用：long hair，长发\n画师：someone"));
        // A new database is the choice ticked when the preview opens.
        EXPECT_TRUE(dialog->findChild<QRadioButton*>("importAsNew")->isChecked());
        auto* name = dialog->findChild<QLineEdit*>("importName");
        EXPECT_EQ(dialog->focusWidget(), name) << "the name is typed over at once";
        // Return in the name field accepts the dialog with the proposed name untouched.
        QTest::keyClick(name, Qt::Key_Return);
    });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->merge);
    EXPECT_EQ(answer->name, gbk(u8"人物 (2)"));
}

TEST(ImportDialog, ANameTypedOrADatabasePickedIsTheAnswerAndEscCancels) {
    auto answer = preview(question(), [](QDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("importName");
        // Selecting all first makes the typed text replace the proposed name instead of adding to
        // it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("tags"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->merge);
    EXPECT_EQ(answer->name, "tags");

    answer = preview(question(), [](QDialog* dialog) {
        // Ticking merge switches the answer to the database list, whose current item starts at
        // asked.database.
        QTest::mouseClick(dialog->findChild<QRadioButton*>("importMerge"), Qt::LeftButton);
        auto* databases = dialog->findChild<QComboBox*>("importDatabases");
        EXPECT_EQ(databases->currentText(), q(u8"人物.ini")) << "the one of the file's name";
        databases->setFocus();
        // Down moves the list from index 0 to index 1; Return on the dialog then accepts with
        // 其他.ini current.
        QTest::keyClick(databases, Qt::Key_Down);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->merge);
    // When merging, the answer's name carries the chosen database's file name.
    EXPECT_EQ(answer->name, gbk(u8"其他.ini"));

    // Esc rejects, so previewImport returns no answer.
    answer = preview(question(), [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(answer);

    // Nothing to merge into: only a new database can be chosen.
    ImportQuestion alone = question();
    alone.databases.clear();
    // merge is asked for, but with no databases the dialog falls back to a new one.
    alone.merge = true;
    answer = preview(alone, [](QDialog* dialog) {
        EXPECT_FALSE(dialog->findChild<QRadioButton*>("importMerge")->isEnabled());
        EXPECT_TRUE(dialog->findChild<QRadioButton*>("importAsNew")->isChecked());
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->merge);
}

} // namespace
} // namespace dedidore
