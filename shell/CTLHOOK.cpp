/*
 * Replaces a window's procedure with HookInstance and keeps the earlier one in OldWndProc. A
 * message then runs through HookProc to the virtual HookWndProc, which hands it on. When the
 * window is destroyed, the hook lets go and posts itself a request through the utility window, and
 * handling that request hooks the control's new window. Control and target may change only between
 * an unhook and a hook.
 */
#include "shell/CTLHOOK.h"

#include "platform/application/Application.h"
#include "platform/messages/WidgetWindows.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QWidget>
#include <utility>

using namespace platform;

namespace {

QWidget* WidgetOf(Component* component) {
    return dynamic_cast<QWidget*>(component);
}

// The control's window handle, made when it has none; 0 for a component without a window.
HWND HandleOf(Component* control) {
    return WidgetHandle(WidgetOf(control));
}

bool IsForm(Component* component) {
    const QWidget* widget = WidgetOf(component);
    return widget && widget->isWindow();
}

} // namespace

TControlHook::TControlHook(Component* owner)
    : Component(owner),
      HookInstance(MakeObjectInstance([this](TMessage& message) { HookProc(message); })),
      UtilWindow(AllocateHWnd([this](TMessage& message) { UtilWndProc(message); })) {}

TControlHook::~TControlHook() {
    // Unhooks first, while HookInstance is still valid for the window that uses it.
    SetHook(false);
    DeallocateHWnd(UtilWindow);
    FreeObjectInstance(HookInstance);
}

void TControlHook::Loaded() {
    Component::Loaded();
    // Hooks now that the whole form is there.
    SetControl(FControl);
}

void TControlHook::Notification(Component* component, TOperation operation) {
    Component::Notification(component, operation);
    if (component == FControl && operation == TOperation::opRemove)
        HookChanged(1);
}

void TControlHook::SetControl(Component* value) {
    // Must precede the assignment: Unhook() finds its window through FControl, and with the new
    // control in place the old window would keep this hook.
    SetHook(false);
    FControl = value;
    SetHook(true);
}

void TControlHook::SetTarget(THookTarget value) {
    SetHook(false);
    FTarget = value;
    SetHook(true);
}

Component* TControlHook::GetHookTarget() {
    if (FTarget == THookTarget::htControl)
        return FControl;
    // The owner chain, not the parent windows.
    for (Component* component = FControl ? FControl : this; component;
         component = component->Owner())
        if (IsForm(component))
            return component;
    return nullptr;
}

void TControlHook::SetHook(bool value) {
    if (Designing())
        return;
    if (value)
        Hook();
    else
        Unhook();
}

void TControlHook::Hook() {
    Component* target = GetHookTarget();
    const HWND window = target ? HandleOf(target) : 0;
    if (!window) {
        // A control without a window is simply not hooked, but a form that cannot be found is an
        // error.
        if (FTarget == THookTarget::htForm)
            throw Exception(
                QCoreApplication::translate("TControlHook", "フック先を特定できません。"));
        return;
    }
    target->FreeNotification(this);
    // Already in front of this window: hooking again would make the pass-on call this hook.
    if (window == FHookedWnd && GetWindowLongA(window, GWL_WNDPROC) == HookInstance)
        return;
    FHookedWnd = window;
    const WNDPROC previous = GetWindowLongA(window, GWL_WNDPROC);
    // The window may still carry this hook when Unhook() did not restore it. Saving that as the
    // previous procedure would make HookWndProc() call itself without end, so the one saved before
    // stays.
    if (previous != HookInstance)
        OldWndProc = previous;
    SetWindowLongA(window, GWL_WNDPROC, HookInstance);
}

void TControlHook::Unhook() {
    if (!FHookedWnd)
        return;
    Component* target = GetHookTarget();
    // Only the window that is still the target's gets its procedure back.
    if (IsWindow(FHookedWnd) && target && HandleOf(target) == FHookedWnd)
        SetWindowLongA(FHookedWnd, GWL_WNDPROC, OldWndProc);
    // Cleared even when nothing was restored. OldWndProc stays, because HookProc() still passes
    // WM_DESTROY on through it.
    FHookedWnd = 0;
}

void TControlHook::HookChanged(std::uint8_t code) {
    if (code == 1)
        FControl = nullptr;
    else
        SetHook(true);
}

void TControlHook::HookWndProc(TMessage& message) {
    message.Result =
        CallWindowProcA(OldWndProc, MessageWnd, message.Msg, message.WParam, message.LParam);
}

void TControlHook::HookProc(TMessage& message) {
    // The window the message was sent to, kept for the pass-on: unhooking clears FHookedWnd.
    const HWND outer = std::exchange(MessageWnd, FHookedWnd);
    if (message.Msg == WM_DESTROY) {
        // Posted rather than sent, so the new hook is made after this destruction has been
        // handled, not in the middle of it.
        PostMessageA(UtilWindow, RehookMessage, 0, 0);
        SetHook(false);
    }
    HookWndProc(message);
    // Messages can nest when handling one sends another, so the outer message gets its own window
    // back.
    MessageWnd = outer;
}

void TControlHook::UtilWndProc(TMessage& message) {
    if (message.Msg == RehookMessage) {
        try {
            // Hooking raises when no form is found; the error is reported here and does not leave
            // the window procedure.
            HookChanged(2);
        } catch (const std::exception& error) {
            Application().HandleException(error);
        }
    }
    message.Result = DefWindowProcA(UtilWindow, message.Msg, message.WParam, message.LParam);
}
