#include "platform/messages/Messages.h"

#include "platform/messages/WindowTable.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <optional>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

struct Window {
    // What GWL_WNDPROC reads and writes.
    WNDPROC Procedure = 0;
    // The procedure the window was made with, freed with it.
    WNDPROC OwnProcedure = 0;
};

struct WindowTable {
    std::unordered_map<HWND, Window> Windows;
    std::unordered_map<WNDPROC, TWndProc> Procedures;
    // Handles and procedures are never reused, so a stale one cannot reach a newer one.
    HWND LastHandle = 0;
    WNDPROC LastProcedure = 0;
};

WindowTable& Table() {
    // Never destroyed: static objects (the application's window among them) release their
    // windows during exit, in no order this table could rely on.
    static auto* table = new WindowTable;
    return *table;
}

WNDPROC AddProcedure(TWndProc procedure) {
    WindowTable& table = Table();
    const WNDPROC id = ++table.LastProcedure;
    table.Procedures.emplace(id, std::move(procedure));
    return id;
}

TWndProc MethodProcedure(TWndMethod method) {
    return [method = std::move(method)](HWND, UINT message, WPARAM wParam, LPARAM lParam) {
        TMessage data{message, wParam, lParam, 0};
        method(data);
        return data.Result;
    };
}

// The point of the posted message being delivered, on the main thread.
std::optional<TPoint> deliveredAt;

bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::optional<TPoint> at) {
    QCoreApplication* loop = QCoreApplication::instance();
    if (!loop || !IsWindow(window))
        return false;
    QMetaObject::invokeMethod(
        loop,
        [=] {
            // A message delivered inside this one's procedure has its own point, or none.
            const std::optional<TPoint> outer = std::exchange(deliveredAt, at);
            SendMessageA(window, message, wParam, lParam);
            deliveredAt = outer;
        },
        Qt::QueuedConnection);
    return true;
}

Window* FindWindow(HWND window) {
    const auto found = Table().Windows.find(window);
    return found == Table().Windows.end() ? nullptr : &found->second;
}

} // namespace

namespace windows {

HWND Create(TWndProc procedure) {
    const WNDPROC own = AddProcedure(std::move(procedure));
    const HWND window = ++Table().LastHandle;
    Table().Windows.emplace(window, Window{own, own});
    return window;
}

void Release(HWND window) {
    if (const Window* found = FindWindow(window)) {
        FreeObjectInstance(found->OwnProcedure);
        Table().Windows.erase(window);
    }
}

} // namespace windows

HWND AllocateHWnd(TWndMethod method) {
    return windows::Create(MethodProcedure(std::move(method)));
}

void DeallocateHWnd(HWND window) {
    windows::Release(window);
}

LRESULT DefWindowProcA(HWND, UINT message, WPARAM, LPARAM) {
    // A window that has no say agrees to the session ending; everything else it ignores.
    return message == WM_QUERYENDSESSION ? 1 : 0;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Window* found = FindWindow(window);
    return found ? CallWindowProcA(found->Procedure, window, message, wParam, lParam) : 0;
}

bool PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Post(window, message, wParam, lParam, std::nullopt);
}

bool PostMessageAt(HWND window, UINT message, WPARAM wParam, LPARAM lParam, TPoint at) {
    return Post(window, message, wParam, lParam, at);
}

bool GetMessagePos(TPoint& point) {
    if (!deliveredAt)
        return false;
    point = *deliveredAt;
    return true;
}

bool IsWindow(HWND window) {
    return FindWindow(window) != nullptr;
}

LONG GetWindowLongA(HWND window, int index) {
    const Window* found = FindWindow(window);
    return found && index == GWL_WNDPROC ? found->Procedure : 0;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
    Window* found = FindWindow(window);
    if (!found || index != GWL_WNDPROC)
        return 0;
    return std::exchange(found->Procedure, value);
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    const auto found = Table().Procedures.find(procedure);
    if (found == Table().Procedures.end())
        return 0;
    // A copy, so the procedure may free itself or release its own window while it runs.
    const TWndProc call = found->second;
    return call(window, message, wParam, lParam);
}

WNDPROC MakeObjectInstance(TWndMethod method) {
    return AddProcedure(MethodProcedure(std::move(method)));
}

void FreeObjectInstance(WNDPROC procedure) {
    Table().Procedures.erase(procedure);
}

} // namespace platform
