/*
 * Each call looks up the installed services object anew and forwards to it, so nothing is cached
 * between calls.
 */
#include "platform/windows/WindowServices.h"

#include "platform/services/Services.h"

namespace platform {

bool ShowWindow(HWND window, int command) {
    WindowServices* services = CurrentServices().Windows;
    return services && services->ShowWindow(window, command);
}

bool SetForegroundWindow(HWND window) {
    WindowServices* services = CurrentServices().Windows;
    return services && services->SetForegroundWindow(window);
}

bool GetCursorPos(TPoint& point) {
    // Cleared before the lookup, so a caller that ignores the answer reads the origin, not what
    // point held before.
    point = TPoint{};
    WindowServices* services = CurrentServices().Windows;
    return services && services->GetCursorPos(point);
}

bool WindowPositionsKnown() {
    WindowServices* services = CurrentServices().Windows;
    return services && services->WindowPositionsKnown();
}

} // namespace platform
