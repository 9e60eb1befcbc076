#pragma once

#include "platform/graphics/LiveIcon.h"
#include "platform/tray/NotifyIcon.h"

#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPoint>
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

class EmbeddedIconPainter;
class StatusNotifierItem;

// The desktop's notification area: an item of our own where a StatusNotifierItem panel's
// watcher is on the session bus, else a QSystemTrayIcon in an XEmbed tray. Mouse actions on an
// icon are posted to the icon's window as its callback message, with the icon id in WParam and
// the mouse message in LParam, at the screen point where they happened when that is known: on an
// XEmbed tray each button going down and coming up as it happens. Requests from every thread are
// carried out on the main thread in the order they were made; requests made together reach the
// desktop as one update. The area follows the desktop: a panel or tray that appears later gets
// the icons, and AvailabilityChanged tells the program.
class QtNotifyArea : public QObject, public NotifyArea {
    Q_OBJECT
public:
    // The record as it stood at the request; the pictures are taken then, while its icon lives.
    struct Request {
        DWORD Message;
        NOTIFYICONDATA Data;
        std::vector<QImage> Images;
    };

    // The sizes a StatusNotifierItem offers its face at, the usual one first.
    static const std::vector<QSize> ItemSizes;

    QtNotifyArea();
    ~QtNotifyArea() override;

    bool Notify(DWORD message, const NOTIFYICONDATA& data) override;
    // The size of the icon's window in an XEmbed tray, or the sizes of an item's next picture.
    std::vector<QSize> IconSizes(HWND window, UINT id) override;
    // Put straight into the icon's window in an XEmbed tray, while no request waits and the
    // pointer is not on the icon.
    std::function<void()> PreparedPicture(HWND window, UINT id,
                                          std::vector<QImage> images) override;

    // The XEmbed tray's icon shown for window and id, or null.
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
        Shown();
        ~Shown();
        Shown(Shown&&) noexcept;
        UINT CallbackMessage = 0;
        QString Tip;
        // The icon in an XEmbed tray, its window when it is embedded in one, and what puts a new
        // picture straight into that window.
        std::unique_ptr<QSystemTrayIcon> Icon;
        QPointer<QWidget> Embedded;
        std::unique_ptr<EmbeddedIconPainter> Painter;
        // The item a StatusNotifierItem panel shows.
        std::unique_ptr<StatusNotifierItem> Item;
        // The pictures shown; the one icon the tray is given, whose pictures each new ones
        // replace.
        LiveIcon Picture;
    };
    using Key = std::pair<HWND, UINT>;

    void CarryQueued();
    void Carry(const Request& request);
    void Apply(Shown& shown, const Request& request);
    // Shows the icon the way the desktop now takes it.
    void Present(const Key& key, Shown& shown);
    void MakeTrayIcon(const Key& key, Shown& shown);
    void ShowInTray(Shown& shown);
    void Activated(const Key& key, QSystemTrayIcon::ActivationReason reason,
                   std::optional<QPoint> at);
    void Post(const Key& key, UINT mouse, std::optional<QPoint> at) const;
    void FollowDesktop();
    bool AreaThere() const;

    // Whether Qt makes every QSystemTrayIcon of this process a StatusNotifierItem (it decides
    // once); then the XEmbed tray is out of reach, so an icon of its own never doubles the item.
    bool FQtMakesItems = false;
    // Whether a panel's watcher is on the session bus.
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
