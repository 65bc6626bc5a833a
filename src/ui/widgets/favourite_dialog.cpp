// The real dialogs of askFavourite and the file choosers: the favourite's
// name in a line box and its group in an editable list of the groups in use.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "ui/widgets/dialogs.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

// What a box shows back as bytes: the given ones when it was left as given.
Text shownOrGiven(const QString& shown, const Text& given) {
    // The comparison is made on the shown text, so an untouched box returns the given bytes even
    // when fromQt of that text would give different bytes.
    return shown == toQt(given) ? given : fromQt(shown);
}

// Both file choosers share this step: Qt's own dialog, application-modal. It returns the first
// selected file with the platform's separators, or the empty text on cancel or when nothing is
// selected.
Text chosenFile(QFileDialog& dialog, std::size_t* chosenType = nullptr) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    if (chosenType != nullptr) {
        // chosenType is the chosen filter's position among the dialog's filters, or 0 when it is
        // not found. For "JSON (*.json);;文本 (*.txt)" with the second filter chosen, chosenType
        // becomes 1.
        const qsizetype index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
        *chosenType = index < 0 ? 0 : static_cast<std::size_t>(index);
    }
    return fromQt(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

} // namespace

std::optional<FavouriteAnswer> QtDialogs::askFavourite(const FavouriteQuestion& question) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("favouriteDialog"));
    dialog.setWindowTitle(toQt(question.title));
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* form = new QFormLayout(&dialog);
    auto* name = new QLineEdit(toQt(question.name), &dialog);
    name->setObjectName(QStringLiteral("favouriteName"));
    name->setMinimumWidth(360);
    form->addRow(QStringLiteral("名称"), name);
    // An editable combo box offers the groups in use and accepts any other typed text.
    auto* group = new QComboBox(&dialog);
    group->setObjectName(QStringLiteral("favouriteGroup"));
    group->setEditable(true);
    // A typed group is not added to the list; it is read back through currentText.
    group->setInsertPolicy(QComboBox::NoInsert);
    // The leading empty item lets "no group" be picked from the list, and the placeholder 不分组
    // shows for it.
    group->addItem(QString());
    for (const Text& existing : question.groups) {
        group->addItem(toQt(existing));
    }
    // The proposed group is set as edit text, so it shows even when it is not among the groups in
    // use.
    group->setEditText(toQt(question.group));
    group->lineEdit()->setPlaceholderText(QStringLiteral("不分组"));
    form->addRow(QStringLiteral("分组"), group);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // The focus starts in the group when groupFirst is set, otherwise in the name. Its text is
    // selected, so typing replaces the proposal.
    if (question.groupFirst) {
        group->setFocus();
        group->lineEdit()->selectAll();
    } else {
        name->setFocus();
        name->selectAll();
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Each of the two answers keeps the given bytes when its box still shows the given text.
    return FavouriteAnswer{shownOrGiven(name->text(), question.name),
                           shownOrGiven(group->currentText(), question.group)};
}

Text QtDialogs::chooseFileToOpen(std::string_view title, std::string_view filter) {
    QFileDialog dialog(nullptr, toQt(title), QDir::homePath(), toQt(filter));
    // Only an existing file can be chosen.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return chosenFile(dialog);
}

Text QtDialogs::chooseFileToSave(std::string_view title, std::string_view filter,
                                 std::string_view proposedName, std::size_t* chosenType) {
    // The proposed name starts out in the home folder.
    QFileDialog dialog(nullptr, toQt(title), QDir::home().filePath(toQt(proposedName)),
                       toQt(filter));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The chooser asks before an existing file is replaced.
    return chosenFile(dialog, chosenType);
}

} // namespace dedidore
