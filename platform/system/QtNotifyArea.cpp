/*
 * Shows notification icons as QSystemTrayIcons and turns clicks on them back into window messages.
 * Notify passes a request to FIcons first and, if it is taken, hands a copy to Carry on this
 * object's thread, which adds, changes or removes the entry in FShown. Activated finds the entry
 * by window and id and posts the mouse messages to that window.
 */
#include "platform/system/QtNotifyArea.h"

#include <QPixmap>
#include <cstring>

namespace platform {

QtNotifyArea::~QtNotifyArea() = default;

bool QtNotifyArea::Notify(DWORD message, const NOTIFYICONDATA& data) {
    if (!FIcons.Take(message, data))
        return false;
    // The image is fetched before queuing, since hIcon may be gone by the time Carry runs.
    Request request{message, data, TIcon::ImageOf(data.hIcon)};
    // Runs at once on the main thread, queued in order from any other.
    QMetaObject::invokeMethod(
        this, [this, request] { Carry(request); }, Qt::AutoConnection);
    return true;
}

QSystemTrayIcon* QtNotifyArea::Find(HWND window, UINT id) const {
    const auto found = FShown.find({window, id});
    return found == FShown.end() ? nullptr : found->second.Icon.get();
}

std::vector<UINT> QtNotifyArea::MouseMessagesFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return {WM_LBUTTONDOWN, WM_LBUTTONUP};
    case QSystemTrayIcon::Context:
        return {WM_RBUTTONDOWN, WM_RBUTTONUP};
    case QSystemTrayIcon::MiddleClick:
        return {WM_MBUTTONDOWN, WM_MBUTTONUP};
    case QSystemTrayIcon::DoubleClick:
        // The first click of the pair has already come as a Trigger.
        return {WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    case QSystemTrayIcon::Unknown:
        break;
    }
    return {};
}

void QtNotifyArea::Carry(const Request& request) {
    const Key key{request.Data.hWnd, request.Data.uID};
    if (request.Message == NIM_ADD) {
        Shown& shown = FShown[key];
        // Adding a key that is already shown replaces its icon, and the old one is destroyed.
        shown.Icon = std::make_unique<QSystemTrayIcon>();
        // The handler captures the key, not the entry, and looks it up anew on each click.
        connect(shown.Icon.get(), &QSystemTrayIcon::activated, this,
                [this, key](QSystemTrayIcon::ActivationReason reason) { Activated(key, reason); });
        Apply(shown, request);
        shown.Icon->show();
        return;
    }
    const auto found = FShown.find(key);
    if (found == FShown.end())
        return;
    if (request.Message == NIM_DELETE)
        FShown.erase(found);
    else
        Apply(found->second, request);
}

void QtNotifyArea::Apply(Shown& shown, const Request& request) {
    const NOTIFYICONDATA& data = request.Data;
    // Only fields whose flag is set change, so a request with NIF_TIP alone keeps the icon and the
    // callback message.
    if (data.uFlags & NIF_MESSAGE)
        shown.CallbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON)
        shown.Icon->setIcon(request.Image ? QIcon(QPixmap::fromImage(*request.Image)) : QIcon());
    // strnlen stops at the array's end, so a tip that fills szTip without a terminator is not read
    // past it.
    if (data.uFlags & NIF_TIP)
        shown.Icon->setToolTip(
            QString::fromUtf8(data.szTip, qsizetype(strnlen(data.szTip, sizeof data.szTip))));
}

// A Trigger on the icon with id 7 posts two messages, both with 7 as the first parameter:
// WM_LBUTTONDOWN, then WM_LBUTTONUP. An icon without a callback message posts none.
void QtNotifyArea::Activated(Key key, QSystemTrayIcon::ActivationReason reason) {
    const auto found = FShown.find(key);
    if (found == FShown.end() || !found->second.CallbackMessage)
        return;
    for (const UINT mouse : MouseMessagesFor(reason))
        PostMessageA(key.first, found->second.CallbackMessage, key.second,
                     static_cast<LPARAM>(mouse));
}

} // namespace platform
