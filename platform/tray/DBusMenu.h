#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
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
    QDBusVariant Data;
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
class DBusMenuExporter : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    // Exports on connection at path; the menu may be set later.
    DBusMenuExporter(const QDBusConnection& connection, const QString& path);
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

    // The interface's calls.
    uint GetLayout(int parentId, int depth, const QStringList& names, DBusMenuItem& layout);
    QList<DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids,
                                                     const QStringList& names);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId);
    bool AboutToShow(int id);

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
    int IdOf(QAction* action);
    QAction* ActionOf(int id) const;
    // Reads the menu again and tells the panel what changed.
    void Refresh();
    void RefreshSoon();
    void WatchMenus(QMenu* menu);
    void SetOpen(bool open, QDeadlineTimer until = QDeadlineTimer(QDeadlineTimer::Forever));

    QDBusConnection FConnection;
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

// The com.canonical.dbusmenu interface of an exporter.
class DBusMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ Version)
    Q_PROPERTY(QString TextDirection READ TextDirection)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(QStringList IconThemePath READ IconThemePath)
public:
    explicit DBusMenuAdaptor(DBusMenuExporter* menu);

    uint Version() const { return 3; }
    QString TextDirection() const;
    QString Status() const { return QStringLiteral("normal"); }
    QStringList IconThemePath() const { return {}; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   platform::DBusMenuItem& layout);
    QList<platform::DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids,
                                                               const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<platform::DBusMenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void ItemsPropertiesUpdated(const QList<platform::DBusMenuItemProperties>& updatedProps,
                                const QList<platform::DBusMenuItemRemoved>& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    DBusMenuExporter* FMenu;
};

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemRemoved& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemRemoved& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);

} // namespace platform

Q_DECLARE_METATYPE(platform::DBusMenuItem)
Q_DECLARE_METATYPE(platform::DBusMenuItemProperties)
Q_DECLARE_METATYPE(platform::DBusMenuItemRemoved)
Q_DECLARE_METATYPE(platform::DBusMenuEvent)
