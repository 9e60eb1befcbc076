#include "platform/tray/DBusMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QDBusError>
#include <QDBusMetaType>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace platform {

namespace {

const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");

void RegisterTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusMenuItem>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        qDBusRegisterMetaType<QList<DBusMenuItemProperties>>();
        qDBusRegisterMetaType<DBusMenuItemRemoved>();
        qDBusRegisterMetaType<QList<DBusMenuItemRemoved>>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<QList<DBusMenuEvent>>();
        return true;
    }();
    (void)registered;
}

// An action's properties that differ from dbusmenu's defaults.
QVariantMap PropertiesOf(const QAction& action) {
    QVariantMap properties;
    if (!action.isVisible())
        properties.insert(QStringLiteral("visible"), false);
    if (action.isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return properties;
    }
    properties.insert(QStringLiteral("label"), DBusMenuExporter::Label(action.text()));
    if (!action.isEnabled())
        properties.insert(QStringLiteral("enabled"), false);
    if (action.isCheckable()) {
        const QActionGroup* group = action.actionGroup();
        const bool radio = group && group->exclusionPolicy() != QActionGroup::ExclusionPolicy::None;
        properties.insert(QStringLiteral("toggle-type"),
                          radio ? QStringLiteral("radio") : QStringLiteral("checkmark"));
        properties.insert(QStringLiteral("toggle-state"), action.isChecked() ? 1 : 0);
    }
    if (action.menu())
        properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    return properties;
}

std::vector<DBusMenuItem> ItemsOf(QMenu* menu, const std::function<int(QAction*)>& idOf) {
    std::vector<DBusMenuItem> items;
    if (!menu)
        return items;
    for (QAction* action : menu->actions())
        items.push_back({idOf(action), PropertiesOf(*action), ItemsOf(action->menu(), idOf)});
    return items;
}

bool ChangesInto(const DBusMenuItem& before, const DBusMenuItem& after, DBusMenuChanges& changes) {
    if (before.Id != after.Id || before.Children.size() != after.Children.size())
        return false;
    DBusMenuItemProperties updated{after.Id, {}};
    for (auto property = after.Properties.begin(); property != after.Properties.end(); ++property)
        if (before.Properties.value(property.key()) != property.value())
            updated.Properties.insert(property.key(), property.value());
    DBusMenuItemRemoved removed{after.Id, {}};
    for (const QString& name : before.Properties.keys())
        if (!after.Properties.contains(name))
            removed.Names.append(name);
    if (!updated.Properties.isEmpty())
        changes.Updated.append(updated);
    if (!removed.Names.isEmpty())
        changes.Removed.append(removed);
    for (std::size_t i = 0; i < after.Children.size(); ++i)
        if (!ChangesInto(before.Children[i], after.Children[i], changes))
            return false;
    return true;
}

const DBusMenuItem* Find(const DBusMenuItem& layout, int id) {
    if (layout.Id == id)
        return &layout;
    for (const DBusMenuItem& child : layout.Children)
        if (const DBusMenuItem* found = Find(child, id))
            return found;
    return nullptr;
}

DBusMenuItem Trimmed(const DBusMenuItem& item, int depth, const QStringList& names) {
    DBusMenuItem trimmed{item.Id, item.Properties, {}};
    if (!names.isEmpty())
        for (const QString& name : item.Properties.keys())
            if (!names.contains(name))
                trimmed.Properties.remove(name);
    if (depth != 0)
        for (const DBusMenuItem& child : item.Children)
            trimmed.Children.push_back(Trimmed(child, depth < 0 ? depth : depth - 1, names));
    return trimmed;
}

} // namespace

DBusMenuExporter::DBusMenuExporter(const QDBusConnection& connection, const QString& path)
    : FConnection(connection), FPath(path) {
    RegisterTypes();
    FLayout = LayoutOf(nullptr, [](QAction*) { return 0; });
    new DBusMenuAdaptor(this);
    FConnection.registerObject(FPath, this, QDBusConnection::ExportAdaptors);
}

DBusMenuExporter::~DBusMenuExporter() {
    FConnection.unregisterObject(FPath);
}

void DBusMenuExporter::SetMenu(QMenu* menu) {
    FMenu = menu;
    Refresh();
}

QString DBusMenuExporter::Label(const QString& text) {
    QString label;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'_')
            label += QStringLiteral("__");
        else if (c != u'&')
            label += c;
        else if (i + 1 < text.size())
            // "&&" is an ampersand; "&x" makes x the mnemonic.
            label += text[++i] == u'&' ? QStringLiteral("&") : QStringLiteral("_") + text[i];
    }
    return label;
}

DBusMenuItem DBusMenuExporter::LayoutOf(QMenu* menu, const std::function<int(QAction*)>& idOf) {
    return {
        0, {{QStringLiteral("children-display"), QStringLiteral("submenu")}}, ItemsOf(menu, idOf)};
}

std::optional<DBusMenuChanges> DBusMenuExporter::ChangesBetween(const DBusMenuItem& before,
                                                                const DBusMenuItem& after) {
    DBusMenuChanges changes;
    if (!ChangesInto(before, after, changes))
        return std::nullopt;
    return changes;
}

std::optional<DBusMenuItem> DBusMenuExporter::Subtree(const DBusMenuItem& layout, int id, int depth,
                                                      const QStringList& names) {
    const DBusMenuItem* found = Find(layout, id);
    if (!found)
        return std::nullopt;
    return Trimmed(*found, depth, names);
}

int DBusMenuExporter::IdOf(QAction* action) {
    const auto found = FIds.find(action);
    if (found != FIds.end())
        return found->second;
    const int id = ++FLastId;
    FIds.emplace(action, id);
    FActions.emplace(id, action);
    connect(action, &QObject::destroyed, this, [this, action, id] {
        FIds.erase(action);
        FActions.erase(id);
    });
    return id;
}

QAction* DBusMenuExporter::ActionOf(int id) const {
    const auto found = FActions.find(id);
    return found == FActions.end() ? nullptr : found->second.data();
}

void DBusMenuExporter::Refresh() {
    FRefreshQueued = false;
    WatchMenus(FMenu);
    DBusMenuItem layout = LayoutOf(FMenu, [this](QAction* action) { return IdOf(action); });
    const std::optional<DBusMenuChanges> changes = ChangesBetween(FLayout, layout);
    FLayout = std::move(layout);
    if (!changes) {
        ++FRevision;
        emit LayoutUpdated(FRevision, 0);
    } else if (!changes->Updated.isEmpty() || !changes->Removed.isEmpty()) {
        emit ItemsPropertiesUpdated(changes->Updated, changes->Removed);
    }
}

void DBusMenuExporter::RefreshSoon() {
    // A caption, a mark and an item added together are told as one change.
    if (std::exchange(FRefreshQueued, true))
        return;
    QTimer::singleShot(0, this, [this] {
        if (FRefreshQueued)
            Refresh();
    });
}

void DBusMenuExporter::WatchMenus(QMenu* menu) {
    if (!menu)
        return;
    std::erase_if(FWatched, [](const QPointer<QMenu>& watched) { return !watched; });
    if (std::find(FWatched.begin(), FWatched.end(), menu) == FWatched.end()) {
        menu->installEventFilter(this);
        FWatched.emplace_back(menu);
    }
    for (QAction* action : menu->actions())
        WatchMenus(action->menu());
}

bool DBusMenuExporter::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionChanged:
    case QEvent::ActionRemoved:
        RefreshSoon();
        break;
    default:
        break;
    }
    return false;
}

uint DBusMenuExporter::GetLayout(int parentId, int depth, const QStringList& names,
                                 DBusMenuItem& layout) {
    if (FRefreshQueued)
        Refresh();
    if (const std::optional<DBusMenuItem> found = Subtree(FLayout, parentId, depth, names))
        layout = *found;
    else if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no item %1").arg(parentId));
    return FRevision;
}

QList<DBusMenuItemProperties> DBusMenuExporter::GetGroupProperties(const QList<int>& ids,
                                                                   const QStringList& names) {
    if (FRefreshQueued)
        Refresh();
    QList<DBusMenuItemProperties> properties;
    for (const int id : ids)
        if (const std::optional<DBusMenuItem> item = Subtree(FLayout, id, 0, names))
            properties.append({id, item->Properties});
    return properties;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name) {
    if (FRefreshQueued)
        Refresh();
    const DBusMenuItem* item = Find(FLayout, id);
    if (!item || !item->Properties.contains(name)) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs,
                           QStringLiteral("no property %1 of item %2").arg(name).arg(id));
        return QDBusVariant(QVariant(0));
    }
    return QDBusVariant(item->Properties.value(name));
}

void DBusMenuExporter::Event(int id, const QString& eventId) {
    if (id == 0 && (eventId == QStringLiteral("opened") || eventId == QStringLiteral("closed")))
        SetOpen(eventId == QStringLiteral("opened"));
    if (eventId == QStringLiteral("clicked"))
        SetOpen(false);
    QAction* action = ActionOf(id);
    if (eventId != QStringLiteral("clicked") || !action || action->isSeparator() ||
        action->menu() || !action->isEnabled())
        return;
    // The panel hears its answer first: the command may open a window or end the program.
    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
}

void DBusMenuExporter::SetOpen(bool open, QDeadlineTimer until) {
    FOpenUntil = until;
    if (open == FOpen)
        return;
    FOpen = open;
    emit OpenChanged(open);
}

bool DBusMenuExporter::AboutToShow(int id) {
    // The root about to be shown: open, until the panel tells more.
    if (id == 0 && !Open())
        SetOpen(true, QDeadlineTimer(FUntoldClosingHold));
    QMenu* menu = FMenu;
    if (id != 0) {
        QAction* action = ActionOf(id);
        menu = action ? action->menu() : nullptr;
    }
    if (menu)
        emit menu->aboutToShow();
    const uint revision = FRevision;
    Refresh();
    return FRevision != revision;
}

DBusMenuAdaptor::DBusMenuAdaptor(DBusMenuExporter* menu) : QDBusAbstractAdaptor(menu), FMenu(menu) {
    connect(menu, &DBusMenuExporter::ItemsPropertiesUpdated, this,
            &DBusMenuAdaptor::ItemsPropertiesUpdated);
    connect(menu, &DBusMenuExporter::LayoutUpdated, this, &DBusMenuAdaptor::LayoutUpdated);
}

QString DBusMenuAdaptor::TextDirection() const {
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                 : QStringLiteral("ltr");
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                DBusMenuItem& layout) {
    return FMenu->GetLayout(parentId, recursionDepth, propertyNames, layout);
}

QList<DBusMenuItemProperties>
DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames) {
    return FMenu->GetGroupProperties(ids, propertyNames);
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name) {
    return FMenu->GetProperty(id, name);
}

void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    FMenu->Event(id, eventId);
}

QList<int> DBusMenuAdaptor::EventGroup(const QList<DBusMenuEvent>& events) {
    // A group is what one action of the user did: it runs one command at most, however many
    // clicks a panel (or anyone on the bus) puts in it.
    QList<int> unknown;
    bool clicked = false;
    for (const DBusMenuEvent& event : events) {
        if (!DBusMenuExporter::Subtree(FMenu->Layout(), event.Id, 0, {})) {
            unknown.append(event.Id);
            continue;
        }
        const bool click = event.EventId == QStringLiteral("clicked");
        if (!(click && clicked))
            FMenu->Event(event.Id, event.EventId);
        clicked = clicked || click;
    }
    return unknown;
}

bool DBusMenuAdaptor::AboutToShow(int id) {
    return FMenu->AboutToShow(id);
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    QList<int> updates;
    for (const int id : ids) {
        if (!DBusMenuExporter::Subtree(FMenu->Layout(), id, 0, {}))
            idErrors.append(id);
        else if (FMenu->AboutToShow(id))
            updates.append(id);
    }
    return updates;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item) {
    argument.beginStructure();
    argument << item.Id << item.Properties;
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuItem& child : item.Children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item) {
    argument.beginStructure();
    argument >> item.Id >> item.Properties;
    item.Children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        item.Children.push_back(qdbus_cast<DBusMenuItem>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item) {
    argument.beginStructure();
    argument << item.Id << item.Properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item) {
    argument.beginStructure();
    argument >> item.Id >> item.Properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemRemoved& item) {
    argument.beginStructure();
    argument << item.Id << item.Names;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemRemoved& item) {
    argument.beginStructure();
    argument >> item.Id >> item.Names;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event) {
    argument.beginStructure();
    argument << event.Id << event.EventId << event.Data << event.Timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event) {
    argument.beginStructure();
    argument >> event.Id >> event.EventId >> event.Data >> event.Timestamp;
    argument.endStructure();
    return argument;
}

} // namespace platform
