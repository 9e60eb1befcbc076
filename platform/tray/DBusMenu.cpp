/*
 * Exports a QMenu over D-Bus as com.canonical.dbusmenu. Edits to the menu reach eventFilter, which
 * queues one Refresh; Refresh reads the menu into a tree of items, compares it with the tree read
 * before and emits either property changes or a raised layout revision, which the Send methods put
 * on the bus. Calls from the bus enter through Answer, which reads the arguments, runs the
 * matching method and writes the reply. Both sides share FLayout: queries read it and not the live
 * menu, so they first run a refresh that is still queued.
 */
#include "platform/tray/DBusMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Must stay equal to the interface name inside the XML below, since calls are matched and signals
// sent under this one.
const char* const MenuInterface = "com.canonical.dbusmenu";

// The "in" types of a method, joined, are the signature Answer compares: i, i and as of GetLayout
// make "iias". Change both together, or a call made as described here is not recognised.
const char* const MenuIntrospection = R"xml( <interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout"><arg name="parentId" type="i" direction="in"/><arg name="recursionDepth" type="i" direction="in"/><arg name="propertyNames" type="as" direction="in"/><arg name="revision" type="u" direction="out"/><arg name="layout" type="(ia{sv}av)" direction="out"/></method>
  <method name="GetGroupProperties"><arg name="ids" type="ai" direction="in"/><arg name="propertyNames" type="as" direction="in"/><arg name="properties" type="a(ia{sv})" direction="out"/></method>
  <method name="GetProperty"><arg name="id" type="i" direction="in"/><arg name="name" type="s" direction="in"/><arg name="value" type="v" direction="out"/></method>
  <method name="Event"><arg name="id" type="i" direction="in"/><arg name="eventId" type="s" direction="in"/><arg name="data" type="v" direction="in"/><arg name="timestamp" type="u" direction="in"/></method>
  <method name="EventGroup"><arg name="events" type="a(isvu)" direction="in"/><arg name="idErrors" type="ai" direction="out"/></method>
  <method name="AboutToShow"><arg name="id" type="i" direction="in"/><arg name="needUpdate" type="b" direction="out"/></method>
  <method name="AboutToShowGroup"><arg name="ids" type="ai" direction="in"/><arg name="updatesNeeded" type="ai" direction="out"/><arg name="idErrors" type="ai" direction="out"/></method>
  <signal name="ItemsPropertiesUpdated"><arg name="updatedProps" type="a(ia{sv})"/><arg name="removedProps" type="a(ias)"/></signal>
  <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
  <signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
 </interface>
)xml";

// (ia{sv}av), the children each in a variant.
void WriteItem(BusWriter& writer, const DBusMenuItem& item) {
    // The struct and its child array stay open across the loop; the two Close calls at the end
    // shut the array first, then the struct.
    writer.Open(DBUS_TYPE_STRUCT).Int(item.Id).Map(item.Properties).Open(DBUS_TYPE_ARRAY, "v");
    for (const DBusMenuItem& child : item.Children) {
        // A D-Bus signature cannot contain itself, so a child of the same type has to travel in a
        // variant that carries its own signature.
        writer.Open(DBUS_TYPE_VARIANT, "(ia{sv}av)");
        WriteItem(writer, child);
        writer.Close();
    }
    writer.Close().Close();
}

// An action's properties that differ from dbusmenu's defaults.
QVariantMap PropertiesOf(const QAction& action) {
    QVariantMap properties;
    // Only deviations are stored, so a visible, enabled action has neither "visible" nor
    // "enabled". ChangesInto later reports a return to the default as a removed name, not as an
    // updated value.
    if (!action.isVisible())
        properties.insert(QStringLiteral("visible"), false);
    // A separator ends here with no label, enabled or toggle entries, though "visible" may already
    // be set.
    if (action.isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return properties;
    }
    properties.insert(QStringLiteral("label"), DBusMenuExporter::Label(action.text()));
    if (!action.isEnabled())
        properties.insert(QStringLiteral("enabled"), false);
    if (action.isCheckable()) {
        // Being in a group is not enough for a radio mark: a group whose policy is None lets
        // several actions be checked at once, so its actions get checkmarks.
        const QActionGroup* group = action.actionGroup();
        const bool radio = group && group->exclusionPolicy() != QActionGroup::ExclusionPolicy::None;
        properties.insert(QStringLiteral("toggle-type"),
                          radio ? QStringLiteral("radio") : QStringLiteral("checkmark"));
        // Written for 0 as well as 1, so unchecking shows up as an updated value and not as a
        // removed property.
        properties.insert(QStringLiteral("toggle-state"), action.isChecked() ? 1 : 0);
    }
    if (action.menu())
        properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    return properties;
}

// Reads a menu depth first; a null menu gives an empty list, which ends the recursion. Braced
// initialisers run left to right, so a parent gets its id before its children: with fresh ids, A
// holding B and C, followed by D, become 1, 2, 3 and 4. Hidden actions are listed too, marked by
// their "visible" property.
std::vector<DBusMenuItem> ItemsOf(QMenu* menu, const std::function<int(QAction*)>& idOf) {
    std::vector<DBusMenuItem> items;
    if (!menu)
        return items;
    for (QAction* action : menu->actions())
        items.push_back({idOf(action), PropertiesOf(*action), ItemsOf(action->menu(), idOf)});
    return items;
}

// Compares two trees position by position. False means the structure differs, and changes may then
// be half filled, so the caller has to discard it. A swap is caught by the ids: children 1, 2
// against 2, 1 fail at the first pair.
bool ChangesInto(const DBusMenuItem& before, const DBusMenuItem& after, DBusMenuChanges& changes) {
    if (before.Id != after.Id || before.Children.size() != after.Children.size())
        return false;
    DBusMenuItemProperties updated{after.Id, {}};
    // A property that is new in after reads as an invalid QVariant from before, which differs from
    // its value, so it counts as updated.
    for (auto property = after.Properties.begin(); property != after.Properties.end(); ++property)
        if (before.Properties.value(property.key()) != property.value())
            updated.Properties.insert(property.key(), property.value());
    DBusMenuItemRemoved removed{after.Id, {}};
    // An action enabled again loses its "enabled" entry, so that name lands here and tells the
    // panel to fall back to the default.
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

// Returns a pointer into layout itself, valid only as long as that tree is not replaced; Refresh
// replaces FLayout, so refresh first and search afterwards.
const DBusMenuItem* Find(const DBusMenuItem& layout, int id) {
    if (layout.Id == id)
        return &layout;
    for (const DBusMenuItem& child : layout.Children)
        if (const DBusMenuItem* found = Find(child, id))
            return found;
    return nullptr;
}

// Copies an item down to the given depth. With depth 1 the children come along at depth 0 and
// their own children are dropped; a negative depth is passed on unchanged and so never reaches 0,
// which copies the whole tree.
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

DBusMenuExporter::DBusMenuExporter(BusConnection* connection, const QString& path)
    : FConnection(connection), FPath(path) {
    // Gives a root without children, so a query for item 0 has an answer before a menu is set. The
    // id function is not called, as a null menu has no actions.
    FLayout = LayoutOf(nullptr, [](QAction*) { return 0; });
    if (!FConnection)
        return;
    // Without a connection this point is not reached: the layout is still kept and the signals
    // still emitted, but nothing goes out. The Send methods use FConnection unchecked because they
    // are connected only here.
    FConnection->Serve(FPath, [this](DBusMessage* call) { return Answer(call); });
    connect(this, &DBusMenuExporter::ItemsPropertiesUpdated, this,
            &DBusMenuExporter::SendItemsPropertiesUpdated);
    connect(this, &DBusMenuExporter::LayoutUpdated, this, &DBusMenuExporter::SendLayoutUpdated);
}

// The handler given to Serve holds this, so it has to be withdrawn before the object is gone.
DBusMenuExporter::~DBusMenuExporter() {
    if (FConnection)
        FConnection->StopServing(FPath);
}

// Refreshes at once instead of queueing, so Layout() shows the new menu when this returns. Ids are
// kept across menus: an action found in both keeps its number.
void DBusMenuExporter::SetMenu(QMenu* menu) {
    FMenu = menu;
    Refresh();
}

// Turns "&Save_as && quit" into "_Save__as & quit": "&S" becomes "_S", the underscore is doubled
// so it does not read as a mnemonic, and "&&" shrinks to one ampersand. A single "&" at the very
// end matches no branch and is dropped.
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

// The root's 0 cannot clash with an action's number, because IdOf raises its counter before use
// and so starts at 1.
DBusMenuItem DBusMenuExporter::LayoutOf(QMenu* menu, const std::function<int(QAction*)>& idOf) {
    return {
        0, {{QStringLiteral("children-display"), QStringLiteral("submenu")}}, ItemsOf(menu, idOf)};
}

// Three outcomes: nothing when the structure differs and the partly filled changes are thrown
// away, empty lists when both trees are the same, and filled lists when only properties moved.
std::optional<DBusMenuChanges> DBusMenuExporter::ChangesBetween(const DBusMenuItem& before,
                                                                const DBusMenuItem& after) {
    DBusMenuChanges changes;
    if (!ChangesInto(before, after, changes))
        return std::nullopt;
    return changes;
}

// The result is a copy, so unlike the pointer from Find it outlives a later refresh.
std::optional<DBusMenuItem> DBusMenuExporter::Subtree(const DBusMenuItem& layout, int id, int depth,
                                                      const QStringList& names) {
    const DBusMenuItem* found = Find(layout, id);
    if (!found)
        return std::nullopt;
    return Trimmed(*found, depth, names);
}

// An action keeps its number for as long as it lives, also across refreshes. ChangesInto depends
// on that: renumbering would make every refresh look like a new layout.
int DBusMenuExporter::IdOf(QAction* action) {
    const auto found = FIds.find(action);
    if (found != FIds.end())
        return found->second;
    const int id = ++FLastId;
    FIds.emplace(action, id);
    FActions.emplace(id, action);
    // A new action may be created at the address of a destroyed one, so the entry must go with the
    // action or the newcomer would inherit the old id. The captured pointer serves only as a map
    // key here and is not dereferenced.
    connect(action, &QObject::destroyed, this, [this, action, id] {
        FIds.erase(action);
        FActions.erase(id);
    });
    return id;
}

// Null for an unknown id and also for 0, since the root stands for the menu and has no action.
QAction* DBusMenuExporter::ActionOf(int id) const {
    const auto found = FActions.find(id);
    return found == FActions.end() ? nullptr : found->second.data();
}

void DBusMenuExporter::Refresh() {
    // Cleared first, so a timer still pending from RefreshSoon finds nothing to do.
    FRefreshQueued = false;
    // Runs on each refresh because a submenu may have been attached since the last one and needs
    // watching too.
    WatchMenus(FMenu);
    DBusMenuItem layout = LayoutOf(FMenu, [this](QAction* action) { return IdOf(action); });
    const std::optional<DBusMenuChanges> changes = ChangesBetween(FLayout, layout);
    // The new tree is stored, and the revision raised, before a signal goes out, so a listener
    // that asks back at once reads the new state.
    FLayout = std::move(layout);
    if (!changes) {
        // Only a changed structure raises the revision; property changes leave it alone.
        // AboutToShow relies on this to tell the two apart.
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
    // The flag is tested again because a query or AboutToShow may have refreshed before the timer
    // fires. The context object this drops the timer if the exporter is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (FRefreshQueued)
            Refresh();
    });
}

void DBusMenuExporter::WatchMenus(QMenu* menu) {
    if (!menu)
        return;
    // Entries of destroyed menus go first; the pointers in them have turned null, so a new menu at
    // an old address is not mistaken for one already watched.
    std::erase_if(FWatched, [](const QPointer<QMenu>& watched) { return !watched; });
    if (std::find(FWatched.begin(), FWatched.end(), menu) == FWatched.end()) {
        menu->installEventFilter(this);
        FWatched.emplace_back(menu);
    }
    // Submenus need their own filter, because Qt sends an action's events to the widgets that hold
    // the action, not to the menu above them.
    for (QAction* action : menu->actions())
        WatchMenus(action->menu());
}

// Only notes that something changed; the reading waits for the event loop or the next query.
// Returning false lets the menu handle the event itself.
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

std::optional<DBusMenuItem> DBusMenuExporter::GetLayout(int parentId, int depth,
                                                        const QStringList& names) {
    // A change still waiting for the timer is taken in now, so the answer matches the menu as it
    // stands.
    if (FRefreshQueued)
        Refresh();
    return Subtree(FLayout, parentId, depth, names);
}

QList<DBusMenuItemProperties> DBusMenuExporter::GetGroupProperties(const QList<int>& ids,
                                                                   const QStringList& names) {
    if (FRefreshQueued)
        Refresh();
    QList<DBusMenuItemProperties> properties;
    // Depth 0 spares copying the children, which the answer does not carry. Ids that are not in
    // the menu are left out of the list.
    for (const int id : ids)
        if (const std::optional<DBusMenuItem> item = Subtree(FLayout, id, 0, names))
            properties.append({id, item->Properties});
    return properties;
}

std::optional<QVariant> DBusMenuExporter::GetProperty(int id, const QString& name) {
    if (FRefreshQueued)
        Refresh();
    // Searched only after the refresh above, which may replace the tree that the pointer leads
    // into.
    const DBusMenuItem* item = Find(FLayout, id);
    if (!item || !item->Properties.contains(name))
        return std::nullopt;
    return item->Properties.value(name);
}

// The root's opened and closed events set the open state, while those of submenus do not. A click
// counts as closing whether or not it triggers something, since that is decided further down.
void DBusMenuExporter::Event(int id, const QString& eventId) {
    if (id == 0 && (eventId == QStringLiteral("opened") || eventId == QStringLiteral("closed")))
        SetOpen(eventId == QStringLiteral("opened"));
    if (eventId == QStringLiteral("clicked"))
        SetOpen(false);
    // Unknown ids, the root, separators, submenu entries and disabled actions trigger nothing. The
    // live action is asked, not FLayout, so one disabled a moment ago is already refused.
    QAction* action = ActionOf(id);
    if (eventId != QStringLiteral("clicked") || !action || action->isSeparator() ||
        action->menu() || !action->isEnabled())
        return;
    // The panel hears its answer first: the command may open a window or end the program.
    QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
}

void DBusMenuExporter::SetOpen(bool open, QDeadlineTimer until) {
    // Replaced even when the state stays the same: AboutToShow(0) opens with a deadline, 15000 ms
    // by default, and a following "opened" event must lift it to Forever although FOpen is already
    // true.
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
    // Gives the program's own aboutToShow handlers the chance to fill or update the menu before it
    // is read below.
    if (menu)
        emit menu->aboutToShow();
    // Compared after an immediate refresh: true means the structure changed and the layout has to
    // be fetched again. Changed properties alone give false, as they are told by their signal.
    const uint revision = FRevision;
    Refresh();
    return FRevision != revision;
}

QList<int> DBusMenuExporter::EventGroup(const QList<DBusMenuEvent>& events) {
    // A group is what one action of the user did: it runs one command at most, however many
    // clicks a panel (or anyone on the bus) puts in it.
    QList<int> unknown;
    bool clicked = false;
    for (const DBusMenuEvent& event : events) {
        // Tested before the click is counted, so a click on an unknown item does not use up the
        // one allowed.
        if (!Find(FLayout, event.Id)) {
            unknown.append(event.Id);
            continue;
        }
        const bool click = event.EventId == QStringLiteral("clicked");
        // For clicks on 3 and 5 followed by "closed" on 0, item 3 is handled, 5 is passed over
        // without being reported as unknown, and the closing still counts. The first click uses up
        // the turn even when its item is disabled.
        if (!(click && clicked))
            Event(event.Id, event.EventId);
        clicked = clicked || click;
    }
    return unknown;
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    QList<int> updates;
    for (const int id : ids) {
        // Looked up anew for each id, because AboutToShow refreshes: an item that vanished while
        // an earlier id was handled ends up in idErrors.
        if (!Find(FLayout, id))
            idErrors.append(id);
        else if (AboutToShow(id))
            updates.append(id);
    }
    return updates;
}

// Standard calls go first, answered from the interface description, whose callback writes each
// property as a variant. Then the menu's own methods are matched one by one; false tells the
// caller that the call is not known here.
bool DBusMenuExporter::Answer(DBusMessage* call) {
    const BusInterface interface {
        MenuInterface, MenuIntrospection, {"Version", "TextDirection", "Status", "IconThemePath"},
            [](BusWriter& writer, const char* property) {
                const QString name = QString::fromLatin1(property);
                if (name == QStringLiteral("Version"))
                    writer.Open(DBUS_TYPE_VARIANT, "u").UInt(3).Close();
                else if (name == QStringLiteral("IconThemePath"))
                    writer.Open(DBUS_TYPE_VARIANT, "as").Strings({}).Close();
                else if (name == QStringLiteral("Status"))
                    writer.Variant(QStringLiteral("normal"));
                else
                    writer.Variant(QGuiApplication::layoutDirection() == Qt::RightToLeft
                                       ? QStringLiteral("rtl")
                                       : QStringLiteral("ltr"));
            }
    };
    if (FConnection->AnswerStandardCall(call, interface))
        return true;
    // The signature is checked along with the name, so the branches below can read their arguments
    // in order without testing types. A known method with other arguments falls through to the
    // final false.
    const auto is = [call](const char* method, const char* signature) {
        return dbus_message_is_method_call(call, MenuInterface, method) &&
               dbus_message_has_signature(call, signature);
    };
    const BusMessage answer(dbus_message_new_method_return(call));
    BusWriter writer(answer.get());
    BusReader reader(call);
    if (is("GetLayout", "iias")) {
        // Read into locals because C++ leaves the order of function arguments open, while the
        // reader must follow the order in the message. Only the last read may stay inside the
        // call.
        const int parent = reader.Int();
        const int depth = reader.Int();
        const std::optional<DBusMenuItem> layout = GetLayout(parent, depth, reader.Strings());
        if (!layout) {
            FConnection->AnswerError(call, DBUS_ERROR_INVALID_ARGS,
                                     QStringLiteral("no item %1").arg(parent));
            return true;
        }
        // Taken after GetLayout, which may have refreshed and raised it; read earlier, the number
        // could belong to an older layout.
        writer.UInt(FRevision);
        WriteItem(writer, *layout);
    } else if (is("GetGroupProperties", "aias")) {
        const QList<int> ids = reader.Ints();
        writer.Open(DBUS_TYPE_ARRAY, "(ia{sv})");
        for (const DBusMenuItemProperties& item : GetGroupProperties(ids, reader.Strings()))
            writer.Open(DBUS_TYPE_STRUCT).Int(item.Id).Map(item.Properties).Close();
        writer.Close();
    } else if (is("GetProperty", "is")) {
        const int id = reader.Int();
        const QString name = reader.String();
        const std::optional<QVariant> value = GetProperty(id, name);
        if (!value) {
            FConnection->AnswerError(call, DBUS_ERROR_INVALID_ARGS,
                                     QStringLiteral("no property %1 of item %2").arg(name).arg(id));
            return true;
        }
        writer.Variant(*value);
    } else if (is("Event", "isvu")) {
        const int id = reader.Int();
        Event(id, reader.String());
    } else if (is("EventGroup", "a(isvu)")) {
        QList<DBusMenuEvent> events;
        // This Enter goes into the array, the one in the loop into each struct. The variant has to
        // be skipped to reach the timestamp, so Data stays empty. A failed read ends the loop
        // through Ok().
        reader.Enter();
        while (reader.Ok() && reader.More()) {
            reader.Enter();
            DBusMenuEvent& event = events.emplace_back();
            event.Id = reader.Int();
            event.EventId = reader.String();
            reader.Skip();
            event.Timestamp = reader.UInt();
            reader.Leave();
        }
        writer.Ints(EventGroup(events));
    } else if (is("AboutToShow", "i")) {
        writer.Bool(AboutToShow(reader.Int()));
    } else if (is("AboutToShowGroup", "ai")) {
        QList<int> idErrors;
        // Run as its own statement, since it fills idErrors, which the reply carries after the
        // updates.
        const QList<int> updates = AboutToShowGroup(reader.Ints(), idErrors);
        writer.Ints(updates).Ints(idErrors);
    } else {
        return false;
    }
    // Reached only with a written reply; the error branches have already answered and returned, so
    // a call is not answered twice.
    FConnection->Answer(call, answer.get());
    return true;
}

// Both arrays are written even when one is empty, because the signal's signature is fixed. An item
// can appear in both, with one property changed and another gone back to its default.
void DBusMenuExporter::SendItemsPropertiesUpdated(const QList<DBusMenuItemProperties>& updated,
                                                  const QList<DBusMenuItemRemoved>& removed) {
    const BusMessage signal = BusConnection::Signal(FPath, MenuInterface, "ItemsPropertiesUpdated");
    BusWriter writer(signal.get());
    writer.Open(DBUS_TYPE_ARRAY, "(ia{sv})");
    for (const DBusMenuItemProperties& item : updated)
        writer.Open(DBUS_TYPE_STRUCT).Int(item.Id).Map(item.Properties).Close();
    writer.Close().Open(DBUS_TYPE_ARRAY, "(ias)");
    for (const DBusMenuItemRemoved& item : removed)
        writer.Open(DBUS_TYPE_STRUCT).Int(item.Id).Strings(item.Names).Close();
    writer.Close();
    FConnection->Send(signal.get());
}

// Carries no items, only the revision and the parent; Refresh passes 0, the root, so the whole
// menu is meant.
void DBusMenuExporter::SendLayoutUpdated(uint revision, int parent) {
    const BusMessage signal = BusConnection::Signal(FPath, MenuInterface, "LayoutUpdated");
    BusWriter(signal.get()).UInt(revision).Int(parent);
    FConnection->Send(signal.get());
}

} // namespace platform
