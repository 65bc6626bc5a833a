#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/widgets/dialogs.h"

namespace dedidore::test {

// Dialogs whose answers a test sets beforehand; every question is recorded.
// With no answer queued, a message box answers OK and the chooser cancels.
class ScriptedDialogs : public Dialogs {
public:
    struct Message {
        std::string text; // GBK
        MessageStyle style;
    };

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

    void answer(int answer) { answers.push_back(answer); }
    void chooseNext(std::string folder) { folders.push_back(std::move(folder)); }
    // The texts the next form is confirmed with (GBK); nullopt cancels it.
    // With none queued, a form is confirmed as it was given.
    void typeNext(std::optional<std::vector<std::string>> texts) {
        textAnswers.push_back(std::move(texts));
    }

    // Runs when a box is shown, before it is answered.
    std::function<void(const Message&)> onMessage;

    std::vector<Message> messages;
    std::vector<std::string> folderPrompts;
    std::deque<int> answers;
    std::deque<std::string> folders;

    struct Form {
        std::string title;
        std::vector<TextField> fields;
    };
    std::vector<Form> forms;
    std::deque<std::optional<std::vector<std::string>>> textAnswers;

    // The answers to chooseUnknownTags, each made from the question; nullopt
    // cancels. With none queued, the question is confirmed as it was given.
    using UnknownTagsScript =
        std::function<std::optional<UnknownTagsAnswer>(const UnknownTagsQuestion&)>;
    void chooseTagsNext(UnknownTagsScript script) {
        unknownTagsAnswers.push_back(std::move(script));
    }
    std::vector<UnknownTagsQuestion> unknownTagsQuestions;
    std::deque<UnknownTagsScript> unknownTagsAnswers;

    // The answers to askFavourite; nullopt cancels. With none queued, the
    // question is confirmed as it was given.
    void keepFavouriteNext(std::optional<FavouriteAnswer> answer) {
        favouriteAnswers.push_back(std::move(answer));
    }
    std::vector<FavouriteQuestion> favouriteQuestions;
    std::deque<std::optional<FavouriteAnswer>> favouriteAnswers;

    // The files the next choosers hand back (GBK paths); with none queued a
    // chooser is cancelled. Both kinds take from the same queue.
    // type: the index of the file type chosen in a save chooser's filter.
    void chooseFileNext(std::string path, std::size_t type = 0) {
        files.push_back(std::move(path));
        fileTypes.push_back(type);
    }
    struct FileQuestion {
        std::string title;
        std::string filter;
        std::string proposedName; // empty for an open
    };
    std::vector<FileQuestion> fileQuestions;
    std::deque<std::string> files;
    std::deque<std::size_t> fileTypes;

    // The answers to previewImport, each made from the question; nullopt
    // cancels. With none queued, the question is confirmed as it was given.
    using ImportScript = std::function<std::optional<ImportAnswer>(const ImportQuestion&)>;
    void previewImportNext(ImportScript script) { importAnswers.push_back(std::move(script)); }
    std::vector<ImportQuestion> importQuestions;
    std::deque<ImportScript> importAnswers;

    // The entries the next choosers pick, by their text (GBK); nullopt, a
    // text not among the entries, or none queued cancels.
    void chooseEntryNext(std::optional<std::string> entry) {
        entryAnswers.push_back(std::move(entry));
    }
    struct EntryQuestion {
        std::string title;
        TextArray entries;
    };
    std::vector<EntryQuestion> entryQuestions;
    std::deque<std::optional<std::string>> entryAnswers;
};

} // namespace dedidore::test
