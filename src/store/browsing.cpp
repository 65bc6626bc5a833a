/*
 * Drives the main window's browsing. Each procedure updates the Browser state from files read now
 * and returns a BrowsingChange. Procedures chain by calling the next step and merging its change
 * with |=. Picking a database reloads its categories, which reload the tags, which set the
 * selected tag, read its remark and list its reference images. The image list remembers the key it
 * was made for, so it can be made again when prompts are read or the picture kinds change, with
 * the shown picture kept selected.
 */
#include "store/browsing.h"

#include <algorithm>

#include "store/english_part.h"
#include "store/list_order.h"
#include "store/tag_database.h"
#include "text/file_search.h"
#include "text/files.h"

namespace dedidore {

namespace {

// The row of entry, hint first when it holds it; -1 when it is not there.
int rowOf(const BrowserLevel& level, std::string_view entry, int hint = -1) {
    // Checking the hint first lets a name that occurs more than once resolve to the remembered row
    // rather than to the first.
    if (hint >= 0 && level.entry(hint) == entry) {
        return hint;
    }
    const TextArray& entries = level.entries();
    const auto at = std::find(entries.begin(), entries.end(), entry);
    return at == entries.end() ? -1 : static_cast<int>(at - entries.begin());
}

} // namespace

// The larger LevelChange of each list wins because the enum runs None < Moved < Refilled: Moved
// followed by Refilled gives Refilled. Flags are ORed, and the remark is the later one unless the
// later change kept it.
BrowsingChange& BrowsingChange::operator|=(const BrowsingChange& later) {
    databases = std::max(databases, later.databases);
    categories = std::max(categories, later.categories);
    tags = std::max(tags, later.tags);
    images = std::max(images, later.images);
    selectedTag = selectedTag || later.selectedTag;
    if (later.remark != RemarkChange::Kept) {
        remark = later.remark;
        remarkText = later.remarkText;
    }
    imageShown = imageShown || later.imageShown;
    return *this;
}

Browsing::Browsing(Text runDirectory, PromptsLookup prompts)
    : runDirectory_(std::move(runDirectory)), prompts_(std::move(prompts)) {}

TextArray Browsing::categoriesOf(std::string_view db) const {
    return TagDatabase(runDirectory_, db).readCategories();
}

BrowsingChange Browsing::refreshDatabaseList() {
    TextArray names;
    FileSearch search;
    // A find-first, find-next loop over the run directory's ".ini" files that ends at the first
    // empty name; the search is closed after it.
    for (Text name = findFile(joinTexts(runDirectory_, kPathSeparator, "*.ini"),
                              SearchFilter::Files, search);
         !name.empty(); name = findFile({}, SearchFilter::Files, search)) {
        names.push_back(std::move(name));
    }
    closeSearch(search);
    browser_.databases.setEntries(std::move(names));
    // Selects nothing when no database was found.
    browser_.databases.select(0);
    BrowsingChange change;
    change.databases = LevelChange::Refilled;
    change |= loadCategories();
    return change;
}

BrowsingChange Browsing::loadCategories() {
    const TagDatabase database(runDirectory_, browser_.databases.current());
    browser_.categories.setEntries(database.readCategories());
    // setEntries has just reset the selection to -1, so selected() + 1 is always row 0, or nothing
    // in an empty list.
    browser_.categories.select(browser_.categories.selected() + 1);
    BrowsingChange change;
    change.categories = LevelChange::Refilled;
    change |= loadTags();
    return change;
}

BrowsingChange Browsing::loadTags() {
    const TagDatabase database(runDirectory_, browser_.databases.current());
    TextArray tags = database.readTags(browser_.categories.current());
    // The list is kept sorted; sorting once per load is what keeps a large
    // category quick to show.
    sortForList(tags);
    browser_.tags.setEntries(std::move(tags));
    // As with categories, this selects the first tag, or nothing in an empty category.
    browser_.tags.select(browser_.tags.selected() + 1);
    BrowsingChange change;
    change.tags = LevelChange::Refilled;
    // With no tag selected, current() is the empty text, and that becomes the selected tag.
    change |= setSelectedTag(browser_.tags.current());
    // The box shows the remark of the tag now selected, so an edit can never
    // store another tag's remark under it. Only shown: nothing is written.
    change.remark = RemarkChange::Shown;
    change.remarkText = database.readRemark(browser_.tags.current());
    change |= listImagesForTag();
    return change;
}

BrowsingChange Browsing::tagPicked() {
    BrowsingChange change = setSelectedTag(browser_.tags.current());
    const TagDatabase database(runDirectory_, browser_.databases.current());
    // Unlike loadTags, a pick sets the remark, so the box's change handling runs.
    change.remark = RemarkChange::Set;
    change.remarkText = database.readRemark(browser_.tags.current());
    change |= listImagesForTag();
    return change;
}

BrowsingChange Browsing::pickDatabase(int row) {
    browser_.databases.select(row);
    BrowsingChange change;
    // Moved merges with the Refilled of the deeper levels that loadCategories reports.
    change.databases = LevelChange::Moved;
    change |= loadCategories();
    return change;
}

BrowsingChange Browsing::pickCategory(int row) {
    browser_.categories.select(row);
    BrowsingChange change;
    change.categories = LevelChange::Moved;
    change |= loadTags();
    return change;
}

BrowsingChange Browsing::pickTag(int row) {
    browser_.tags.select(row);
    BrowsingChange change;
    change.tags = LevelChange::Moved;
    change |= tagPicked();
    return change;
}

BrowsingChange Browsing::pickImage(int row) {
    browser_.images.select(row);
    BrowsingChange change;
    change.images = LevelChange::Moved;
    change.imageShown = true;
    return change;
}

BrowsingChange Browsing::setSelectedTag(Text item) {
    BrowsingChange change;
    change.selectedTag = item != browser_.selectedTag;
    browser_.selectedTag = std::move(item);
    return change;
}

BrowsingChange Browsing::listImagesForTag() {
    // The images are keyed by the English part of the selected tag item.
    return listImages(englishPart(browser_.selectedTag));
}

BrowsingChange Browsing::listImagesForTagSet(std::string_view tagSet) {
    return listImages(Text(tagSet));
}

const EmbeddedPrompts* Browsing::promptsOf(const Text& folder) const {
    // With no lookup given, every folder counts as not indexed yet.
    return prompts_ ? prompts_(folder) : nullptr;
}

TextArray Browsing::referenceImages(std::string_view key) const {
    return listReferenceImages(runDirectory_, browser_.secondFolder, key,
                               promptsOf(referenceFolder(runDirectory_)),
                               promptsOf(browser_.secondFolder), browser_.listedPictures);
}

BrowsingChange Browsing::listImages(Text key) {
    browser_.images.setEntries(referenceImages(key));
    browser_.images.select(0);
    // Kept so relistImages can make this same list again later.
    listingKey_ = std::move(key);
    BrowsingChange change;
    change.images = LevelChange::Refilled;
    change.imageShown = true;
    return change;
}

BrowsingChange Browsing::nextImage() {
    const int row = browser_.images.selected();
    // At the last row, and in an empty list where count() - 1 is -1, stepping returns an empty
    // change.
    if (row >= browser_.images.count() - 1) {
        return {};
    }
    return pickImage(row + 1);
}

BrowsingChange Browsing::previousImage() {
    const int row = browser_.images.selected();
    // Also stops when nothing is selected (-1).
    if (row <= 0) {
        return {};
    }
    return pickImage(row - 1);
}

SelectedImage Browsing::selectedImage() const {
    const Text name = browser_.images.current();
    // With nothing selected the name is empty, so the path names no file.
    return {imagePath(runDirectory_, browser_.secondFolder, name), shownPrompt(name)};
}

BrowsingChange Browsing::picturePromptsRead(const Text& folder) {
    // Only the reference folder, and the second folder while it is in use, feed the listing;
    // prompts read for any other folder leave the list alone.
    const bool listedFrom =
        folder == referenceFolder(runDirectory_) ||
        (secondFolderInUse(browser_.secondFolder) && folder == browser_.secondFolder);
    if (!listedFrom) {
        return {};
    }
    // The same list again, now with what the pictures carry.
    return relistImages();
}

BrowsingChange Browsing::setListedPictures(ListedPictures kinds) {
    if (kinds == browser_.listedPictures) {
        return {};
    }
    browser_.listedPictures = kinds;
    return relistImages();
}

BrowsingChange Browsing::relistImages() {
    // No list made yet, so there is nothing to make again.
    if (!listingKey_) {
        return {};
    }
    const Text shown = browser_.images.current();
    const int shownRow = browser_.images.selected();
    TextArray names = referenceImages(*listingKey_);
    // An unchanged list keeps its selection and leaves the prompt box alone.
    if (names == browser_.images.entries()) {
        return {};
    }
    browser_.images.setEntries(std::move(names));
    int row = 0;
    const TextArray& entries = browser_.images.entries();
    // Takes the first row of the shown name at or after its old row, else the last before it.
    // Shown at row 3, with the name at rows 1 and 5, this gives 5; at rows 1 and 2 only, it gives
    // 2. A name no longer listed falls back to row 0.
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        if (entries[static_cast<std::size_t>(i)] == shown) {
            row = i;
            if (i >= shownRow) {
                break; // the first of that name at or after its old place
            }
        }
    }
    browser_.images.select(row);
    BrowsingChange change;
    change.images = LevelChange::Refilled;
    // The prompt box may hold the user's edit of the prompt: it is set again
    // only when another picture came to be selected.
    change.imageShown = browser_.images.current() != shown;
    return change;
}

PlaceShown Browsing::showPlace(std::string_view db, std::string_view category, int categoryRow,
                               std::string_view tag) {
    // The usual procedures, as if the user had picked each level.
    PlaceShown place;
    int database = rowOf(browser_.databases, db);
    if (database < 0) {
        // A database made since the list was last read: read it again.
        place.change |= refreshDatabaseList();
        database = rowOf(browser_.databases, db);
    }
    if (database < 0) {
        return place;
    }
    place.found = true;
    // Each level is picked by row so the chain runs exactly as for the user.
    place.change |= pickDatabase(database);

    // By name; a name that is gone (deleted, or renamed by an undo) leaves
    // the entry at its place selected.
    int categoryAt = category.empty() ? -1 : rowOf(browser_.categories, category, categoryRow);
    // An unfound name with a row given clamps that row to the list's end; in an empty list this
    // gives -1 and stops.
    if (categoryAt < 0 && categoryRow >= 0) {
        categoryAt = std::min(categoryRow, browser_.categories.count() - 1);
    }
    if (categoryAt < 0) {
        return place;
    }
    place.change |= pickCategory(categoryAt);

    // Without a tag name, pickCategory's own selection of the first tag stays.
    const int tagAt = tag.empty() ? -1 : rowOf(browser_.tags, tag);
    if (tagAt >= 0) {
        place.change |= pickTag(tagAt);
    }
    return place;
}

} // namespace dedidore
