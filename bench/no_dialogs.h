// The windows measured here ask nothing: every box answers OK.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ui/widgets/dialogs.h"

namespace dedidore::bench {

// Each override returns a fixed value without reading its arguments, so any window given this
// object gets the same replies on every call.
class NoDialogs : public Dialogs {
public:
    // Whatever the message style, the reply is kAnswerOk.
    int messageBox(std::string_view, MessageStyle) override { return kAnswerOk; }
    // An empty Text stands as the chosen folder; chooseFileToOpen and chooseFileToSave reply the
    // same way.
    Text chooseFolder(std::string_view) override { return {}; }
    std::optional<TextArray> askTexts(std::string_view, const std::vector<TextField>&) override {
        return std::nullopt;
    }
    std::optional<UnknownTagsAnswer> chooseUnknownTags(const UnknownTagsQuestion&) override {
        return std::nullopt;
    }
    std::optional<FavouriteAnswer> askFavourite(const FavouriteQuestion&) override {
        return std::nullopt;
    }
    Text chooseFileToOpen(std::string_view, std::string_view) override { return {}; }
    // The std::size_t pointer is never written through.
    Text chooseFileToSave(std::string_view, std::string_view, std::string_view,
                          std::size_t*) override {
        return {};
    }
    std::optional<ImportAnswer> previewImport(const ImportQuestion&) override {
        return std::nullopt;
    }
    // Like the other optional replies, no entry is chosen.
    std::optional<std::size_t> chooseEntry(std::string_view, const TextArray&) override {
        return std::nullopt;
    }
};

} // namespace dedidore::bench
