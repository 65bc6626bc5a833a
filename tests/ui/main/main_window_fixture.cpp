/*
 * Implements the MainWindowTest helpers. start builds the window over the temporary folder with
 * the scripted dialogs, runs its created step and waits until the window is exposed. The file
 * helpers map UTF-8 names and contents to GBK paths and bytes inside that folder. The list, button
 * and combo helpers find controls by form name through window and drive them with QTest mouse and
 * key events rather than setting values directly. For that reason, start must run before any
 * helper that looks up a control.
 */
#include "main/main_window_fixture.h"

#include <QApplication>
#include <QTest>

#include "support/typing.h"

namespace dedidore::test {

// The explicit length means the UTF-8 view needs no terminating NUL.
QString qs(std::u8string_view utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()),
                             static_cast<qsizetype>(utf8.size()));
}

void MainWindowTest::start() {
    window = std::make_unique<MainWindow>(dir.path(), dialogs);
    window->mainWindowCreated();
    window->show();
    // A failed ASSERT returns only from start, so the calling SetUp or test carries on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void MainWindowTest::putText(std::u8string_view name, std::u8string_view content) {
    putFile(pathOf(name), gbk(content));
}

std::string MainWindowTest::bytesOf(std::u8string_view name) const {
    return fileBytes(pathOf(name));
}

std::string MainWindowTest::pathOf(std::u8string_view name) const {
    return dir.file(gbk(name));
}

QStringList MainWindowTest::entries(const char* formName) const {
    QStringList texts;
    const ListBox* widget = list(formName);
    // Collects each row's text in row order, so tests can compare the list exactly as it is shown.
    for (int row = 0; row < widget->count(); ++row) {
        texts.append(widget->entry(row));
    }
    return texts;
}

QString MainWindowTest::currentEntry(const char* formName) const {
    const ListBox* widget = list(formName);
    return widget->entry(widget->currentRow());
}

void MainWindowTest::clickEntry(const char* listName, int row) {
    ListBox* widget = list(listName);
    // Rejects a row past the end before entryRect is asked for it; as an ASSERT, it leaves only
    // this helper.
    ASSERT_LT(row, widget->count());
    // Scrolls first so that the row's rectangle lies inside the viewport and the click lands on
    // that row.
    widget->scrollTo(widget->model()->index(row, 0));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->entryRect(row).center());
}

void MainWindowTest::doubleClickEntry(const char* listName, int row) {
    ListBox* widget = list(listName);
    ASSERT_LT(row, widget->count());
    widget->scrollTo(widget->model()->index(row, 0));
    const QPoint at = widget->entryRect(row).center();
    // A user's double-click: press, release, then the double-click event.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, at);
}

void MainWindowTest::clickButton(const char* formName) {
    QTest::mouseClick(control<QPushButton>(formName), Qt::LeftButton);
}

void MainWindowTest::pickEntry(const char* comboName, int index) {
    auto* combo = control<QComboBox>(comboName);
    combo->setFocus();
    // Home starts the walk from the first entry whatever was selected before, so index is the
    // number of Down presses from entry 0.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i) {
        QTest::keyClick(combo, Qt::Key_Down);
    }
}

void MainWindowTest::typeInto(QWidget* widget, const QString& text) {
    widget->setFocus();
    typeText(widget, text);
}

} // namespace dedidore::test
