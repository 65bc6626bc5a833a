// The real preview of an import: what the file brings, what was passed over
// and why, its first entries, and where it goes (a new database or one to
// merge into).
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/widgets/dialogs.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

// Builds the one-line summary of what the file brings. The clause about altered names is added
// only when some were altered, so mended 0 leaves just the three counts.
QString countsText(const ImportQuestion& question) {
    QString text = QStringLiteral("%1 个分类，%2 个tag，%3 条备注")
                       .arg(question.categories)
                       .arg(question.tags)
                       .arg(question.remarks);
    if (question.mended > 0) {
        text += QStringLiteral("；%1 个名称已修正（“；”改为“、”等）").arg(question.mended);
    }
    return text;
}

// Makes one line per skipped group and then one line per warning, joined by newlines. With
// neither, the result is empty and the caller adds no label for it.
QString skippedText(const ImportQuestion& question) {
    QStringList lines;
    for (const SkippedEntries& skipped : question.skipped) {
        QString line =
            QStringLiteral("跳过 %1 条：%2").arg(skipped.count).arg(toQt(skipped.reason));
        // A firstLine of 0 means no starting line is known, so the note about where the skipped
        // run begins is left out.
        if (skipped.firstLine > 0) {
            line += QStringLiteral("（第 %1 行起）").arg(skipped.firstLine);
        }
        lines.push_back(line);
    }
    for (const Text& warning : question.warnings) {
        lines.push_back(QStringLiteral("注意：") + toQt(warning));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Builds the preview, runs it modally and maps the chosen target to an answer. It returns nullopt
// on cancel, or when merging is chosen without a valid database.
std::optional<ImportAnswer> QtDialogs::previewImport(const ImportQuestion& question) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("importDialog"));
    dialog.setWindowTitle(QStringLiteral("导入 ") + toQt(question.fileName));
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog);

    auto* format = new QLabel(
        QStringLiteral("文件：%1　　格式：%2").arg(toQt(question.fileName), toQt(question.format)),
        &dialog);
    format->setObjectName(QStringLiteral("importFormat"));
    layout->addWidget(format);
    auto* counts = new QLabel(countsText(question), &dialog);
    counts->setObjectName(QStringLiteral("importCounts"));
    layout->addWidget(counts);
    const QString skipped = skippedText(question);
    if (!skipped.isEmpty()) {
        auto* label = new QLabel(skipped, &dialog);
        label->setObjectName(QStringLiteral("importSkipped"));
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: #a05000;"));
        layout->addWidget(label);
    }

    layout->addWidget(new QLabel(QStringLiteral("开头的条目："), &dialog));
    auto* entries = new QPlainTextEdit(&dialog);
    entries->setObjectName(QStringLiteral("importEntries"));
    entries->setReadOnly(true);
    // Without wrapping, each entry stays on its own line, and NoFocus keeps keyboard focus off
    // this read-only view.
    entries->setLineWrapMode(QPlainTextEdit::NoWrap);
    entries->setFocusPolicy(Qt::NoFocus);
    QStringList lines;
    for (const Text& entry : question.firstEntries) {
        lines.push_back(toQt(entry));
    }
    entries->setPlainText(lines.join(QLatin1Char('\n')));
    entries->setMinimumSize(480, 180);
    layout->addWidget(entries);

    auto* target = new QGroupBox(QStringLiteral("导入到"), &dialog);
    auto* form = new QFormLayout(target);
    auto* asNew = new QRadioButton(QStringLiteral("新建数据库"), target);
    asNew->setObjectName(QStringLiteral("importAsNew"));
    auto* name = new QLineEdit(toQt(question.newName), target);
    name->setObjectName(QStringLiteral("importName"));
    form->addRow(asNew, name);
    auto* merge = new QRadioButton(QStringLiteral("合并到数据库"), target);
    merge->setObjectName(QStringLiteral("importMerge"));
    auto* databases = new QComboBox(target);
    databases->setObjectName(QStringLiteral("importDatabases"));
    for (const Text& db : question.databases) {
        databases->addItem(toQt(db));
    }
    // A proposed index outside the list leaves the combo box on its own current item, which is the
    // first item when there are any.
    if (question.database < question.databases.size()) {
        databases->setCurrentIndex(static_cast<int>(question.database));
    }
    form->addRow(merge, databases);
    // The group keeps the two radio buttons exclusive, so the dialog ends with one target or the
    // other.
    auto* choice = new QButtonGroup(target);
    choice->addButton(asNew);
    choice->addButton(merge);
    // With no database to merge into, the merge choice and its list are disabled. The dialog then
    // starts on a new database even if question.merge asked for merging.
    const bool canMerge = !question.databases.empty();
    merge->setEnabled(canMerge);
    databases->setEnabled(canMerge);
    (question.merge && canMerge ? merge : asNew)->setChecked(true);
    // Typing a name or picking a database chooses that way.
    QObject::connect(name, &QLineEdit::textEdited, asNew, [asNew] { asNew->setChecked(true); });
    // activated fires only on the user's choice and not on the setCurrentIndex call above, so only
    // a pick by the user switches the target to merging.
    QObject::connect(databases, &QComboBox::activated, merge, [merge] { merge->setChecked(true); });
    layout->addWidget(target);

    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* import = buttons->addButton(QStringLiteral("导入"), QDialogButtonBox::AcceptRole);
    import->setObjectName(QStringLiteral("importButton"));
    import->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // When creating anew, the proposed name is focused and selected so that typing replaces it.
    // Otherwise Enter goes straight to Import.
    if (asNew->isChecked()) {
        name->setFocus();
        name->selectAll();
    } else {
        import->setFocus();
    }

    // Cancel, Escape and closing the window all reject, which gives nullopt.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    if (merge->isChecked()) {
        const int index = databases->currentIndex();
        // A merge with no current item (index -1) cannot name a database, so it counts as no
        // answer.
        if (index < 0 || static_cast<std::size_t>(index) >= question.databases.size()) {
            return std::nullopt;
        }
        return ImportAnswer{true, question.databases[static_cast<std::size_t>(index)]};
    }
    // A name left as proposed hands back the proposed bytes.
    const QString typed = name->text();
    // Comparing against the converted proposal keeps bytes that would not survive fromQt(toQt(x)).
    // For example, newName with a byte that has no exact counterpart comes back unchanged if the
    // field is untouched.
    return ImportAnswer{false, typed == toQt(question.newName) ? question.newName : fromQt(typed)};
}

} // namespace dedidore
