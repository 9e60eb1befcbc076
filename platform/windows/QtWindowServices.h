#pragma once

#include "platform/windows/WindowServices.h"

class QWidget;

namespace platform {

// The program's windows on a Qt desktop. The application's window stands for the program's
// taskbar entry: hiding it takes the program's windows off the taskbar (they become tool
// windows), showing it puts them back. Other windows are hidden utility windows with nothing to
// show.
class QtWindowServices : public WindowServices {
public:
    bool ShowWindow(HWND window, int command) override;
    // For the application's window: raises and activates the program's window in use, if any.
    bool SetForegroundWindow(HWND window) override;
    // Where the platform has no pointer position on the screen, false.
    bool GetCursorPos(TPoint& point) override;
    bool WindowPositionsKnown() override;

    // What a display server of the kind tells a program: whether it has the pointer's position
    // on the screen, and the positions of the program's windows as they stand.
    struct Tells {
        bool Cursor;
        bool WindowPositions;
    };
    // By the Qt platform's name, and whether its X server is XWayland.
    static Tells TellsOf(const QString& platformName, bool xwayland);

private:
    void ApplyTaskbarEntry(QWidget& window) const;

    bool FTaskbarEntry = true;
};

} // namespace platform
