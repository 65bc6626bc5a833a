// Every modal question of the program goes through this seam: the program
// shows real Qt dialogs, tests script the answers.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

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

    // The platform's file choosers; filter is Qt's ("JSON 文件 (*.json)").
    // The chosen file's full path (GBK), or the empty text when cancelled.
    virtual Text chooseFileToOpen(std::string_view title, std::string_view filter) = 0;
    virtual Text chooseFileToSave(std::string_view title, std::string_view filter,
                                  std::string_view proposedName) = 0;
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
                          std::string_view proposedName) override;
};

} // namespace dedidore
