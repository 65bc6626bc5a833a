// What the main window browses, as the bytes that were read: the databases,
// the categories of the current database, the tags of the current category
// and the reference pictures, each with the entry selected; the selected tag
// and the second reference folder. The window's procedures work on this
// state and the controls show it, so a key or a file name is never read back
// out of what a control displays.
#pragma once

#include <memory>

#include "store/image_listing.h"
#include "text/text.h"

namespace dedidore {

// One list: its entries in the order given, one of them selected or none.
class BrowserLevel {
public:
    // Replaces every entry; afterwards nothing is selected.
    void setEntries(TextArray entries);
    const TextArray& entries() const { return *entries_; }
    // The same entries, for a view that shows them without a copy.
    std::shared_ptr<const TextArray> sharedEntries() const { return entries_; }
    int count() const { return static_cast<int>(entries_->size()); }

    // The selected row, -1 for none.
    int selected() const { return selected_; }
    // Selects min(row, count - 1); nothing in an empty list or for row < 0.
    void select(int row);

    // The entry at row; the empty text for a row outside the list, -1 included.
    Text entry(int row) const;
    // The selected entry; the empty text when nothing is selected.
    Text current() const { return entry(selected_); }

private:
    std::shared_ptr<const TextArray> entries_ = std::make_shared<const TextArray>();
    int selected_ = -1;
};

struct Browser {
    BrowserLevel databases;  // the ".ini" files of the program folder
    BrowserLevel categories; // of the current database, in stored order
    BrowserLevel tags;       // of the current category, in list order
    BrowserLevel images;     // the reference pictures for a tag or the tag set
    Text selectedTag;        // the tag item last loaded or picked
    Text secondFolder;       // a folder path, the empty text, or "无" for none
    ListedPictures listedPictures = ListedPictures::Png; // the files the image list takes
};

} // namespace dedidore
