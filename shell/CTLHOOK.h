#pragma once

#include "platform/component/Component.h"
#include "platform/messages/Messages.h"

#include <cstdint>

enum class THookTarget { htControl = 0, htForm = 1 };

// Puts its own procedure in front of one window's (a control's, or the form's that owns it), so
// a descendant sees that window's messages first; puts the old one back when it lets go, and
// hooks the window again when it is destroyed and made anew. A control is a component that is a
// QWidget; a form is one whose widget is a window.
class TControlHook : public platform::Component {
public:
    // Asks the utility window for a hook of the window made again.
    static constexpr platform::UINT RehookMessage = platform::WM_USER + 1;

    explicit TControlHook(platform::Component* owner);
    ~TControlHook() override;

    void Loaded() override;
    void Notification(platform::Component* component, platform::TOperation operation) override;

    platform::Component* Control() const { return FControl; }
    virtual void SetControl(platform::Component* value);
    THookTarget Target() const { return FTarget; }
    virtual void SetTarget(THookTarget value);

    // The window now hooked; 0 when none.
    platform::HWND HookedWnd() const { return FHookedWnd; }

protected:
    // The control whose window is to be hooked; null when there is none.
    platform::Component* GetHookTarget();
    void SetHook(bool value);
    // 1: Control is being removed. 2: the hooked window was destroyed; hook it again.
    virtual void HookChanged(std::uint8_t code);
    // Sees every message of the hooked window; passes it on to the previous procedure.
    virtual void HookWndProc(platform::TMessage& message);

private:
    void Hook();
    void Unhook();
    void HookProc(platform::TMessage& message);
    void UtilWndProc(platform::TMessage& message);

    THookTarget FTarget = THookTarget::htControl;
    platform::Component* FControl = nullptr;
    platform::WNDPROC HookInstance;
    platform::WNDPROC OldWndProc = 0;
    platform::HWND FHookedWnd = 0;
    platform::HWND MessageWnd = 0;
    platform::HWND UtilWindow;
};
