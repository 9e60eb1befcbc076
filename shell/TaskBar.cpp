/*
 * Puts one icon in the notification area, animates it from a second thread, and turns mouse
 * messages on it into click events and popup menus. Both threads use NotifyData and the frame
 * list, so they touch them only under FAnimationLock. Changes of icon or tip go through
 * ModifyTrayIcon, which refills the data and sends it while the icon is enabled. The thread is
 * created by the first Resume and sleeps on FAnimationWake while it is suspended or has nothing to
 * show.
 */
#include "shell/TaskBar.h"

#include "platform/application/Application.h"
#include "platform/windows/WindowServices.h"

#include <chrono>
#include <cstring>

using namespace platform;

namespace {

// The UTF-8 form of text, at most maxBytes long, cut before a character that would not fit
// whole.
QByteArray Utf8Prefix(const QString& text, int maxBytes) {
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    // With maxBytes 4, "aéé" is 5 bytes (1 + 2 + 2). Byte 4 is the second half of the last é, so
    // end steps back to 3 and "aé" is kept.
    qsizetype end = maxBytes;
    // Continuation bytes look like 10xxxxxx; the cut goes before the character they belong to.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}

constexpr UINT TrayIconId = 1;

} // namespace

TAnimFrame::TAnimFrame(const TIcon* icon, std::uint32_t delay) : Delay(delay) {
    Icon.Assign(icon);
}

TTimer::TTimer(TTaskBar* owner) : FOwner(owner) {}

TTimer::~TTimer() {
    {
        // Set under the lock, so the thread cannot test the flag, miss the notification and then
        // sleep for good.
        const std::lock_guard lock(FOwner->FAnimationLock);
        FTerminated = true;
    }
    FOwner->FAnimationWake.notify_all();
    // Joined with the lock free, since Execute must take it again to leave its wait. After no
    // Resume at all there is no thread to join.
    if (FThread.joinable())
        FThread.join();
}

void TTimer::Resume() {
    {
        const std::lock_guard lock(FOwner->FAnimationLock);
        FSuspended = false;
        // The thread is created once; later calls only clear the flag. A new thread blocks on the
        // lock until this block ends.
        if (!FThread.joinable())
            FThread = std::thread(&TTimer::Execute, this);
    }
    FOwner->FAnimationWake.notify_all();
}

void TTimer::Suspend() {
    const std::lock_guard lock(FOwner->FAnimationLock);
    // Execute gives up the lock only while it waits, and tests this flag before it next touches a
    // frame. No wake is needed: a running delay simply ends first.
    FSuspended = true;
}

void TTimer::Execute() {
    std::unique_lock lock(FOwner->FAnimationLock);
    while (!FTerminated) {
        if (FSuspended || !FOwner->CanAnimate()) {
            // This wait has no condition of its own; the loop tests everything again, so a
            // needless wake does no harm.
            FOwner->FAnimationWake.wait(lock);
            continue;
        }
        // The index steps before the frame is shown: with three frames it runs 1, 2, 0, 1. The
        // test with >= also brings it back into range after the list has become shorter.
        if (++FrameIndex >= static_cast<int>(FOwner->Frames.size()))
            FrameIndex = 0;
        // Valid only until the wait below gives up the lock. ClearAnimation may free the frame
        // meanwhile, so nothing reads it after the wait.
        const TAnimFrame& frame = *FOwner->Frames[static_cast<std::size_t>(FrameIndex)];
        FOwner->NotifyData.hIcon = frame.Icon.Handle();
        Shell_NotifyIconA(NIM_MODIFY, &FOwner->NotifyData);
        // The lock is free while the frame stays shown; only the end cuts the delay short.
        FOwner->FAnimationWake.wait_for(lock, std::chrono::milliseconds(frame.Delay),
                                        [this] { return FTerminated; });
    }
}

TTaskBar::TTaskBar(Component* owner) : Component(owner) {
    FWindowHandle = AllocateHWnd([this](TMessage& message) { TrayWndProc(message); });
    // Changes made to the icon through SetIcon or Icon() reach the notification area by this
    // callback.
    FIcon.OnChange = [this](TIcon*) { IconChanged(); };
    AnimThread = std::make_unique<TTimer>(this);
}

TTaskBar::~TTaskBar() {
    // The thread goes first, because it uses the frames, NotifyData and the lock. The icon is
    // deleted before the window that its data names.
    AnimThread.reset();
    FreeFrames();
    DeleteTrayIcon();
    DeallocateHWnd(FWindowHandle);
}

void TTaskBar::Loaded() {
    Component::Loaded();
    if (FEnableTaskTray)
        AddTrayIcon();
    SetEnableTaskBar(FEnableTaskBar);
}

void TTaskBar::Notification(Component* component, TOperation operation) {
    Component::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    // One menu may fill several of the slots, so the loop goes on after a match.
    for (TPopupMenu** menu : {&FPopupMenuLeft, &FPopupMenuMiddle, &FPopupMenuRight})
        if (*menu == component)
            *menu = nullptr;
}

void TTaskBar::SetIcon(const TIcon* value) {
    FIcon.Assign(value);
}

void TTaskBar::IconChanged() {
    ModifyTrayIcon();
}

std::vector<QSize> TTaskBar::ShownIconSizes() const {
    return NotifyIconSizes(FWindowHandle, TrayIconId);
}

std::function<void()> TTaskBar::PreparedIcon(std::vector<QImage> images) {
    {
        const std::lock_guard lock(FAnimationLock);
        // Frames in the list rule this out even while the animation is suspended.
        if (!FEnableTaskTray || !Frames.empty())
            return {};
    }
    return NotifyIconPreparedPicture(FWindowHandle, TrayIconId, std::move(images));
}

void TTaskBar::SetEnableTaskBar(bool value) {
    FEnableTaskBar = value;
    if (!Designing())
        ShowWindow(Application().Handle(), value ? SW_SHOW : SW_HIDE);
}

void TTaskBar::SetEnableTaskTray(bool value) {
    {
        // Under one lock with the add: the animation thread, once it may show a frame, finds
        // the icon there.
        const std::lock_guard lock(FAnimationLock);
        FEnableTaskTray = value;
        if (value)
            AddWithLockHeld();
        else
            Shell_NotifyIconA(NIM_DELETE, &NotifyData);
    }
    // CanAnimate() depends on the flag, so an idle thread has to look again.
    FAnimationWake.notify_all();
}

void TTaskBar::SetTips(const QString& value) {
    // Up to 255 bytes are kept here; FillIconAndTip cuts its own copy to the 63 bytes that are
    // shown.
    FTips = QString::fromUtf8(Utf8Prefix(value, MaxTipsBytes));
    ModifyTrayIcon();
}

void TTaskBar::SetPopupMenuLeft(TPopupMenu* value) {
    SetPopupMenu(FPopupMenuLeft, value);
}

void TTaskBar::SetPopupMenuMiddle(TPopupMenu* value) {
    SetPopupMenu(FPopupMenuMiddle, value);
}

void TTaskBar::SetPopupMenuRight(TPopupMenu* value) {
    SetPopupMenu(FPopupMenuRight, value);
}

void TTaskBar::SetPopupMenu(TPopupMenu*& field, TPopupMenu* value) {
    field = value;
    // Asks the menu to report its destruction, upon which Notification clears the field.
    if (value)
        value->FreeNotification(this);
}

void TTaskBar::FillIconAndTip() {
    const QByteArray tip = Utf8Prefix(FTips, MaxTipBytes);
    // The copy below brings only the tip's own bytes, so the terminating zero comes from this
    // clearing, which also wipes the rest of a longer earlier tip.
    std::memset(NotifyData.szTip, 0, sizeof NotifyData.szTip);
    std::memcpy(NotifyData.szTip, tip.constData(), static_cast<std::size_t>(tip.size()));
    // An empty icon falls back to the application's. During an animation this replaces the current
    // frame's handle until the thread shows its next one.
    NotifyData.hIcon = FIcon.Empty() ? Application().Icon().Handle() : FIcon.Handle();
}

void TTaskBar::AddTrayIcon() {
    const std::lock_guard lock(FAnimationLock);
    AddWithLockHeld();
}

// Split from AddTrayIcon because SetEnableTaskTray already holds the lock, and a std::mutex must
// not be locked twice by one thread.
void TTaskBar::AddWithLockHeld() {
    if (Designing())
        return;
    NotifyData.cbSize = sizeof NotifyData;
    NotifyData.uID = TrayIconId;
    NotifyData.hWnd = FWindowHandle;
    NotifyData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    NotifyData.uCallbackMessage = CallbackMessage;
    FillIconAndTip();
    Shell_NotifyIconA(NIM_ADD, &NotifyData);
}

void TTaskBar::ModifyTrayIcon() {
    const std::lock_guard lock(FAnimationLock);
    FillIconAndTip();
    if (FEnableTaskTray)
        Shell_NotifyIconA(NIM_MODIFY, &NotifyData);
}

void TTaskBar::DeleteTrayIcon() {
    const std::lock_guard lock(FAnimationLock);
    Shell_NotifyIconA(NIM_DELETE, &NotifyData);
}

void TTaskBar::TrayWndProc(TMessage& message) {
    // The menu opens where the click happened, when the area tells; else where the pointer is.
    TPoint cursor;
    if (!GetMessagePos(cursor))
        GetCursorPos(cursor);
    if (message.Msg != CallbackMessage) {
        message.Result = DefWindowProcA(FWindowHandle, message.Msg, message.WParam, message.LParam);
        return;
    }
    // For the callback message LParam carries the mouse message itself.
    const auto mouse = static_cast<UINT>(message.LParam);
    try {
        // Clicks are reported on the press and menus open on the release, so the handler runs
        // before the menu of the same click.
        if (OnTrayClick) {
            if (mouse == WM_LBUTTONDOWN)
                OnTrayClick(TMouseButton::mbLeft);
            else if (mouse == WM_RBUTTONDOWN)
                OnTrayClick(TMouseButton::mbRight);
            else if (mouse == WM_MBUTTONDOWN)
                OnTrayClick(TMouseButton::mbMiddle);
        }
        // Which button's release opens which menu.
        static constexpr std::pair<TPopupMenu * TTaskBar::*, UINT> PopupMenuButtons[] = {
            {&TTaskBar::FPopupMenuLeft, WM_LBUTTONUP},
            {&TTaskBar::FPopupMenuMiddle, WM_MBUTTONUP},
            {&TTaskBar::FPopupMenuRight, WM_RBUTTONUP}};
        // Menus are read again after the queue has run: one may have gone meanwhile.
        for (const auto& [menu, release] : PopupMenuButtons) {
            if (mouse == release && this->*menu) {
                SetForegroundWindow(Application().Handle());
                Application().ProcessMessages();
                if (TPopupMenu* popup = this->*menu)
                    popup->Popup(cursor.X, cursor.Y);
            }
        }
    } catch (const std::exception& error) {
        Application().HandleException(error);
    }
}

void TTaskBar::AddFrame(const TIcon* icon, std::uint32_t delay) {
    {
        const std::lock_guard lock(FAnimationLock);
        Frames.push_back(std::make_unique<TAnimFrame>(icon, delay));
    }
    // A thread that was resumed with an empty list is asleep and starts with this frame.
    FAnimationWake.notify_all();
}

void TTaskBar::StartAnimation() {
    AnimThread->Resume();
}

void TTaskBar::ClearAnimation() {
    // Suspended first, so that frames added after the clearing stay still until StartAnimation.
    AnimThread->Suspend();
    FreeFrames();
}

void TTaskBar::FreeFrames() {
    const std::lock_guard lock(FAnimationLock);
    while (!Frames.empty())
        Frames.pop_back();
}
