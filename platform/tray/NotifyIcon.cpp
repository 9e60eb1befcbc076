/*
 * Decides which icon requests are valid and passes requests on to the installed notification area.
 * NotifyIconSet keeps the known icons, while the free functions look up CurrentServices().Tray at
 * each call and answer false or empty without one.
 */
#include "platform/tray/NotifyIcon.h"

#include "platform/services/Services.h"

namespace platform {

bool NotifyIconSet::Take(DWORD message, const NOTIFYICONDATA& data) {
    const std::pair key{data.hWnd, data.uID};
    // Lookup and change share one lock, so of two threads adding the same icon only one succeeds.
    const std::lock_guard lock(FLock);
    const bool known = FIcons.contains(key);
    switch (message) {
    case NIM_ADD:
        return !known && FIcons.insert(key).second;
    case NIM_MODIFY:
        return known;
    case NIM_DELETE:
        return known && FIcons.erase(key) == 1;
    default:
        return false;
    }
}

// Default for an area that does not tell its sizes.
std::vector<QSize> NotifyArea::IconSizes(HWND, UINT) {
    return {};
}

std::function<void()> NotifyArea::PreparedPicture(HWND, UINT, std::vector<QImage>) {
    return {};
}

bool Shell_NotifyIconA(DWORD message, const NOTIFYICONDATA* data) {
    NotifyArea* area = CurrentServices().Tray;
    return area && data && area->Notify(message, *data);
}

std::vector<QSize> NotifyIconSizes(HWND window, UINT id) {
    NotifyArea* area = CurrentServices().Tray;
    return area ? area->IconSizes(window, id) : std::vector<QSize>();
}

std::function<void()> NotifyIconPreparedPicture(HWND window, UINT id, std::vector<QImage> images) {
    NotifyArea* area = CurrentServices().Tray;
    return area ? area->PreparedPicture(window, id, std::move(images)) : nullptr;
}

} // namespace platform
