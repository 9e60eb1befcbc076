#pragma once

#include "platform/component/Component.h"
#include "platform/graphics/Icon.h"
#include "platform/messages/Messages.h"
#include "platform/tray/NotifyIcon.h"
#include "platform/widgets/PopupMenu.h"

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TTaskBar;

// One picture of the notification icon's animation and how long it stays shown.
class TAnimFrame {
public:
    TAnimFrame(const platform::TIcon* icon, std::uint32_t delay);

    platform::TIcon Icon;
    std::uint32_t Delay;
};

// The animation thread: shows the owner's frames in turn. It is made suspended; until it is
// resumed no thread exists. Every field is guarded by the owner's animation lock.
class TTimer {
public:
    explicit TTimer(TTaskBar* owner);
    // Stops the thread and waits for it; a suspended thread wakes only to end.
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    void Resume();
    // Once this returns the thread touches no frame until it is resumed.
    void Suspend();

private:
    void Execute();

    TTaskBar* FOwner;
    int FrameIndex = 0;
    bool FSuspended = true;
    bool FTerminated = false;
    std::thread FThread;
};

using TTrayEvent = std::function<void(platform::TMouseButton button)>;

// Keeps one icon with a tip in the notification area, shows or hides the program's taskbar
// entry, and turns mouse actions on the icon into OnTrayClick and popup menus.
class TTaskBar : public platform::Component {
public:
    // The message the shell sends the hidden window for mouse actions on the icon.
    static constexpr platform::UINT CallbackMessage = platform::WM_APP + 100;
    // The longest tip the notification area takes, in bytes, and the longest Tips kept.
    static constexpr int MaxTipBytes = 63;
    static constexpr int MaxTipsBytes = 255;

    explicit TTaskBar(platform::Component* owner);
    ~TTaskBar() override;

    void Loaded() override;
    // Forgets a popup menu when it is destroyed.
    void Notification(platform::Component* component, platform::TOperation operation) override;

    platform::TIcon* Icon() { return &FIcon; }
    // Takes on value's image (shared); null makes the icon empty.
    void SetIcon(const platform::TIcon* value);
    bool EnableTaskBar() const { return FEnableTaskBar; }
    void SetEnableTaskBar(bool value);
    // Written on the main thread only, so reading it there needs no lock.
    bool EnableTaskTray() const { return FEnableTaskTray; }
    void SetEnableTaskTray(bool value);
    const QString& Tips() const { return FTips; }
    // Keeps at most MaxTipsBytes of UTF-8, cut between characters.
    void SetTips(const QString& value);
    platform::TPopupMenu* PopupMenuLeft() const { return FPopupMenuLeft; }
    void SetPopupMenuLeft(platform::TPopupMenu* value);
    platform::TPopupMenu* PopupMenuMiddle() const { return FPopupMenuMiddle; }
    void SetPopupMenuMiddle(platform::TPopupMenu* value);
    platform::TPopupMenu* PopupMenuRight() const { return FPopupMenuRight; }
    void SetPopupMenuRight(platform::TPopupMenu* value);

    TTrayEvent OnTrayClick;

    platform::HWND WindowHandle() const { return FWindowHandle; }
    // The sizes the notification area shows the icon at, the usual one first; none when it does
    // not tell.
    std::vector<QSize> ShownIconSizes() const;
    // A way to show the icon with these pictures later, from any thread, with nothing else
    // changed; empty while the icon is not in the area, animates, or cannot be shown so.
    std::function<void()> PreparedIcon(std::vector<QImage> images);

    // The animation: frames are shown in list order, each for its delay, once it is started.
    void AddFrame(const platform::TIcon* icon, std::uint32_t delay);
    void StartAnimation();
    // Stops the animation and frees every frame.
    void ClearAnimation();

private:
    friend class TTimer;

    void IconChanged();
    void AddTrayIcon();
    void AddWithLockHeld();
    void ModifyTrayIcon();
    void DeleteTrayIcon();
    void TrayWndProc(platform::TMessage& message);
    void SetPopupMenu(platform::TPopupMenu*& field, platform::TPopupMenu* value);
    // The icon rule and the tip rule; with the animation lock held.
    void FillIconAndTip();
    // Whether the animation thread has a frame to show; with the animation lock held.
    bool CanAnimate() const { return !Frames.empty() && FEnableTaskTray; }
    void FreeFrames();

    // Guards NotifyData, FEnableTaskTray, Frames and the thread's state against the animation
    // thread; FAnimationWake wakes the idle thread.
    std::mutex FAnimationLock;
    std::condition_variable FAnimationWake;

    platform::NOTIFYICONDATA NotifyData;
    bool FEnableTaskBar = true;
    bool FEnableTaskTray = true;
    platform::TIcon FIcon;
    QString FTips;
    platform::HWND FWindowHandle = 0;
    platform::TPopupMenu* FPopupMenuLeft = nullptr;
    platform::TPopupMenu* FPopupMenuMiddle = nullptr;
    platform::TPopupMenu* FPopupMenuRight = nullptr;
    std::vector<std::unique_ptr<TAnimFrame>> Frames;
    std::unique_ptr<TTimer> AnimThread;
};
