#include "support/scripted_dialogs.h"

namespace dedidore::test {

int ScriptedDialogs::messageBox(std::string_view text, MessageStyle style) {
    messages.push_back({std::string(text), style});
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

} // namespace dedidore::test
