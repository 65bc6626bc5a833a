/*
 * The scripted Dialogs that a UI test hands to the windows. Each method first appends the question
 * to a public record vector, then takes the front of its answer deque, or gives a fixed default
 * when that deque is empty. A default either confirms what was asked (message boxes answer OK,
 * forms and questions come back as given) or cancels (choosers return an empty path or nullopt).
 * Tests queue answers before the action that asks, and read the records afterwards.
 */
#include "support/scripted_dialogs.h"

#include <algorithm>

namespace dedidore::test {

int ScriptedDialogs::messageBox(std::string_view text, MessageStyle style) {
    messages.push_back({std::string(text), style});
    // The callback runs after the box is recorded and before answers is read, so it can still
    // queue the answer for this very box.
    if (onMessage) {
        onMessage(messages.back());
    }
    if (answers.empty()) {
        return kAnswerOk;
    }
    const int next = answers.front();
    answers.pop_front();
    return next;
}

Text ScriptedDialogs::chooseFolder(std::string_view prompt) {
    folderPrompts.emplace_back(prompt);
    if (folders.empty()) {
        return {};
    }
    std::string next = std::move(folders.front());
    folders.pop_front();
    return next;
}

std::optional<TextArray> ScriptedDialogs::askTexts(std::string_view title,
                                                   const std::vector<TextField>& fields) {
    forms.push_back({std::string(title), fields});
    if (textAnswers.empty()) {
        // With no texts queued, the form comes back with each field's given value, in field order.
        TextArray given;
        for (const TextField& field : fields) {
            given.push_back(field.value);
        }
        return given;
    }
    auto next = std::move(textAnswers.front());
    textAnswers.pop_front();
    if (!next) {
        return std::nullopt;
    }
    return TextArray(next->begin(), next->end());
}

std::optional<UnknownTagsAnswer>
ScriptedDialogs::chooseUnknownTags(const UnknownTagsQuestion& question) {
    unknownTagsQuestions.push_back(question);
    if (unknownTagsAnswers.empty()) {
        UnknownTagsAnswer given;
        // An index outside databases leaves the answer's database default-built instead of reading
        // past the vector.
        if (question.database < question.databases.size()) {
            given.database = question.databases[question.database];
        }
        given.category = question.category;
        given.tags = question.tags;
        return given;
    }
    const UnknownTagsScript next = std::move(unknownTagsAnswers.front());
    unknownTagsAnswers.pop_front();
    return next(question);
}

std::optional<FavouriteAnswer> ScriptedDialogs::askFavourite(const FavouriteQuestion& question) {
    favouriteQuestions.push_back(question);
    if (favouriteAnswers.empty()) {
        return FavouriteAnswer{question.name, question.group};
    }
    auto next = std::move(favouriteAnswers.front());
    favouriteAnswers.pop_front();
    return next;
}

Text ScriptedDialogs::chooseFileToOpen(std::string_view title, std::string_view filter) {
    // Opening goes through chooseFileToSave's queue and record with an empty proposed name and no
    // type pointer, so the queued type is popped and dropped.
    return chooseFileToSave(title, filter, {}, nullptr);
}

Text ScriptedDialogs::chooseFileToSave(std::string_view title, std::string_view filter,
                                       std::string_view proposedName, std::size_t* chosenType) {
    fileQuestions.push_back({std::string(title), std::string(filter), std::string(proposedName)});
    if (files.empty()) {
        return {};
    }
    std::string next = std::move(files.front());
    files.pop_front();
    // chooseFileNext pushes to files and fileTypes together, so the two move in step; an empty
    // fileTypes gives type 0 and nothing is popped.
    const std::size_t type = fileTypes.empty() ? 0 : fileTypes.front();
    if (!fileTypes.empty()) {
        fileTypes.pop_front();
    }
    if (chosenType != nullptr) {
        *chosenType = type;
    }
    return next;
}

std::optional<ImportAnswer> ScriptedDialogs::previewImport(const ImportQuestion& question) {
    importQuestions.push_back(question);
    if (importAnswers.empty()) {
        // By default a merge question gets the database it points at, when the index lies within
        // databases; otherwise the answer is not a merge and carries the proposed new name.
        if (question.merge && question.database < question.databases.size()) {
            return ImportAnswer{true, question.databases[question.database]};
        }
        return ImportAnswer{false, question.newName};
    }
    const ImportScript script = std::move(importAnswers.front());
    importAnswers.pop_front();
    return script(question);
}

std::optional<std::size_t> ScriptedDialogs::chooseEntry(std::string_view title,
                                                        const TextArray& entries) {
    entryQuestions.push_back({std::string(title), entries});
    if (entryAnswers.empty()) {
        return std::nullopt;
    }
    const std::optional<std::string> next = std::move(entryAnswers.front());
    entryAnswers.pop_front();
    if (!next) {
        return std::nullopt;
    }
    // The text must match an entry exactly; with duplicates the first match's index is returned,
    // and a text that is absent cancels.
    const auto found = std::find(entries.begin(), entries.end(), *next);
    if (found == entries.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - entries.begin());
}

} // namespace dedidore::test
