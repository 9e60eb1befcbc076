#pragma once

#include "platform/system/ShowCommands.h"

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
    // The mouse position in screen coordinates.
    virtual bool GetCursorPos(TPoint& point) = 0;
};

// The services the free functions below use; the program's entry point or a test chooses them.
// Without any, every call fails and the cursor reads as (0, 0).
void SetWindowServices(WindowServices* services);

bool ShowWindow(HWND window, int command);
bool SetForegroundWindow(HWND window);
bool GetCursorPos(TPoint& point);

} // namespace platform
