#pragma once

#include "platform/tray/BusConnection.h"
#include "platform/tray/DBusMenu.h"
#include "platform/tray/IconThemeFolder.h"
#include "platform/tray/SizesInUse.h"

#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QSystemTrayIcon>
#include <chrono>
#include <memory>
#include <vector>

namespace platform {

// One picture of an item, (iiay): ARGB32 pixels in network byte order, row by row.
struct SniPixmap {
    int Width = 0;
    int Height = 0;
    QByteArray Data;
    bool operator==(const SniPixmap&) const = default;
};

// An item's tip, (sa(iiay)ss): an icon by name or pictures, a title and a text.
struct SniToolTip {
    QString IconName;
    QList<SniPixmap> Pixmaps;
    QString Title;
    QString Text;
};

// An icon of the notification area as a StatusNotifierItem panel shows it: the item on
// /StatusNotifierItem and its menu on /MenuBar, on a connection of its own to the session bus
// (so every item has its own name; see BusConnection), registered with the panel's watcher.
class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    // The item path and the menu path on the item's connection.
    static const QString ItemPath;
    static const QString MenuPath;
    // The watcher's interface, also the bus name a StatusNotifierItem panel owns.
    static const QString WatcherInterface;
    static const QString WatcherPath;

    // The item offers its pictures at the sizes given.
    StatusNotifierItem(QMenu* menu, std::vector<QSize> offered);
    ~StatusNotifierItem() override;

    // Asks the watcher now on the bus to show the item. Should the watcher drop the item while it
    // still stands (GNOME's AppIndicator extension does when its setup of the item fails now and
    // then), the item asks again, a few times at most.
    void Register();
    // Takes the item's pictures (the same face at several sizes) and tip; the panel hears once
    // of each that changed.
    void Show(const std::vector<QImage>& images, const QString& tip);
    void SetMenu(QMenu* menu);
    // The bus name the item is registered under.
    const QString& Service() const { return FService; }
    // The menu as exported to the panel.
    DBusMenuExporter& ExportedMenu() { return *FMenu; }

    // The sizes the next pictures are to be drawn at: where they go by name, those a panel was
    // seen to read (SizesInUse), else every size offered.
    std::vector<QSize> SizesToDraw();

    // The pictures as the protocol carries them, one a size.
    static QList<SniPixmap> PixmapsOf(const std::vector<QImage>& images);

    // What the panel reads: the pictures by name in the item's icon theme, or, where they could
    // not be put there, sent along.
    const QString& IconName() const { return FIconName; }
    QString IconThemePath() const { return FIconName.isEmpty() ? QString() : FTheme.Path(); }
    const QList<SniPixmap>& Pixmaps() const { return FPixmaps; }
    // The tip as last told: while the menu is shown a panel that reads it at any signal would
    // otherwise show the new one over the menu's items.
    SniToolTip ToolTip() const { return {{}, {}, FToldTip, {}}; }

signals:
    // The panel's click, at the screen point it gave.
    void Activated(QSystemTrayIcon::ActivationReason reason, QPoint at);
    void NewIcon();
    void NewToolTip();

private:
    static constexpr int RegisterAgainTimes = 3;
    static constexpr std::chrono::milliseconds RegisterAgainDelay{1000};
    void SendRegistration();
    void OnItemUnregistered(const QString& id);
    // Whether a tip is owed; it is taken as told.
    bool TakeOwedTip();
    // Answers a call on the item's path; false for one it does not know.
    bool Answer(DBusMessage* call);
    void WriteProperty(BusWriter& writer, const char* property) const;
    void SendSignal(const char* name);

    BusConnection FConnection;
    // The bus name the item is registered under.
    QString FService;
    std::unique_ptr<DBusMenuExporter> FMenu;
    std::vector<QImage> FImages;
    IconThemeFolder FTheme;
    SizesInUse FSizes;
    QString FIconName;
    QList<SniPixmap> FPixmaps;
    QString FTip;
    QString FToldTip;
    // A new tip not yet told, held while the panel shows the menu.
    bool FTipOwed = false;
    int FRegisterAgainLeft = 0;
};

} // namespace platform
