#pragma once

#include "platform/graphics/Icon.h"
#include "platform/messages/Messages.h"

#include <QSize>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace platform {

using DWORD = std::uint32_t;

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;

inline constexpr UINT NIF_MESSAGE = 1;
inline constexpr UINT NIF_ICON = 2;
inline constexpr UINT NIF_TIP = 4;

// One icon of the notification area as the shell sees it: the window and id it belongs to,
// which fields count, the message its mouse actions arrive as, its icon and its tip (UTF-8,
// zero-terminated).
struct NOTIFYICONDATA {
    DWORD cbSize = 0;
    HWND hWnd = 0;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = 0;
    char szTip[64] = {};
};
static_assert(sizeof(NOTIFYICONDATA) == 88);

// A notification area. Requests may come from any thread.
class NotifyArea {
public:
    virtual ~NotifyArea() = default;
    virtual bool Notify(DWORD message, const NOTIFYICONDATA& data) = 0;
    // The sizes in pixels the area shows the icon of window and id at, the usual one first;
    // none when it does not tell. Asked on the main thread.
    virtual std::vector<QSize> IconSizes(HWND window, UINT id);
    // A way to show the icon of window and id with the given pictures later, from any thread,
    // without a request; empty where the area cannot, or where the pictures would not be all
    // that changes (its tip is being read). Asked on the main thread.
    virtual std::function<void()> PreparedPicture(HWND window, UINT id, std::vector<QImage> images);
};

// Which icons the shell holds, and whether it takes a request: an add for an icon it has, or a
// modify or delete of one it lacks, is refused.
class NotifyIconSet {
public:
    // Answers the request and, when taken, records its effect.
    bool Take(DWORD message, const NOTIFYICONDATA& data);

private:
    std::mutex FLock;
    std::set<std::pair<HWND, UINT>> FIcons;
};

// Shell_NotifyIconA talks to the area installed (Services::Tray); without one every request is
// refused.

// The notification area request: add, modify or delete the icon the record names. Answers
// whether the shell took it.
bool Shell_NotifyIconA(DWORD message, const NOTIFYICONDATA* data);

// The sizes the notification area shows the icon of window and id at, the usual one first;
// none when it does not tell. A picture drawn at each of them is shown as drawn, not resampled.
std::vector<QSize> NotifyIconSizes(HWND window, UINT id);
// The notification area's PreparedPicture; empty without an area.
std::function<void()> NotifyIconPreparedPicture(HWND window, UINT id, std::vector<QImage> images);

} // namespace platform
