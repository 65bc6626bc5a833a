// The browsing procedures of the main window, on the Browser state: the chain
// refreshDatabaseList -> loadCategories -> loadTags -> listImagesForTag, a
// tag's pick, the image listings with their stepping, and finding a place
// again after an edit. Each procedure reads the files afresh and returns what
// it changed, so the window redraws exactly that and never decides what a
// rule did.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "store/browser.h"
#include "store/image_listing.h"
#include "text/text.h"

namespace dedidore {

// How a list changed: a refilled list has new entries and a new selection, a
// moved one only a new selection.
enum class LevelChange { None, Moved, Refilled };

// What the remark box is to do: keep what it shows, show the remark read
// (nothing else happens), or be set to it as a procedure sets it, which
// counts as a change of the box and runs its change handling.
enum class RemarkChange { Kept, Shown, Set };

struct BrowsingChange {
    LevelChange databases = LevelChange::None;
    LevelChange categories = LevelChange::None;
    LevelChange tags = LevelChange::None;
    LevelChange images = LevelChange::None;
    bool selectedTag = false; // Browser::selectedTag holds another text
    RemarkChange remark = RemarkChange::Kept;
    Text remarkText;         // the remark read, for Shown and Set
    bool imageShown = false; // the selected picture is to be read and shown afresh

    // This change followed by a later one of the same chain: the larger
    // change of each list, the later remark.
    BrowsingChange& operator|=(const BrowsingChange& later);
    bool operator==(const BrowsingChange&) const = default;
};

// The picture shown for the image list's selection.
struct SelectedImage {
    Text path;   // where its bytes are read from; names no file when nothing is selected
    Text prompt; // for the prompt box
};

// showPlace's answer: what it changed, and whether the database was there.
struct PlaceShown {
    BrowsingChange change;
    bool found = false;
};

// The embedded prompts of a folder's pictures as far as indexed; null for a
// folder not indexed yet. The window's picture index supplies them.
using PromptsLookup = std::function<const EmbeddedPrompts*(const Text& folder)>;

class Browsing {
public:
    explicit Browsing(Text runDirectory, PromptsLookup prompts = {});

    const Browser& state() const { return browser_; }

    // The chain; each runs the rest of it.
    BrowsingChange refreshDatabaseList();
    BrowsingChange loadCategories();
    BrowsingChange loadTags();
    BrowsingChange tagPicked();

    // A user's pick: the row is selected, then the chain runs from there.
    BrowsingChange pickDatabase(int row);
    BrowsingChange pickCategory(int row);
    BrowsingChange pickTag(int row);
    BrowsingChange pickImage(int row);

    // Reference images for the selected tag, or for the tag set's text.
    BrowsingChange listImagesForTag();
    BrowsingChange listImagesForTagSet(std::string_view tagSet);
    BrowsingChange nextImage();
    BrowsingChange previousImage();
    SelectedImage selectedImage() const;

    // A folder's embedded prompts were read: the list made from that folder
    // is made again with them, the picture shown kept selected.
    BrowsingChange picturePromptsRead(const Text& folder);

    // Selects the database, then the category (at categoryRow when it is
    // there, else the first of that name, else the entry at categoryRow),
    // then the tag, each through the procedures above, as far as each is
    // found; not found when the database is not there, even after the list
    // of databases is read again.
    PlaceShown showPlace(std::string_view db, std::string_view category, int categoryRow,
                         std::string_view tag);

    // The categories of any database of the list, as stored, read now: for a
    // menu that offers another database's categories.
    TextArray categoriesOf(std::string_view db) const;

    // The caption of the second-folder label; used from the next listing on.
    void setSecondFolder(Text folder) { browser_.secondFolder = std::move(folder); }

    // Which picture files the listings take. A list already made is made
    // again at once, for the same key, the picture shown kept selected while
    // it is still listed.
    BrowsingChange setListedPictures(ListedPictures kinds);

private:
    BrowsingChange setSelectedTag(Text item);
    BrowsingChange listImages(Text key);
    // The list again for the key it was made for, the picture shown kept selected.
    BrowsingChange relistImages();
    TextArray referenceImages(std::string_view key) const;
    const EmbeddedPrompts* promptsOf(const Text& folder) const;

    Text runDirectory_;
    PromptsLookup prompts_;
    Browser browser_;
    std::optional<Text> listingKey_; // the key the image list was made for
};

} // namespace dedidore
