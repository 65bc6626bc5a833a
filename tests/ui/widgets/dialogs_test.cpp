// The program's real Qt dialogs, driven through their modal loops.
#include "ui/widgets/dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace dedidore {
namespace {

using test::gbk;

// Wraps a UTF-8 literal in a QString; char8_t data has to be cast to char before QString::fromUtf8
// accepts it.
QString q(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

// Queues steps for the modal dialog that the blocking call after this one
// shows. A dialog of another kind is closed, so the test ends either way.
template <typename Dialog> void whenShown(std::function<void(Dialog*)> steps) {
    // A zero-delay single shot runs only when an event loop next spins, which is inside the modal
    // loop of the blocking call that follows, so the dialog is already the active modal widget
    // when the steps run.
    QTimer::singleShot(0, [steps = std::move(steps)] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<Dialog*>(modal);
        if (dialog == nullptr) {
            ADD_FAILURE() << "no such modal dialog is shown";
            // Closing whatever modal window is up ends its loop, so the blocking call returns and
            // the test fails rather than hangs.
            if (modal != nullptr) {
                modal->close();
            }
            return;
        }
        steps(dialog);
    });
}

// Matches on the visible caption exactly; gives null when no button carries that text or the match
// is not a QPushButton.
QPushButton* buttonCaptioned(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == caption) {
            return qobject_cast<QPushButton*>(button);
        }
    }
    return nullptr;
}

enum class Answer { ClickOk, ClickCancel, Enter, Esc, CloseButton };

// Each way of answering ends the modal loop of messageBox; which answer that loop returns is left
// to the box's own handling of the input.
void answer(QMessageBox* box, Answer how) {
    switch (how) {
    case Answer::ClickOk:
    case Answer::ClickCancel: {
        QPushButton* button =
            buttonCaptioned(box, how == Answer::ClickOk ? q(u8"确定") : q(u8"取消"));
        // Closing the box on a missing button still ends the modal loop, so the case fails instead
        // of hanging.
        if (button == nullptr) {
            ADD_FAILURE() << "no such button";
            box->close();
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    }
    case Answer::Enter:
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case Answer::Esc:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    case Answer::CloseButton:
        // What the caption bar's close button does: the window system asks
        // the window to close.
        box->windowHandle()->close();
        break;
    }
}

TEST(QtDialogs, MessageBoxShowsTheTextUnderItsCaptionAndAnswers) {
    struct Case {
        const char* what;
        MessageStyle style;
        Answer how;
        int expected;
    };
    // With OK and Cancel, Esc and the close button count as Cancel; with OK alone they still give
    // kAnswerOk, as the last two rows expect.
    const Case cases[] = {
        {"OK", MessageStyle::OkCancel, Answer::ClickOk, kAnswerOk},
        {"Enter presses OK", MessageStyle::OkCancel, Answer::Enter, kAnswerOk},
        {"Cancel", MessageStyle::OkCancel, Answer::ClickCancel, kAnswerCancel},
        {"Esc", MessageStyle::OkCancel, Answer::Esc, kAnswerCancel},
        {"close button", MessageStyle::OkCancel, Answer::CloseButton, kAnswerCancel},
        {"OK alone", MessageStyle::Ok, Answer::ClickOk, kAnswerOk},
        {"Esc with OK alone", MessageStyle::Ok, Answer::Esc, kAnswerOk},
        {"close button with OK alone", MessageStyle::Ok, Answer::CloseButton, kAnswerOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set only by the queued steps, so a false value means messageBox returned without the
        // steps ever seeing its box.
        bool shown = false;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            shown = true;
            EXPECT_EQ(box->windowTitle(), q(u8"信息："));
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            EXPECT_TRUE(box->iconPixmap().isNull());
            EXPECT_EQ(box->parentWidget(), nullptr);
            EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
            QStringList captions;
            for (const QAbstractButton* button : box->buttons()) {
                captions.append(button->text());
            }
            // Sorting makes the check independent of the button layout order; each expected list
            // is already in sorted order, 取消 before 确定.
            captions.sort();
            const QStringList expected = c.style == MessageStyle::Ok
                                             ? QStringList{q(u8"确定")}
                                             : QStringList{q(u8"取消"), q(u8"确定")};
            EXPECT_EQ(captions, expected);
            // CR LF is one line break; no stray CR is drawn.
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            EXPECT_NE(label, nullptr);
            if (label != nullptr) {
                EXPECT_EQ(label->text(), q(u8"第一行\n第二行 & 末尾"));
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            }
            answer(box, c.how);
        });
        // The text goes in as GBK bytes with CR LF and an ampersand; the label must show a single
        // LF and a literal ampersand, as plain text.
        EXPECT_EQ(QtDialogs().messageBox(gbk(u8"第一行\r\n第二行 & 末尾"), c.style), c.expected);
        EXPECT_TRUE(shown);
        // No modal widget left proves the box is gone before the next case queues its steps.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(QtDialogs, CancellingTheFolderChooserGivesTheEmptyText) {
    const std::function<void(QFileDialog*)> cancellations[] = {
        [](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); },
        [](QFileDialog* dialog) {
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* cancel =
                buttons == nullptr ? nullptr : buttons->button(QDialogButtonBox::Cancel);
            if (cancel == nullptr) {
                ADD_FAILURE() << "no cancel button";
                // Rejecting ends the chooser's modal loop so the test still finishes.
                dialog->reject();
                return;
            }
            QTest::mouseClick(cancel, Qt::LeftButton);
        },
    };
    for (const auto& cancel : cancellations) {
        bool shown = false;
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            shown = true;
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            cancel(dialog);
        });
        // Both ways of cancelling must make chooseFolder return the empty text.
        EXPECT_EQ(QtDialogs().chooseFolder(""), "");
        EXPECT_TRUE(shown);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

} // namespace
} // namespace dedidore
