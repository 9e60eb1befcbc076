#pragma once

#include "platform/messages/ShowCommands.h"

#include "platform/graphics/Graphics.h"
#include "platform/messages/Messages.h"

namespace platform {

// What the desktop does with the program's windows and the mouse.
class WindowServices {
public:
    virtual ~WindowServices() = default;
    // Answers whether the window was visible before.
    virtual bool ShowWindow(HWND window, int command) = 0;
    virtual bool SetForegroundWindow(HWND window) = 0;
    // The mouse position in screen coordinates; false where the desktop does not tell it, the
    // point then (0, 0).
    virtual bool GetCursorPos(TPoint& point) = 0;
    // Whether the desktop tells where the program's windows stand on the screen, so that a
    // window's position is the one the user sees.
    virtual bool WindowPositionsKnown() = 0;
};

// The calls below use the services installed (Services::Windows); without any, every call fails,
// the cursor reads as (0, 0) and no window position is known.

bool ShowWindow(HWND window, int command);
bool SetForegroundWindow(HWND window);
bool GetCursorPos(TPoint& point);
bool WindowPositionsKnown();

} // namespace platform
