#pragma once

#include "platform/tray/BusConnection.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform {

// One item of an exported menu and the items under it, laid out as (ia{sv}av). Properties that
// hold their default value are left out.
struct DBusMenuItem {
    int Id = 0;
    QVariantMap Properties;
    std::vector<DBusMenuItem> Children;
    bool operator==(const DBusMenuItem&) const = default;
};

// The properties of one item, (ia{sv}).
struct DBusMenuItemProperties {
    int Id = 0;
    QVariantMap Properties;
    bool operator==(const DBusMenuItemProperties&) const = default;
};

// The properties one item no longer has, (ias).
struct DBusMenuItemRemoved {
    int Id = 0;
    QStringList Names;
    bool operator==(const DBusMenuItemRemoved&) const = default;
};

// One event of an EventGroup call, (isvu).
struct DBusMenuEvent {
    int Id = 0;
    QString EventId;
    QVariant Data;
    uint Timestamp = 0;
};

// What changed between two readings of a menu of the same layout.
struct DBusMenuChanges {
    QList<DBusMenuItemProperties> Updated;
    QList<DBusMenuItemRemoved> Removed;
};

// A widget menu exported as com.canonical.dbusmenu, for panels that show an item's menu
// themselves. The layout and the properties are read from the menu's actions each time it
// changes; choosing an item there triggers the action here, as a click in the menu would.
class DBusMenuExporter : public QObject {
    Q_OBJECT
public:
    // Exports on connection at path (nowhere when it is null); the menu may be set later.
    DBusMenuExporter(BusConnection* connection, const QString& path);
    ~DBusMenuExporter() override;

    void SetMenu(QMenu* menu);
    // The layout as exported now.
    const DBusMenuItem& Layout() const { return FLayout; }
    uint Revision() const { return FRevision; }

    // The label of an action's text as dbusmenu writes it: "_" marks the mnemonic, "__" is a
    // plain underscore, and "&&" a plain ampersand.
    static QString Label(const QString& text);
    // The layout of menu, each action numbered by idOf, the root numbered 0.
    static DBusMenuItem LayoutOf(QMenu* menu, const std::function<int(QAction*)>& idOf);
    // The property changes from before to after, or none when the items or their order differ.
    static std::optional<DBusMenuChanges> ChangesBetween(const DBusMenuItem& before,
                                                         const DBusMenuItem& after);
    // The item numbered id in layout, at most depth levels deep (-1 all), with only the named
    // properties (all when none are named).
    static std::optional<DBusMenuItem> Subtree(const DBusMenuItem& layout, int id, int depth,
                                               const QStringList& names);

    // The interface's calls; none where the item or property asked for is not there.
    std::optional<DBusMenuItem> GetLayout(int parentId, int depth, const QStringList& names);
    QList<DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids,
                                                     const QStringList& names);
    std::optional<QVariant> GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId);
    // The items not in the menu.
    QList<int> EventGroup(const QList<DBusMenuEvent>& events);
    bool AboutToShow(int id);
    // The items whose layout changed; the items not in the menu go to idErrors.
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

    // Whether the panel shows the menu now, as its events on the menu's root say: opened, and
    // not closed since nor an item clicked. A panel that only announces the showing (xfce4-panel
    // asks AboutToShow and tells neither opening nor closing) is taken to show it for
    // UntoldClosingHold at most, since a menu dismissed there is never heard of.
    bool Open() const { return FOpen && !FOpenUntil.hasExpired(); }
    // Forgets an open menu, for a panel that went without closing it.
    void ForgetOpen() { SetOpen(false); }
    void SetUntoldClosingHold(std::chrono::milliseconds hold) { FUntoldClosingHold = hold; }
    static constexpr std::chrono::milliseconds UntoldClosingHold{15000};

signals:
    void OpenChanged(bool open);
    void ItemsPropertiesUpdated(const QList<platform::DBusMenuItemProperties>& updated,
                                const QList<platform::DBusMenuItemRemoved>& removed);
    void LayoutUpdated(uint revision, int parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Answers a call on the exported path; false for one it does not know.
    bool Answer(DBusMessage* call);
    void AnswerProperty(DBusMessage* call, const QString& name);
    void AnswerAllProperties(DBusMessage* call);
    void WritePropertyValue(BusWriter& writer, const QString& name) const;
    void SendItemsPropertiesUpdated(const QList<DBusMenuItemProperties>& updated,
                                    const QList<DBusMenuItemRemoved>& removed);
    void SendLayoutUpdated(uint revision, int parent);
    int IdOf(QAction* action);
    QAction* ActionOf(int id) const;
    // Reads the menu again and tells the panel what changed.
    void Refresh();
    void RefreshSoon();
    void WatchMenus(QMenu* menu);
    void SetOpen(bool open, QDeadlineTimer until = QDeadlineTimer(QDeadlineTimer::Forever));

    BusConnection* FConnection;
    QString FPath;
    QPointer<QMenu> FMenu;
    std::map<QAction*, int> FIds;
    std::map<int, QPointer<QAction>> FActions;
    std::vector<QPointer<QMenu>> FWatched;
    int FLastId = 0;
    uint FRevision = 1;
    bool FRefreshQueued = false;
    bool FOpen = false;
    QDeadlineTimer FOpenUntil{QDeadlineTimer::Forever};
    std::chrono::milliseconds FUntoldClosingHold = UntoldClosingHold;
    DBusMenuItem FLayout;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::DBusMenuItem)
Q_DECLARE_METATYPE(platform::DBusMenuItemProperties)
Q_DECLARE_METATYPE(platform::DBusMenuItemRemoved)
Q_DECLARE_METATYPE(platform::DBusMenuEvent)
