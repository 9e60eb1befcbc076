#pragma once

#include "platform/graphics/LiveIcon.h"
#include "platform/system/NotifyIcon.h"

#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

// The desktop's notification area through QSystemTrayIcon (StatusNotifierItem or XEmbed,
// whichever the desktop offers). Mouse actions on an icon are posted to the icon's window as
// its callback message, with the icon id in WParam and the mouse message in LParam: on an
// XEmbed tray each button going down and coming up as it happens. Requests from every thread are
// carried out on the main thread in the order they were made; requests made together reach the
// desktop as one update. The area follows the desktop: a tray that appears later gets the icons,
// and AvailabilityChanged tells the program.
class QtNotifyArea : public QObject, public NotifyArea {
    Q_OBJECT
public:
    // The record as it stood at the request; the image is taken then, while its icon lives.
    struct Request {
        DWORD Message;
        NOTIFYICONDATA Data;
        std::optional<QImage> Image;
    };

    QtNotifyArea();
    ~QtNotifyArea() override;

    bool Notify(DWORD message, const NOTIFYICONDATA& data) override;
    // The size of the icon's window in an XEmbed tray; a StatusNotifierItem panel does not tell.
    std::optional<QSize> IconSize(HWND window, UINT id) override;

    // The icon shown for window and id, or null.
    QSystemTrayIcon* Find(HWND window, UINT id) const;
    // Whether the desktop shows a notification area, as last seen.
    bool Available() const { return FAvailable; }
    // The menu a StatusNotifierItem panel shows by itself for the icons, exported over D-Bus: the
    // same menu the right button opens. An XEmbed tray gets none; its menu opens as before.
    void SetPanelMenu(QMenu* menu);

    // The mouse messages a real mouse produces for the action Qt reports, in their order.
    static std::vector<UINT> MouseMessagesFor(QSystemTrayIcon::ActivationReason reason);
    // The requests as they go to the desktop: a modify that follows an add or modify of the same
    // icon joins it, the later fields winning.
    static std::vector<Request> Joined(std::vector<Request> requests);

signals:
    // The desktop's notification area appeared or went away.
    void AvailabilityChanged(bool available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // The XEmbed tray may have changed hands.
    void LookAtTray();

private:
    struct Shown {
        std::unique_ptr<QSystemTrayIcon> Icon;
        UINT CallbackMessage = 0;
        // The XEmbed tray's icon window, when the icon is embedded in one.
        QPointer<QWidget> Embedded;
        // The one icon the tray is given; each new picture replaces the one in it.
        LiveIcon Picture;
    };
    using Key = std::pair<HWND, UINT>;

    void CarryQueued();
    void Carry(const Request& request);
    void Apply(Shown& shown, const Request& request);
    void Show(Shown& shown);
    void Activated(Key key, QSystemTrayIcon::ActivationReason reason);
    void Post(const Key& key, UINT mouse) const;
    void FollowDesktop();

    // Whether Qt shows icons as StatusNotifierItems, and whether a panel's watcher is there.
    bool FStatusNotifier = false;
    bool FWatcherThere = false;
    // The XEmbed tray's selection owner, 0 for none.
    std::uint32_t FTrayOwner = 0;
    std::mutex FQueueLock;
    NotifyIconSet FIcons;
    std::vector<Request> FQueue;
    std::map<Key, Shown> FShown;
    bool FAvailable = false;
    QPointer<QMenu> FPanelMenu;
};

} // namespace platform
