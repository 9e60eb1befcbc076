#pragma once

#include "platform/system/NotifyIcon.h"

#include <QObject>
#include <QSystemTrayIcon>
#include <map>
#include <memory>
#include <vector>

namespace platform {

// The desktop's notification area through QSystemTrayIcon (StatusNotifierItem or XEmbed,
// whichever the desktop offers). Mouse actions on an icon are posted to the icon's window as
// its callback message, with the icon id in WParam and the mouse message in LParam. Requests
// from other threads are carried out on the main thread, in order.
class QtNotifyArea : public QObject, public NotifyArea {
    Q_OBJECT
public:
    QtNotifyArea() = default;
    ~QtNotifyArea() override;

    bool Notify(DWORD message, const NOTIFYICONDATA& data) override;

    // The icon shown for window and id, or null.
    QSystemTrayIcon* Find(HWND window, UINT id) const;

    // The mouse messages a real mouse produces for the action Qt reports, in their order.
    static std::vector<UINT> MouseMessagesFor(QSystemTrayIcon::ActivationReason reason);

private:
    struct Shown {
        std::unique_ptr<QSystemTrayIcon> Icon;
        UINT CallbackMessage = 0;
    };
    using Key = std::pair<HWND, UINT>;

    // The record as it stood at the request; the image is taken then, while its icon lives.
    struct Request {
        DWORD Message;
        NOTIFYICONDATA Data;
        std::optional<QImage> Image;
    };

    void Carry(const Request& request);
    void Apply(Shown& shown, const Request& request);
    void Activated(Key key, QSystemTrayIcon::ActivationReason reason);

    NotifyIconSet FIcons;
    std::map<Key, Shown> FShown;
};

} // namespace platform
