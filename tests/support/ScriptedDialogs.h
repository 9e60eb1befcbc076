#pragma once

#include "platform/windows/Dialogs.h"

#include <deque>
#include <vector>

// Takes the place of the desktop's choosers once installed: records what each chooser was
// opened with and answers with the next scripted choice; with none left, the user cancels.
class ScriptedDialogs : public platform::DialogService {
public:
    ScriptedDialogs() = default;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    std::optional<QString> OpenFile(const platform::OpenFileRequest& request) override {
        FileRequests.push_back(request);
        if (FileAnswers.empty() || FileAnswers.front().isEmpty()) {
            if (!FileAnswers.empty())
                FileAnswers.pop_front();
            return std::nullopt;
        }
        QString answer = FileAnswers.front();
        FileAnswers.pop_front();
        return answer;
    }
    std::optional<platform::TColor> ChooseColor(platform::TColor initial) override {
        ColorRequests.push_back(initial);
        if (ColorAnswers.empty())
            return std::nullopt;
        const std::optional<platform::TColor> answer = ColorAnswers.front();
        ColorAnswers.pop_front();
        return answer;
    }

    // An empty name, or nullopt for a colour, answers as a cancel.
    std::deque<QString> FileAnswers;
    std::deque<std::optional<platform::TColor>> ColorAnswers;
    std::vector<platform::OpenFileRequest> FileRequests;
    std::vector<platform::TColor> ColorRequests;
};
