#pragma once

#include "platform/tray/NotifyIcon.h"
#include "platform/windows/WindowServices.h"

#include <QImage>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Stands in for the notification area and the window services once installed. It answers as
// the shell does and records every call, from any thread, in one ordered log.
class RecordingDesktop : public platform::NotifyArea, public platform::WindowServices {
public:
    struct NotifyCall {
        platform::DWORD Message;
        platform::NOTIFYICONDATA Data;
        bool Answer;
        std::chrono::steady_clock::time_point At;
    };

    RecordingDesktop() = default;
    RecordingDesktop(const RecordingDesktop&) = delete;
    RecordingDesktop& operator=(const RecordingDesktop&) = delete;

    bool Notify(platform::DWORD message, const platform::NOTIFYICONDATA& data) override;
    bool ShowWindow(platform::HWND window, int command) override;
    bool SetForegroundWindow(platform::HWND window) override;
    bool GetCursorPos(platform::TPoint& point) override;
    bool WindowPositionsKnown() override;
    std::vector<QSize> IconSizes(platform::HWND window, platform::UINT id) override;
    // Offered only once SetPicturesPrepared says so; each picture shown through one is logged.
    std::function<void()> PreparedPicture(platform::HWND window, platform::UINT id,
                                          std::vector<QImage> images) override;

    // Where the mouse is said to be.
    void SetCursor(platform::TPoint point);
    // Whether the desktop tells where windows stand (it does unless told otherwise).
    void SetWindowPositionsKnown(bool known);
    // The size the area says it shows every icon at; none says nothing.
    void SetIconSizes(std::vector<QSize> sizes);
    void SetPicturesPrepared(bool prepared);
    // The pictures shown through prepared ones, in the order shown.
    std::vector<std::vector<QImage>> PreparedShown() const;
    // Adds a test's own event to the log, to check its place among the calls.
    void Note(const std::string& event);

    std::vector<NotifyCall> NotifyCalls() const;
    // Every call as text, e.g. "NIM_ADD(ok)", "ShowWindow(7,0)", "SetForegroundWindow(7)".
    std::vector<std::string> Log() const;
    // The log without GetCursorPos, which a window procedure calls for every message.
    std::vector<std::string> Actions() const;
    void Clear();

private:
    mutable std::mutex FLock;
    platform::NotifyIconSet FIcons;
    std::vector<NotifyCall> FNotifyCalls;
    std::vector<std::string> FLog;
    platform::TPoint FCursor;
    std::vector<QSize> FIconSizes;
    bool FPicturesPrepared = false;
    std::vector<std::vector<QImage>> FPreparedShown;
    bool FWindowPositionsKnown = true;
};
