// Every modal question of the program goes through this seam: the program
// shows real Qt dialogs, tests script the answers.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "exchange/tag_exchange.h"
#include "text/text.h"

namespace dedidore {

// One line box of askTexts: its caption and the text it starts with (GBK).
struct TextField {
    Text label;
    Text value;
};

// A tag of chooseUnknownTags: its English words as written in the tag set and
// its Chinese name (GBK), proposed in the question, as edited in the answer.
struct UnknownTag {
    Text english;
    Text chinese;
};

// The tags to add to a database and the places they can go: every database
// of the list with its categories, the chosen one preselected.
struct UnknownTagsQuestion {
    std::vector<UnknownTag> tags;
    TextArray databases;               // list names, "常用提示词.ini"
    std::vector<TextArray> categories; // of each database, in list order
    std::size_t database = 0;          // chosen at the start
    Text category;                     // chosen at the start when that database has it
};

struct UnknownTagsAnswer {
    Text database;
    Text category;
    std::vector<UnknownTag> tags; // the ones left checked, in the question's order
};

// A favourite to keep or to file anew: its name and group as proposed in the
// question (GBK), as confirmed in the answer; the groups already in use are
// offered, and any other can be typed. An empty group is no group.
struct FavouriteQuestion {
    Text title;
    Text name;
    Text group;
    TextArray groups;
    bool groupFirst = false; // the focus starts in the group, not the name
};

struct FavouriteAnswer {
    Text name;
    Text group;
};

// What an import of another tool's file would bring, for its preview, and
// where it can go: a new database (proposed under a free name) or one of the
// list to merge into. Texts are GBK.
struct ImportQuestion {
    Text fileName; // "danbooru.csv"
    Text format;   // the layout recognised, "标签自动补全 CSV"
    std::size_t categories = 0;
    std::size_t tags = 0;
    std::size_t remarks = 0;
    std::size_t mended = 0; // names changed to be storable
    std::vector<SkippedEntries> skipped;
    TextArray warnings;
    TextArray firstEntries;   // "分类：条目", the first few
    Text newName;             // a free database name, without ".ini"
    TextArray databases;      // to merge into, as listed
    std::size_t database = 0; // preselected among them
    bool merge = false;       // merging is chosen at the start
};

struct ImportAnswer {
    bool merge = false;
    // A new database's name without ".ini", or the database merged into as listed.
    Text name;
};

enum class MessageStyle { Ok = 0, OkCancel = 1 };

// Answers of messageBox.
inline constexpr int kAnswerOk = 0;
inline constexpr int kAnswerCancel = 1;

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A modal box captioned "信息：" without icon; a CR LF starts a new line.
    // 0 for OK; 1 for Cancel, Esc or the close button of a two-button box.
    virtual int messageBox(std::string_view text, MessageStyle style) = 0;

    // The platform's folder chooser, folders only; the chosen folder's full
    // path, or the empty text when cancelled.
    virtual Text chooseFolder(std::string_view prompt) = 0;

    // A modal form captioned title with one line box per field; the texts as
    // confirmed, one per field, or nullopt when cancelled. A field left as it
    // was given hands back the given bytes.
    virtual std::optional<TextArray> askTexts(std::string_view title,
                                              const std::vector<TextField>& fields) = 0;

    // A modal list of the tags with a check box each (all checked) and an
    // editable Chinese name, and the database and category to add them to;
    // nullopt when cancelled. A name left as it was given hands back the
    // given bytes.
    virtual std::optional<UnknownTagsAnswer>
    chooseUnknownTags(const UnknownTagsQuestion& question) = 0;

    // A modal form with the favourite's name and its group; nullopt when
    // cancelled. A name or group left as given hands back the given bytes.
    virtual std::optional<FavouriteAnswer> askFavourite(const FavouriteQuestion& question) = 0;

    // The platform's file choosers; filter is Qt's ("JSON 文件 (*.json)",
    // several types with ";;" between them). The chosen file's full path
    // (GBK), or the empty text when cancelled; chosenType, when given, is
    // set to the index of the file type chosen among filter's.
    virtual Text chooseFileToOpen(std::string_view title, std::string_view filter) = 0;
    virtual Text chooseFileToSave(std::string_view title, std::string_view filter,
                                  std::string_view proposedName,
                                  std::size_t* chosenType = nullptr) = 0;

    // The preview of an import: Enter imports. nullopt when cancelled.
    virtual std::optional<ImportAnswer> previewImport(const ImportQuestion& question) = 0;

    // A small modal list captioned title with a filter box above it, for a
    // choice among more entries than a menu shows well; the index of the
    // entry chosen, or nullopt when cancelled.
    virtual std::optional<std::size_t> chooseEntry(std::string_view title,
                                                   const TextArray& entries) = 0;
};

// The real dialogs.
class QtDialogs : public Dialogs {
public:
    int messageBox(std::string_view text, MessageStyle style) override;
    Text chooseFolder(std::string_view prompt) override;
    std::optional<TextArray> askTexts(std::string_view title,
                                      const std::vector<TextField>& fields) override;
    std::optional<UnknownTagsAnswer>
    chooseUnknownTags(const UnknownTagsQuestion& question) override;
    std::optional<FavouriteAnswer> askFavourite(const FavouriteQuestion& question) override;
    Text chooseFileToOpen(std::string_view title, std::string_view filter) override;
    Text chooseFileToSave(std::string_view title, std::string_view filter,
                          std::string_view proposedName, std::size_t* chosenType) override;
    std::optional<ImportAnswer> previewImport(const ImportQuestion& question) override;
    std::optional<std::size_t> chooseEntry(std::string_view title,
                                           const TextArray& entries) override;
};

} // namespace dedidore
