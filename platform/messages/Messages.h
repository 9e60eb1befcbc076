#pragma once

#include "platform/graphics/Graphics.h"

#include <cstdint>
#include <functional>

namespace platform {

// A window is a handle and a procedure that answers the messages sent or posted to it. All of
// it lives on the main thread; 0 is never a window.
using HWND = std::uint32_t;
using UINT = std::uint32_t;
using WPARAM = std::uint32_t;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;
using LONG = std::int32_t;
// A window procedure as the window keeps it: a number that names a callable, never a pointer,
// so a procedure that is freed while a window still names it is ignored instead of called.
using WNDPROC = LONG;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// A component's message method: it reads the message and leaves its answer in Result.
using TWndMethod = std::function<void(TMessage&)>;
using TWndProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_DROPFILES = 0x0233;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// The index of GetWindowLongA/SetWindowLongA that reads or replaces a window's procedure.
inline constexpr int GWL_WNDPROC = -4;

enum class TMouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

// A hidden window whose messages go to method; it lives until DeallocateHWnd.
HWND AllocateHWnd(TWndMethod method);
void DeallocateHWnd(HWND window);

// What a window does with a message it does not handle itself.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the window's procedure now and returns its answer; 0 when there is no such window.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Queues the message on the event loop and returns at once. False when there is no such window
// or no event loop; a message whose window is gone by delivery time is dropped.
bool PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// As PostMessageA, for a message that happened at a point of the screen (a click where the
// pointer was): GetMessagePos tells that point while the message is delivered.
bool PostMessageAt(HWND window, UINT message, WPARAM wParam, LPARAM lParam, TPoint at);
// The screen point of the posted message being delivered now, when its sender gave one.
bool GetMessagePos(TPoint& point);

bool IsWindow(HWND window);

// The window's procedure for GWL_WNDPROC; 0 for another index or no such window.
LONG GetWindowLongA(HWND window, int index);
// Replaces the window's procedure and returns the one it had; 0 and no change for another index
// or no such window.
LONG SetWindowLongA(HWND window, int index, LONG value);

// Runs procedure for the message as if window had received it; 0 when procedure is no longer
// there.
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A window procedure that runs method; it lives until FreeObjectInstance.
WNDPROC MakeObjectInstance(TWndMethod method);
void FreeObjectInstance(WNDPROC procedure);

} // namespace platform
