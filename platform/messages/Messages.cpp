#include "platform/messages/Messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <unordered_map>

namespace platform {

namespace {

struct WindowTable {
    std::unordered_map<HWND, TWndProc> Procedures;
    // Handles are never reused, so a stale handle cannot reach a newer window.
    HWND LastHandle = 0;
};

WindowTable& Windows() {
    // Never destroyed: static objects (the application's window among them) release their
    // windows during exit, in no order this table could rely on.
    static auto* table = new WindowTable;
    return *table;
}

} // namespace

HWND AllocateHWnd(TWndMethod method) {
    WindowTable& table = Windows();
    const HWND window = ++table.LastHandle;
    table.Procedures.emplace(
        window, [method = std::move(method)](HWND, UINT message, WPARAM wParam, LPARAM lParam) {
            TMessage data{message, wParam, lParam, 0};
            method(data);
            return data.Result;
        });
    return window;
}

void DeallocateHWnd(HWND window) {
    Windows().Procedures.erase(window);
}

LRESULT DefWindowProcA(HWND, UINT message, WPARAM, LPARAM) {
    // A window that has no say agrees to the session ending; everything else it ignores.
    return message == WM_QUERYENDSESSION ? 1 : 0;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto found = Windows().Procedures.find(window);
    if (found == Windows().Procedures.end())
        return 0;
    // A copy, so the procedure may release its own window while it runs.
    const TWndProc procedure = found->second;
    return procedure(window, message, wParam, lParam);
}

bool PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    QCoreApplication* loop = QCoreApplication::instance();
    if (!loop || !Windows().Procedures.contains(window))
        return false;
    QMetaObject::invokeMethod(
        loop, [=] { SendMessageA(window, message, wParam, lParam); }, Qt::QueuedConnection);
    return true;
}

} // namespace platform
