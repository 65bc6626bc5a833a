// The generation parameters of the pictures of some folders, kept in an
// SQLite database file so that a listing of 100 000 pictures can show their
// prompts without opening every file again. The file is a cache: deleting it
// loses nothing but the time to read the pictures again, so whatever goes
// wrong with it, the program goes on without it, saying nothing.
//
// Folders and names are GBK texts and are kept as their exact bytes. A folder
// is known by the text it was refreshed under, so callers name each folder
// the same way every time (no trailing separator is taken off: in GBK the
// byte "\" may end a character).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "pictures/generation_parameters.h"
#include "text/text.h"

namespace dedidore {

// One connection to the database. An object serves one thread at a time;
// threads that work at once each open their own. Nothing ever waits for the
// file: a refresh that finds another thread or program writing it does
// nothing and returns false.
class PictureIndex {
public:
    // Opens the database at databasePath (GBK), making it and any missing
    // folders above it. A file that is no database, is damaged, cannot be
    // written or was made by another version of the index is deleted and made
    // anew, once. nullptr when that fails too, or when another program holds
    // the file locked (its work is not thrown away under it).
    static std::unique_ptr<PictureIndex> open(std::string_view databasePath);
    ~PictureIndex();
    PictureIndex(const PictureIndex&) = delete;
    PictureIndex& operator=(const PictureIndex&) = delete;

    // One pass over the pictures the program can list from folder (PNG,
    // JPEG and WebP, whether the user lists all of them or not):
    // reads the parameters of new files and of files whose size or time
    // changed, and forgets files that are gone. stopRequested is asked
    // before each picture, by several threads at once: once it says to stop,
    // the pass ends, keeping what it wrote (work is committed in batches);
    // the rest waits for the next pass. A folder that is not there is left
    // as the index knows it: a drive that is unplugged for a while must not
    // cost a full reading when it comes back. True when the index changed.
    bool refreshFolder(std::string_view folder, const std::function<bool()>& stopRequested = {});

    // The positive prompts of the folder's pictures that carry one, by file
    // name, as the last refresh read them; empty for a folder never refreshed.
    // It reads the whole folder's rows: take it once after a refresh, not
    // once for each listing.
    std::unordered_map<Text, Text> prompts(std::string_view folder) const;
    // nullopt when the picture carries no parameters or is not indexed.
    std::optional<GenerationParameters> parameters(std::string_view folder,
                                                   std::string_view name) const;

private:
    struct Database;
    explicit PictureIndex(std::unique_ptr<Database> database);
    std::unique_ptr<Database> database_;
};

} // namespace dedidore
