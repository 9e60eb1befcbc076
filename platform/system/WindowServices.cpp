/*
 * Window and cursor requests pass to the installed services, which are not owned here and must
 * outlive their use.
 */
#include "platform/system/WindowServices.h"

namespace platform {

namespace {

WindowServices* currentServices = nullptr;

} // namespace

void SetWindowServices(WindowServices* services) {
    currentServices = services;
}

bool ShowWindow(HWND window, int command) {
    return currentServices && currentServices->ShowWindow(window, command);
}

bool SetForegroundWindow(HWND window) {
    return currentServices && currentServices->SetForegroundWindow(window);
}

bool GetCursorPos(TPoint& point) {
    // Cleared first, so a service that fails without writing leaves no old position with the
    // caller.
    point = TPoint{};
    return currentServices && currentServices->GetCursorPos(point);
}

bool WindowPositionsKnown() {
    return currentServices && currentServices->WindowPositionsKnown();
}

} // namespace platform
