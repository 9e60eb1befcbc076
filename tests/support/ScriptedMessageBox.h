#pragma once

#include "platform/windows/MessageBox.h"

#include <functional>
#include <vector>

// Takes the place of the desktop's message boxes once installed: records every box and, while a
// box is "open", runs WhileShown (a test's stand-in for what the box's own event loop would
// dispatch), then answers OK.
class ScriptedMessageBox : public platform::MessageBoxService {
public:
    struct Call {
        platform::HWND Owner = 0;
        QString Text;
        QString Caption;
        platform::UINT Flags = 0;
        bool operator==(const Call&) const = default;
    };

    ScriptedMessageBox() = default;
    ScriptedMessageBox(const ScriptedMessageBox&) = delete;
    ScriptedMessageBox& operator=(const ScriptedMessageBox&) = delete;

    int MessageBox(platform::HWND owner, const QString& text, const QString& caption,
                   platform::UINT flags) override {
        Calls.push_back({owner, text, caption, flags});
        if (WhileShown) {
            // A box opened from WhileShown itself answers at once, so the script runs once.
            auto script = std::move(WhileShown);
            WhileShown = nullptr;
            script();
        }
        return platform::IDOK;
    }

    std::function<void()> WhileShown;
    std::vector<Call> Calls;
};
