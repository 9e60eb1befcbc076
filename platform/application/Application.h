#pragma once

#include "platform/graphics/Icon.h"
#include "platform/graphics/LiveIcon.h"
#include "platform/messages/Messages.h"

#include <QString>
#include <exception>
#include <functional>

namespace platform {

// The program-wide application object: its title, its icon, its own hidden window (which stands
// for the program's taskbar entry) and the error report that every failure nobody caught ends in.
class TApplication {
public:
    using ErrorReporter = std::function<void(const QString& title, const QString& message)>;

    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& title) { FTitle = title; }

    // The program's icon; a change becomes the icon of the program's windows at once.
    TIcon& Icon() { return FIcon; }
    HWND Handle() const { return FHandle; }

    // Handles every event waiting in the queue, then returns.
    void ProcessMessages();

    // Shows the error's text in a message box (or hands it to the reporter a test installed).
    void HandleException(const std::exception& error);
    void SetErrorReporter(ErrorReporter reporter) { FReporter = std::move(reporter); }

private:
    void ShowWindowIcon() const;

    QString FTitle;
    ErrorReporter FReporter;
    TIcon FIcon;
    // What the windows are given as the program's icon: one icon whatever the picture.
    LiveIcon FWindowIcon;
    HWND FHandle;
};

TApplication& Application();

} // namespace platform
