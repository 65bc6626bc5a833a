// The tag set's 把未收录的tag加入数据库…: the tags of the tag set that no
// database holds are offered, each with a Chinese name to keep or change,
// and the ones kept are appended to one category through the library's
// writer, as one step 撤销 takes back.
#include <algorithm>

#include "search/match.h"
#include "search/tag_catalog.h"
#include "search/tag_index.h"
#include "store/english_part.h"
#include "store/name_check.h"
#include "store/tag_set_syntax.h"
#include "ui/main/main_window.h"
#include "ui/widgets/busy_cursor.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/qt_text.h"

namespace dedidore {

void MainWindow::addUnknownTags() {
    const TextArray words = tagSetWords(tagSet());
    if (words.empty()) {
        dialogs_.messageBox(fromQt(QStringLiteral("tag集中没有tag。")), MessageStyle::Ok);
        return;
    }
    {
        // Read as the files are now: tags added since the last search count.
        const BusyCursor busy;
        index_ = std::make_shared<const TagIndex>(index_ ? index_->refreshed()
                                                         : TagIndex::build(runDirectory_));
    }
    UnknownTagsQuestion question;
    for (const Text& english : words) {
        if (!tagHeldByDatabase(english)) {
            question.tags.push_back({english, dictionaryChinese(english)});
        }
    }
    if (question.tags.empty()) {
        dialogs_.messageBox(fromQt(QStringLiteral("tag集中的tag都已收录。")), MessageStyle::Ok);
        return;
    }
    question.databases = browser_.databases.entries();
    bool anyCategory = false;
    for (const Text& db : question.databases) {
        TextArray categories;
        for (Text& category : browsing_.categoriesOf(db)) {
            // Tags under an empty key could never be read back.
            if (!category.empty()) {
                categories.push_back(std::move(category));
            }
        }
        anyCategory = anyCategory || !categories.empty();
        question.categories.push_back(std::move(categories));
    }
    if (question.databases.empty()) {
        dialogs_.messageBox(fromQt(QStringLiteral("还没有数据库，请先新建数据库，再加入tag。")),
                            MessageStyle::Ok);
        return;
    }
    if (!anyCategory) {
        dialogs_.messageBox(fromQt(QStringLiteral("数据库中还没有分类，请先添加分类，再加入tag。")),
                            MessageStyle::Ok);
        return;
    }
    question.database = static_cast<std::size_t>(std::max(browser_.databases.selected(), 0));
    question.category = currentCategory();

    const auto answer = dialogs_.chooseUnknownTags(question);
    if (!answer || answer->tags.empty()) {
        return;
    }
    Text joined;
    for (const UnknownTag& tag : answer->tags) {
        const Text item = joinTagParts({tag.english, tag.chinese, false});
        // A name that cannot be stored refuses the whole step, before any write.
        if (!reportEdit(checkName(item, NameKind::Tag), NameKind::Tag)) {
            return;
        }
        if (!joined.empty()) {
            joined += kListSeparator;
        }
        joined += item;
    }
    if (reportEdit(changeLibrary([&] {
                       return editor_.appendTags(answer->database, answer->category, joined);
                   }),
                   NameKind::Tag)) {
        showPlace(
            answer->database, answer->category, -1,
            joinTagParts({answer->tags.front().english, answer->tags.front().chinese, false}));
    }
}

bool MainWindow::tagHeldByDatabase(std::string_view english) const {
    if (!index_) {
        return false;
    }
    const Text wanted = folded(english);
    // Whole matches rank first: the search is widened only while they fill it.
    for (std::size_t limit = 64;; limit *= 4) {
        const SearchResults found = index_->search(english, limit);
        for (const SearchHit& hit : found.hits) {
            if (hit.byRemark || hit.place != MatchPlace::Whole) {
                return false;
            }
            if (folded(englishPart(hit.item)) == wanted) {
                return true;
            }
        }
        if (found.hits.size() < limit) {
            return false;
        }
    }
}

Text MainWindow::dictionaryChinese(std::string_view english) const {
    if (!catalog_) {
        return {};
    }
    auto found = catalog_->find(english);
    if (!found) {
        // As the tag set writes a name with brackets: "\(" for "(".
        Text plain(english);
        std::erase(plain, '\\');
        found = catalog_->find(plain);
    }
    return found ? Text(catalog_->entry(*found).chinese) : Text();
}

} // namespace dedidore
