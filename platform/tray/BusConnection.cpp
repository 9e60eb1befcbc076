/*
 * Runs a private libdbus connection on Qt's event loop and writes and reads typed message
 * arguments. libdbus hands over its watches and timeouts, which become socket notifiers and
 * timers; when one fires, libdbus does its work and Dispatch then delivers the queued messages.
 * Signals reach the listeners through a filter, and other messages the handler stored for their
 * object path. AnswerStandardCall shows the usual round: read with BusReader, fill a reply with
 * BusWriter, send it with Answer. Writer and reader each keep a stack of iterators, the innermost
 * container on top, and do no more message work after their first failure.
 */
#include "platform/tray/BusConnection.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

namespace platform {

namespace {

// A watch's notifiers, one for reading and one for writing (libdbus makes a watch of each).
struct WatchNotifiers {
    std::unique_ptr<QSocketNotifier> Read;
    std::unique_ptr<QSocketNotifier> Write;
};

void SetEnabled(WatchNotifiers& notifiers, bool enabled) {
    for (QSocketNotifier* notifier : {notifiers.Read.get(), notifiers.Write.get()})
        if (notifier)
            notifier->setEnabled(enabled);
}

} // namespace

BusConnection::BusConnection() {
    DBusError error;
    dbus_error_init(&error);
    // Private: our watches and dispatching must not meet another user of a shared connection.
    // The address is read now, as libdbus reads it once a process for the bus it names.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // dbus_bus_get_private also registers with the bus. A connection opened by address has to do
    // so itself, because the bus accepts no other message before that greeting.
    if (address.isEmpty()) {
        FConnection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    } else if ((FConnection = dbus_connection_open_private(address.constData(), &error)) &&
               !dbus_bus_register(FConnection, &error)) {
        // A private connection must be closed before its last reference is dropped; libdbus does
        // not close it by itself.
        dbus_connection_close(FConnection);
        dbus_connection_unref(FConnection);
        FConnection = nullptr;
    }
    dbus_error_free(&error);
    if (!FConnection)
        return;
    // Connections from dbus_bus_get_private end the process by default when the bus goes away; the
    // program is to live on.
    dbus_connection_set_exit_on_disconnect(FConnection, false);
    // libdbus calls AddWatch at once for the watches it already has, so the notifiers exist when
    // this returns.
    dbus_connection_set_watch_functions(FConnection, AddWatch, RemoveWatch, ToggleWatch, this,
                                        nullptr);
    dbus_connection_set_timeout_functions(FConnection, AddTimeout, RemoveTimeout, ToggleTimeout,
                                          this, nullptr);
    dbus_connection_set_dispatch_status_function(FConnection, DispatchStatusChanged, this, nullptr);
    dbus_connection_add_filter(FConnection, OnSignal, this, nullptr);
    // Messages may have arrived during registration, before the status function was set, and
    // nothing else would announce them.
    DispatchSoon();
}

BusConnection::~BusConnection() {
    if (!FConnection)
        return;
    dbus_connection_remove_filter(FConnection, OnSignal, this);
    for (const auto& [path, handler] : FHandlers)
        dbus_connection_unregister_object_path(FConnection, path.toUtf8().constData());
    // Our notifiers and timers go now, before the connection: nothing calls back into this.
    dbus_connection_set_dispatch_status_function(FConnection, nullptr, nullptr, nullptr);
    // Replacing the functions with null makes libdbus call RemoveWatch, and below RemoveTimeout,
    // for what is still there. That frees the notifiers and timers while the connection is still
    // valid.
    dbus_connection_set_watch_functions(FConnection, nullptr, nullptr, nullptr, nullptr, nullptr);
    dbus_connection_set_timeout_functions(FConnection, nullptr, nullptr, nullptr, nullptr, nullptr);
    dbus_connection_close(FConnection);
    dbus_connection_unref(FConnection);
}

QString BusConnection::UniqueName() const {
    const char* name = FConnection ? dbus_bus_get_unique_name(FConnection) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

// Blocks until the bus has replied. Without DO_NOT_QUEUE the bus would put us in line behind the
// present owner; with it a taken name fails at once. On an error the result is -1, which matches
// neither success value.
bool BusConnection::RequestName(const QString& name) {
    if (!FConnection)
        return false;
    DBusError error;
    dbus_error_init(&error);
    const int result = dbus_bus_request_name(FConnection, name.toUtf8().constData(),
                                             DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    dbus_error_free(&error);
    return result == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER ||
           result == DBUS_REQUEST_NAME_REPLY_ALREADY_OWNER;
}

void BusConnection::Serve(const QString& path, Handler handler) {
    if (!FConnection)
        return;
    static const DBusObjectPathVTable table{nullptr, OnMessage, nullptr, nullptr, nullptr, nullptr};
    // Serving a path again only swaps its handler. The registration stays, since libdbus refuses a
    // second one for the same path and OnMessage looks the handler up by path for each message.
    const auto [entry, added] = FHandlers.insert_or_assign(path, std::move(handler));
    if (added)
        dbus_connection_register_object_path(FConnection, path.toUtf8().constData(), &table, this);
}

void BusConnection::StopServing(const QString& path) {
    if (FConnection && FHandlers.erase(path))
        dbus_connection_unregister_object_path(FConnection, path.toUtf8().constData());
}

void BusConnection::Listen(const char* interface, const char* member, SignalHandler handler) {
    if (!FConnection)
        return;
    const QByteArray rule =
        QByteArrayLiteral("type='signal',interface='") + interface + "',member='" + member + "'";
    // Not waited for: the rule is in place before any later message of ours reaches the bus.
    dbus_bus_add_match(FConnection, rule.constData(), nullptr);
    // The names are copied into the listener, so the caller's strings need not outlive this call.
    // OnSignal compares them again, because the filter sees the signals of every rule on this
    // connection.
    FListeners.push_back({interface, member, std::move(handler)});
}

// Only queues the message; the write notifier sends it later. libdbus takes its own reference, so
// the caller keeps and releases its own. A null message, as a failed allocation gives, returns
// false.
bool BusConnection::Send(DBusMessage* message) {
    return FConnection && message && dbus_connection_send(FConnection, message, nullptr);
}

void BusConnection::Answer(DBusMessage* call, DBusMessage* answer) {
    if (!dbus_message_get_no_reply(call))
        Send(answer);
}

void BusConnection::AnswerError(DBusMessage* call, const char* name, const QString& text) {
    const BusMessage error(dbus_message_new_error(call, name, text.toUtf8().constData()));
    Answer(call, error.get());
}

BusMessage BusConnection::Signal(const QString& path, const char* interface, const char* name) {
    return BusMessage(dbus_message_new_signal(path.toUtf8().constData(), interface, name));
}

// True means the call has been answered, be it with an error, so the caller must not answer it
// again. Introspection is built from the fixed standard interfaces followed by the object's own
// XML.
bool BusConnection::AnswerStandardCall(DBusMessage* call, const BusInterface& interface) {
    if (dbus_message_is_method_call(call, DBUS_INTERFACE_INTROSPECTABLE, "Introspect")) {
        const QByteArray xml =
            QByteArrayLiteral(DBUS_INTROSPECT_1_0_XML_DOCTYPE_DECL_NODE
                              "<node>\n"
                              " <interface name=\"" DBUS_INTERFACE_INTROSPECTABLE "\">\n"
                              "  <method name=\"Introspect\">"
                              "<arg name=\"xml_data\" type=\"s\" direction=\"out\"/></method>\n"
                              " </interface>\n"
                              " <interface name=\"" DBUS_INTERFACE_PROPERTIES "\">\n"
                              "  <method name=\"Get\"><arg name=\"interface_name\" type=\"s\" "
                              "direction=\"in\"/><arg name=\"property_name\" type=\"s\" "
                              "direction=\"in\"/><arg name=\"value\" type=\"v\" "
                              "direction=\"out\"/></method>\n"
                              "  <method name=\"GetAll\"><arg name=\"interface_name\" type=\"s\" "
                              "direction=\"in\"/><arg name=\"values\" type=\"a{sv}\" "
                              "direction=\"out\"/></method>\n"
                              "  <method name=\"Set\"><arg name=\"interface_name\" type=\"s\" "
                              "direction=\"in\"/><arg name=\"property_name\" type=\"s\" "
                              "direction=\"in\"/><arg name=\"value\" type=\"v\" "
                              "direction=\"in\"/></method>\n"
                              " </interface>\n") +
            interface.Introspection + "</node>\n";
        const BusMessage answer(dbus_message_new_method_return(call));
        BusWriter(answer.get()).String(QString::fromUtf8(xml));
        Answer(call, answer.get());
        return true;
    }
    const bool get = dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "Get");
    const bool getAll = dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "GetAll");
    const bool set = dbus_message_is_method_call(call, DBUS_INTERFACE_PROPERTIES, "Set");
    if (!get && !getAll && !set)
        return false;
    // Checked before reading, so the reads below find the types they expect: two strings for Get,
    // one for GetAll, and two strings and a variant for Set.
    if (!dbus_message_has_signature(call, get ? "ss" : getAll ? "s" : "ssv")) {
        AnswerError(call, DBUS_ERROR_INVALID_ARGS, QStringLiteral("wrong arguments"));
        return true;
    }
    BusReader reader(call);
    const QString asked = reader.String();
    // Some callers leave the interface empty where they mean the object's one.
    if (!asked.isEmpty() && asked != QLatin1String(interface.Name)) {
        AnswerError(call, DBUS_ERROR_UNKNOWN_INTERFACE, QStringLiteral("no interface ") + asked);
        return true;
    }
    const BusMessage answer(dbus_message_new_method_return(call));
    BusWriter writer(answer.get());
    if (getAll) {
        writer.Open(DBUS_TYPE_ARRAY, "{sv}");
        // Each entry is a name followed by a variant, so WriteProperty must write exactly one
        // variant for the property; more or less would break the dictionary entry.
        for (const char* property : interface.Properties) {
            writer.Open(DBUS_TYPE_DICT_ENTRY).String(QString::fromLatin1(property));
            interface.WriteProperty(writer, property);
            writer.Close();
        }
        writer.Close();
        Answer(call, answer.get());
        return true;
    }
    const QString name = reader.String();
    const auto known = std::find_if(interface.Properties.begin(), interface.Properties.end(),
                                    [&name](const char* property) { return name == property; });
    // The name is checked before the kind of call: Set on an unknown property reports it as
    // unknown, on a known one as read-only. The value passed to Set is never read.
    if (known == interface.Properties.end()) {
        AnswerError(call, DBUS_ERROR_UNKNOWN_PROPERTY, QStringLiteral("no property ") + name);
    } else if (set) {
        AnswerError(call, DBUS_ERROR_PROPERTY_READ_ONLY, QStringLiteral("read-only ") + name);
    } else {
        interface.WriteProperty(writer, *known);
        Answer(call, answer.get());
    }
    return true;
}

// Looks up the exact path; data is the connection that Serve registered. A handler returning false
// leaves the message to libdbus.
DBusHandlerResult BusConnection::OnMessage(DBusConnection*, DBusMessage* message, void* data) {
    auto* self = static_cast<BusConnection*>(data);
    const auto handler = self->FHandlers.find(QString::fromUtf8(dbus_message_get_path(message)));
    if (handler != self->FHandlers.end() && handler->second(message))
        return DBUS_HANDLER_RESULT_HANDLED;
    // libdbus answers unknown calls with an error, and introspection of the paths above ours.
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// The filter runs before the object path handlers and sees every incoming message. It reports each
// as not handled, even after listeners took it, so that several listeners and any later handling
// get their turn.
DBusHandlerResult BusConnection::OnSignal(DBusConnection*, DBusMessage* message, void* data) {
    auto* self = static_cast<BusConnection*>(data);
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    for (const Listener& listener : self->FListeners)
        if (dbus_message_is_signal(message, listener.Interface.constData(),
                                   listener.Member.constData()))
            listener.Handler(message);
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

void BusConnection::Dispatch() {
    // Cleared before the loop, so data announced while handlers run can queue another round.
    FDispatchQueued = false;
    // A handler that runs an event loop of its own must not dispatch again inside this one;
    // what comes meanwhile waits in the queue for the loop below.
    if (!FConnection || FDispatching)
        return;
    FDispatching = true;
    // Each call delivers at most one message, so the loop goes on while more are waiting. It also
    // ends when libdbus lacks memory.
    while (dbus_connection_dispatch(FConnection) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    FDispatching = false;
}

// Many status changes before the event loop runs again lead to one queued Dispatch: the first sets
// the flag, the others find it set.
void BusConnection::DispatchSoon() {
    if (!std::exchange(FDispatchQueued, true))
        QMetaObject::invokeMethod(this, &BusConnection::Dispatch, Qt::QueuedConnection);
}

void BusConnection::DispatchStatusChanged(DBusConnection*, DBusDispatchStatus status, void* data) {
    // Called with the connection locked: the dispatch comes after.
    if (status == DBUS_DISPATCH_DATA_REMAINS)
        static_cast<BusConnection*>(data)->DispatchSoon();
}

dbus_bool_t BusConnection::AddWatch(DBusWatch* watch, void* data) {
    auto* self = static_cast<BusConnection*>(data);
    auto* notifiers = new WatchNotifiers;
    const int fd = dbus_watch_get_unix_fd(watch);
    const unsigned flags = dbus_watch_get_flags(watch);
    const auto make = [&](QSocketNotifier::Type type, unsigned condition) {
        auto notifier = std::make_unique<QSocketNotifier>(fd, type);
        // dbus_watch_handle may remove this very watch, so only self is used after it. Dispatching
        // right here lets the messages just read be handled in the same wake-up.
        QObject::connect(notifier.get(), &QSocketNotifier::activated, self,
                         [self, watch, condition] {
                             dbus_watch_handle(watch, condition);
                             self->Dispatch();
                         });
        return notifier;
    };
    if (flags & DBUS_WATCH_READABLE)
        notifiers->Read = make(QSocketNotifier::Read, DBUS_WATCH_READABLE);
    if (flags & DBUS_WATCH_WRITABLE)
        notifiers->Write = make(QSocketNotifier::Write, DBUS_WATCH_WRITABLE);
    // A new notifier starts enabled, while libdbus may hand over a watch that is disabled for now.
    SetEnabled(*notifiers, dbus_watch_get_enabled(watch));
    // No free function is given, so RemoveWatch alone deletes the notifiers.
    dbus_watch_set_data(watch, notifiers, nullptr);
    return true;
}

void BusConnection::RemoveWatch(DBusWatch* watch, void*) {
    auto* notifiers = static_cast<WatchNotifiers*>(dbus_watch_get_data(watch));
    dbus_watch_set_data(watch, nullptr, nullptr);
    if (!notifiers)
        return;
    // Possibly from inside a notifier's own signal: it is deleted once that has returned.
    for (auto* notifier : {notifiers->Read.release(), notifiers->Write.release()})
        if (notifier) {
            // Disabled at once, since the deletion comes later and the descriptor may be closed
            // before then. They were released from their owners, so deleting the struct below
            // leaves them alone.
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    delete notifiers;
}

// libdbus enables its write watch only while it has something to send. A notifier left on would
// fire without pause, because an idle socket is nearly always writable.
void BusConnection::ToggleWatch(DBusWatch* watch, void*) {
    if (auto* notifiers = static_cast<WatchNotifiers*>(dbus_watch_get_data(watch)))
        SetEnabled(*notifiers, dbus_watch_get_enabled(watch));
}

dbus_bool_t BusConnection::AddTimeout(DBusTimeout* timeout, void* data) {
    auto* self = static_cast<BusConnection*>(data);
    auto* timer = new QTimer(self);
    // A libdbus timeout keeps firing at its interval until it is disabled or removed, hence a
    // repeating timer.
    timer->setSingleShot(false);
    QObject::connect(timer, &QTimer::timeout, self, [self, timeout] {
        dbus_timeout_handle(timeout);
        self->Dispatch();
    });
    dbus_timeout_set_data(timeout, timer, nullptr);
    // Starts the timer if the timeout is enabled. It must follow the line above, because
    // ToggleTimeout finds the timer through the timeout's data.
    ToggleTimeout(timeout, data);
    return true;
}

void BusConnection::RemoveTimeout(DBusTimeout* timeout, void*) {
    auto* timer = static_cast<QTimer*>(dbus_timeout_get_data(timeout));
    dbus_timeout_set_data(timeout, nullptr, nullptr);
    if (timer) {
        timer->stop();
        // The removal may come from dbus_timeout_handle inside this timer's own signal, so the
        // timer has to survive until that returns.
        timer->deleteLater();
    }
}

void BusConnection::ToggleTimeout(DBusTimeout* timeout, void*) {
    auto* timer = static_cast<QTimer*>(dbus_timeout_get_data(timeout));
    if (!timer)
        return;
    // The interval is read anew here, as libdbus may change it between toggles; starting a running
    // timer restarts it.
    if (dbus_timeout_get_enabled(timeout))
        timer->start(dbus_timeout_get_interval(timeout));
    else
        timer->stop();
}

// The bottom iterator writes to the message itself; Open puts one on top for each container.
BusWriter::BusWriter(DBusMessage* message) {
    dbus_message_iter_init_append(message, &FIters.emplace_back());
}

// value points to the value, which for a string or path is itself a pointer to the text. After a
// failure nothing more is appended, so a chain of calls needs one check of Ok() at its end.
BusWriter& BusWriter::Basic(int type, const void* value) {
    FOk = FOk && dbus_message_iter_append_basic(&Current(), type, value);
    return *this;
}

BusWriter& BusWriter::Int(int value) {
    const dbus_int32_t v = value;
    return Basic(DBUS_TYPE_INT32, &v);
}

BusWriter& BusWriter::UInt(uint value) {
    const dbus_uint32_t v = value;
    return Basic(DBUS_TYPE_UINT32, &v);
}

BusWriter& BusWriter::Bool(bool value) {
    // D-Bus booleans take 32 bits in libdbus; the address of a one-byte bool would make it read
    // past the value.
    const dbus_bool_t v = value;
    return Basic(DBUS_TYPE_BOOLEAN, &v);
}

BusWriter& BusWriter::String(const QString& value) {
    // Kept in a variable so the text lives until libdbus has copied it into the message.
    const QByteArray utf8 = value.toUtf8();
    const char* text = utf8.constData();
    return Basic(DBUS_TYPE_STRING, &text);
}

BusWriter& BusWriter::ObjectPath(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    const char* text = utf8.constData();
    return Basic(DBUS_TYPE_OBJECT_PATH, &text);
}

BusWriter& BusWriter::Bytes(const QByteArray& value) {
    Open(DBUS_TYPE_ARRAY, DBUS_TYPE_BYTE_AS_STRING);
    const char* data = value.constData();
    // Appends the bytes as one block and takes the address of the data pointer, not the pointer
    // itself.
    FOk = FOk && dbus_message_iter_append_fixed_array(&Current(), DBUS_TYPE_BYTE, &data,
                                                      int(value.size()));
    return Close();
}

BusWriter& BusWriter::Strings(const QStringList& values) {
    Open(DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING);
    for (const QString& value : values)
        String(value);
    return Close();
}

// An empty list still writes a valid empty array, since Open has already given the element type.
BusWriter& BusWriter::Ints(const QList<int>& values) {
    Open(DBUS_TYPE_ARRAY, DBUS_TYPE_INT32_AS_STRING);
    for (const int value : values)
        Int(value);
    return Close();
}

// Calls Variant for each value, and Variant calls Map for a nested map, so maps may hold maps to
// any depth libdbus allows.
BusWriter& BusWriter::Map(const QVariantMap& values) {
    Open(DBUS_TYPE_ARRAY, "{sv}");
    for (auto value = values.begin(); value != values.end(); ++value)
        Open(DBUS_TYPE_DICT_ENTRY).String(value.key()).Variant(value.value()).Close();
    return Close();
}

BusWriter& BusWriter::Variant(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Open(DBUS_TYPE_VARIANT, DBUS_TYPE_BOOLEAN_AS_STRING).Bool(value.toBool()).Close();
    case QMetaType::Int:
        return Open(DBUS_TYPE_VARIANT, DBUS_TYPE_INT32_AS_STRING).Int(value.toInt()).Close();
    case QMetaType::UInt:
        return Open(DBUS_TYPE_VARIANT, DBUS_TYPE_UINT32_AS_STRING).UInt(value.toUInt()).Close();
    case QMetaType::QStringList:
        return Open(DBUS_TYPE_VARIANT, "as").Strings(value.toStringList()).Close();
    case QMetaType::QByteArray:
        return Open(DBUS_TYPE_VARIANT, "ay").Bytes(value.toByteArray()).Close();
    case QMetaType::QVariantMap:
        return Open(DBUS_TYPE_VARIANT, "a{sv}").Map(value.toMap()).Close();
    default:
        // Every other type goes out as its text: a double 1.5 becomes the string "1.5", and a
        // value without a text form an empty string.
        return Open(DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING).String(value.toString()).Close();
    }
}

BusWriter& BusWriter::Open(int type, const char* signature) {
    // Taken before the child is pushed, after which Current() would name the child. Growing a
    // deque at its end leaves this reference valid.
    DBusMessageIter& parent = Current();
    // Pushed even after a failure, so that each Close has an iterator to pop and the stack stays
    // balanced.
    DBusMessageIter& child = FIters.emplace_back();
    FOk = FOk && dbus_message_iter_open_container(&parent, type, signature, &child);
    return *this;
}

// Needs a matching Open: the parent is the iterator just below the top, and the message's own
// iterator must stay.
BusWriter& BusWriter::Close() {
    FOk = FOk && dbus_message_iter_close_container(&FIters[FIters.size() - 2], &FIters.back());
    FIters.pop_back();
    return *this;
}

// For a message without arguments the iterator stands at the end, so More() is false and the first
// typed read fails.
BusReader::BusReader(DBusMessage* message) {
    dbus_message_iter_init(message, &FIters.emplace_back());
}

// A mismatch is remembered: later checks fail even where the type would fit, so one Ok() after a
// series of reads covers them all.
bool BusReader::Is(int type) {
    FOk = FOk && dbus_message_iter_get_arg_type(&FIters.back()) == type;
    return FOk;
}

// T must have the size libdbus writes for type. On a mismatch the result is zero or null and the
// iterator does not move.
template <typename T> T BusReader::Basic(int type) {
    T value{};
    if (Is(type)) {
        dbus_message_iter_get_basic(&FIters.back(), &value);
        dbus_message_iter_next(&FIters.back());
    }
    return value;
}

int BusReader::Int() {
    return Basic<dbus_int32_t>(DBUS_TYPE_INT32);
}

uint BusReader::UInt() {
    return Basic<dbus_uint32_t>(DBUS_TYPE_UINT32);
}

QString BusReader::String() {
    // The pointer belongs to the message, so the text is copied here. A failed read gives null,
    // which becomes an empty QString.
    return QString::fromUtf8(Basic<const char*>(DBUS_TYPE_STRING));
}

template <typename List, typename Read> List BusReader::ArrayOf(Read read) {
    List values;
    if (!Is(DBUS_TYPE_ARRAY))
        return values;
    Enter();
    // Both tests are needed: a failed read does not step forward, so More() alone would stay true
    // for ever. Asking Ints() of an array of strings fails at the first element and returns an
    // empty list.
    while (FOk && More())
        values.append((this->*read)());
    Leave();
    return values;
}

QStringList BusReader::Strings() {
    return ArrayOf<QStringList>(&BusReader::String);
}

QList<int> BusReader::Ints() {
    return ArrayOf<QList<int>>(&BusReader::Int);
}

// Steps over one whole value, a container with all it holds included; at the end of the level it
// fails.
void BusReader::Skip() {
    FOk = FOk && More();
    if (FOk)
        dbus_message_iter_next(&FIters.back());
}

void BusReader::Enter() {
    const int type = dbus_message_iter_get_arg_type(&FIters.back());
    FOk = FOk && (type == DBUS_TYPE_ARRAY || type == DBUS_TYPE_STRUCT ||
                  type == DBUS_TYPE_VARIANT || type == DBUS_TYPE_DICT_ENTRY);
    if (!FOk)
        return;
    // Named before the child is pushed, as the order in which the call's arguments are evaluated
    // is not fixed and back() could already be the child.
    DBusMessageIter& parent = FIters.back();
    dbus_message_iter_recurse(&parent, &FIters.emplace_back());
}

void BusReader::Leave() {
    // The bottom iterator belongs to the message and is never popped; a Leave without an Enter
    // counts as a failure.
    if (FIters.size() < 2) {
        FOk = false;
        return;
    }
    FIters.pop_back();
    // The parent still stands at the container, so one step passes all of it, even if its contents
    // were only partly read.
    dbus_message_iter_next(&FIters.back());
}

bool BusReader::More() const {
    // A const iterator cannot be asked; the type is read from a copy.
    DBusMessageIter at = FIters.back();
    return dbus_message_iter_get_arg_type(&at) != DBUS_TYPE_INVALID;
}

} // namespace platform
