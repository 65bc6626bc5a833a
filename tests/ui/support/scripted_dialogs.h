#pragma once

#include <deque>
#include <functional>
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

    void answer(int answer) { answers.push_back(answer); }
    void chooseNext(std::string folder) { folders.push_back(std::move(folder)); }

    // Runs when a box is shown, before it is answered.
    std::function<void(const Message&)> onMessage;

    std::vector<Message> messages;
    std::vector<std::string> folderPrompts;
    std::deque<int> answers;
    std::deque<std::string> folders;
};

} // namespace dedidore::test
