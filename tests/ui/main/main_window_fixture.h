#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

#include "support/gbk_literal.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "ui/main/main_window.h"
#include "ui/widgets/list_box.h"

namespace dedidore::test {

// A MainWindow started in a temporary program folder, driven through its
// controls, which are found by their form names.
class MainWindowTest : public ::testing::Test {
protected:
    TempFolder dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;

    // Runs the start-up steps, shows the window and waits until it is exposed.
    void start();

    // Writes a GBK file into the program folder from UTF-8 text.
    void putText(std::u8string_view name, std::u8string_view content);
    // The bytes of a file of the program folder.
    std::string bytesOf(std::u8string_view name) const;
    std::string pathOf(std::u8string_view name) const;

    template <typename Control> Control* control(const char* formName) const {
        auto* found = window->findChild<Control*>(QString::fromUtf8(formName));
        EXPECT_NE(found, nullptr) << formName;
        return found;
    }
    ListBox* list(const char* formName) const { return control<ListBox>(formName); }
    QStringList entries(const char* formName) const;
    QString currentEntry(const char* formName) const;
    QString labelText(const char* formName) const { return control<QLabel>(formName)->text(); }

    void clickEntry(const char* listName, int row);
    void doubleClickEntry(const char* listName, int row);
    void clickButton(const char* formName);
    // Picks an entry of a drop-down list as a user does, with the keyboard.
    void pickEntry(const char* comboName, int index);
    void typeInto(QWidget* widget, const QString& text);
};

QString qs(std::u8string_view utf8);

} // namespace dedidore::test
