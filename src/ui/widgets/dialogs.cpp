/*
 * Builds three of QtDialogs' questions from real Qt dialogs: a message box, a folder chooser and a
 * form of line boxes. Each builds a local, application-modal dialog, runs it with exec and turns
 * the outcome into a plain answer: an int, a path, or the confirmed texts. Texts go to Qt through
 * toQt and come back through fromQt. A box left as it was given returns the given bytes, because a
 * round trip through Unicode may not reproduce them.
 */
#include "ui/widgets/dialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "ui/widgets/qt_text.h"

namespace dedidore {

int QtDialogs::messageBox(std::string_view text, MessageStyle style) {
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("信息："));
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    QString shown = toQt(text);
    // Each CR LF becomes a single line feed, so "a\r\nb" shows as two lines.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(shown);
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    if (style == MessageStyle::OkCancel) {
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        // In a two-button box, Esc and the close button count as Cancel. In a one-button box they
        // press OK.
        box.setEscapeButton(cancel);
    } else {
        box.setEscapeButton(ok);
    }
    box.setDefaultButton(ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // Any outcome but the OK button, including no button clicked, maps to kAnswerCancel.
    return box.clickedButton() == ok ? kAnswerOk : kAnswerCancel;
}

Text QtDialogs::chooseFolder(std::string_view prompt) {
    QFileDialog dialog(nullptr, toQt(prompt));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setDirectory(QDir::homePath());
    dialog.setWindowModality(Qt::ApplicationModal);
    // A cancel, or an accept with nothing selected, gives the empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    // The path uses the platform's separators, such as backslashes on Windows.
    return fromQt(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

std::optional<TextArray> QtDialogs::askTexts(std::string_view title,
                                             const std::vector<TextField>& fields) {
    QDialog dialog;
    dialog.setWindowTitle(toQt(title));
    dialog.setWindowModality(Qt::ApplicationModal);
    // The dialog owns the layout and every label, box and button added below, so all of them go
    // when the dialog leaves scope.
    auto* form = new QFormLayout(&dialog);
    std::vector<QLineEdit*> boxes;
    for (const TextField& field : fields) {
        auto* caption = new QLabel(toQt(field.label), &dialog);
        caption->setTextFormat(Qt::PlainText);
        auto* box = new QLineEdit(toQt(field.value), &dialog);
        box->setMinimumWidth(360);
        form->addRow(caption, box);
        // boxes follows the order of fields, so answer i belongs to field i.
        boxes.push_back(box);
    }
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (!boxes.empty()) {
        // Only the first box starts with its text selected, so typing there replaces the proposal.
        boxes.front()->selectAll();
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    TextArray texts;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // An untouched field hands back its own bytes, which the display
        // may not reproduce.
        const QString shown = boxes[i]->text();
        texts.push_back(shown == toQt(fields[i].value) ? fields[i].value : fromQt(shown));
    }
    return texts;
}

} // namespace dedidore
