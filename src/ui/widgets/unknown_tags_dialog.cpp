// The real dialog of chooseUnknownTags: the tags in a table, a check box and
// the English words in the first column, the editable Chinese name in the
// second; below it the database and category they go to.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/widgets/dialogs.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

namespace {

enum Column { kEnglishColumn = 0, kChineseColumn = 1 };

} // namespace

// Runs the dialog modally. It returns nullopt on cancel or without a valid database and category,
// and otherwise the checked tags with their target.
std::optional<UnknownTagsAnswer> QtDialogs::chooseUnknownTags(const UnknownTagsQuestion& question) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("unknownTagsDialog"));
    dialog.setWindowTitle(QStringLiteral("把未收录的tag加入数据库"));
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog);

    auto* caption = new QLabel(QStringLiteral("以下tag未收录于任何数据库，勾选要加入的tag，"
                                              "中文名称可以修改："),
                               &dialog);
    layout->addWidget(caption);

    // One row per tag in two columns. With no tags the table is empty, nothing can be checked and
    // OK stays disabled.
    auto* table = new QTableWidget(static_cast<int>(question.tags.size()), 2, &dialog);
    table->setObjectName(QStringLiteral("unknownTags"));
    table->setHorizontalHeaderLabels({QStringLiteral("英文"), QStringLiteral("中文")});
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing start editing a Chinese cell; English cells lack ItemIsEditable,
    // so they never enter editing.
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    for (std::size_t row = 0; row < question.tags.size(); ++row) {
        const UnknownTag& tag = question.tags[row];
        auto* english = new QTableWidgetItem(toQt(tag.english));
        english->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Every tag starts checked, so accepting at once adds them all.
        english->setCheckState(Qt::Checked);
        table->setItem(static_cast<int>(row), kEnglishColumn, english);
        auto* chinese = new QTableWidgetItem(toQt(tag.chinese));
        chinese->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        table->setItem(static_cast<int>(row), kChineseColumn, chinese);
    }
    table->setMinimumSize(420, 260);
    layout->addWidget(table);

    auto* form = new QFormLayout;
    auto* databases = new QComboBox(&dialog);
    databases->setObjectName(QStringLiteral("database"));
    for (const Text& name : question.databases) {
        databases->addItem(toQt(name));
    }
    auto* categories = new QComboBox(&dialog);
    categories->setObjectName(QStringLiteral("category"));
    form->addRow(QStringLiteral("数据库："), databases);
    form->addRow(QStringLiteral("分类："), categories);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // The categories shown are the chosen database's; they stay as GBK
    // bytes here, as a name the display cannot reproduce must go back as read.
    const auto categoriesOf = [&question](int database) -> const TextArray* {
        // question.categories is indexed in step with the database list. An index outside it, such
        // as -1 with no databases, gives null.
        return database >= 0 && static_cast<std::size_t>(database) < question.categories.size()
                   ? &question.categories[static_cast<std::size_t>(database)]
                   : nullptr;
    };
    const auto anyChecked = [table] {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, kEnglishColumn)->checkState() == Qt::Checked) {
                return true;
            }
        }
        return false;
    };
    // OK needs a category to go to and at least one checked tag.
    const auto enableOk = [ok, categories, anyChecked] {
        ok->setEnabled(categories->count() > 0 && anyChecked());
    };
    const auto fillCategories = [categories, categoriesOf, enableOk](int database) {
        categories->clear();
        if (const TextArray* names = categoriesOf(database)) {
            for (const Text& name : *names) {
                categories->addItem(toQt(name));
            }
        }
        enableOk();
    };
    // Connected before the proposed database is set, so selecting it fills its categories.
    QObject::connect(databases, &QComboBox::currentIndexChanged, &dialog, fillCategories);
    // Checking or unchecking a box emits itemChanged, as does editing a name, so OK follows the
    // check boxes.
    QObject::connect(table, &QTableWidget::itemChanged, &dialog, enableOk);

    if (question.database < question.databases.size()) {
        databases->setCurrentIndex(static_cast<int>(question.database));
    }
    // Called directly because setCurrentIndex emits nothing when the index is already current. For
    // example, database 0 was made current by the first addItem.
    fillCategories(databases->currentIndex());
    // Matches the proposed category by bytes against the GBK names, so a name that converts
    // imperfectly is still found. With no match, the first category stays selected.
    if (const TextArray* names = categoriesOf(databases->currentIndex())) {
        for (std::size_t i = 0; i < names->size(); ++i) {
            if ((*names)[i] == question.category) {
                categories->setCurrentIndex(static_cast<int>(i));
                break;
            }
        }
    }
    table->setFocus();

    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Checked again after exec because the lists may be empty; these guards protect the indexes
    // used below.
    const TextArray* names = categoriesOf(databases->currentIndex());
    const int category = categories->currentIndex();
    if (names == nullptr || category < 0 || static_cast<std::size_t>(category) >= names->size()) {
        return std::nullopt;
    }
    UnknownTagsAnswer answer;
    answer.database = question.databases[static_cast<std::size_t>(databases->currentIndex())];
    answer.category = (*names)[static_cast<std::size_t>(category)];
    // The table is not sorted, so table row i is still question.tags[i].
    for (std::size_t row = 0; row < question.tags.size(); ++row) {
        const int at = static_cast<int>(row);
        if (table->item(at, kEnglishColumn)->checkState() != Qt::Checked) {
            continue;
        }
        UnknownTag tag = question.tags[row];
        // An untouched name hands back its own bytes.
        const QString shown = table->item(at, kChineseColumn)->text();
        // Comparing with the conversion of the original, rather than always converting back, keeps
        // bytes that a round trip would alter.
        if (shown != toQt(tag.chinese)) {
            tag.chinese = fromQt(shown);
        }
        answer.tags.push_back(std::move(tag));
    }
    return answer;
}

} // namespace dedidore
