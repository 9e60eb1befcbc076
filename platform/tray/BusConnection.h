#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <dbus/dbus.h>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

class BusWriter;

// An interface of an object on the bus as it describes itself: its name, its introspection
// (<interface> XML), and its properties, all read-only, each value written as a variant.
struct BusInterface {
    const char* Name;
    const char* Introspection;
    std::vector<const char*> Properties;
    std::function<void(BusWriter& writer, const char* property)> WriteProperty;
};

struct BusMessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
// A message of our own, let go of when it goes.
using BusMessage = std::unique_ptr<DBusMessage, BusMessageUnref>;

// A connection of its own to the session bus, served on the thread that made it through Qt's
// event loop: a call is read, answered and its answer written in one wake-up of that thread. (Qt
// D-Bus reads on a thread of its own and hands each call to the object's thread and each answer
// and signal back, two wake-ups a message more; an item answering a panel every second paid for
// them.)
class BusConnection : public QObject {
    Q_OBJECT
public:
    // What a path's handler gets: a call (or any message) to it; false if it is not one it knows.
    using Handler = std::function<bool(DBusMessage* message)>;
    using SignalHandler = std::function<void(DBusMessage* signal)>;

    // The session bus the environment names; see IsOpen.
    BusConnection();
    ~BusConnection() override;
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    bool IsOpen() const { return FConnection != nullptr; }
    // The connection's unique name on the bus (":1.42"), empty when not open.
    QString UniqueName() const;
    // Asks for a well-known name; false if the bus gave it to another or could not be asked.
    bool RequestName(const QString& name);

    // Messages to path go to handler; a method call it does not know is answered with an error.
    void Serve(const QString& path, Handler handler);
    void StopServing(const QString& path);
    // The signals member of interface, from anyone on the bus, go to handler.
    void Listen(const char* interface, const char* member, SignalHandler handler);

    // Sends a message; false if it could not be queued.
    bool Send(DBusMessage* message);
    // Sends answer to call, unless its caller asked for none.
    void Answer(DBusMessage* call, DBusMessage* answer);
    void AnswerError(DBusMessage* call, const char* name, const QString& text);
    // A new signal member of interface from path, its arguments to be written.
    static BusMessage Signal(const QString& path, const char* interface, const char* name);
    // Answers the calls every object takes for interface: Introspect and the Properties
    // interface's. False for any other call.
    bool AnswerStandardCall(DBusMessage* call, const BusInterface& interface);

private:
    struct Listener {
        QByteArray Interface;
        QByteArray Member;
        SignalHandler Handler;
    };
    static dbus_bool_t AddWatch(DBusWatch* watch, void* self);
    static void RemoveWatch(DBusWatch* watch, void* self);
    static void ToggleWatch(DBusWatch* watch, void* self);
    static dbus_bool_t AddTimeout(DBusTimeout* timeout, void* self);
    static void RemoveTimeout(DBusTimeout* timeout, void* self);
    static void ToggleTimeout(DBusTimeout* timeout, void* self);
    static void DispatchStatusChanged(DBusConnection*, DBusDispatchStatus status, void* self);
    static DBusHandlerResult OnMessage(DBusConnection*, DBusMessage* message, void* self);
    static DBusHandlerResult OnSignal(DBusConnection*, DBusMessage* message, void* self);
    void Dispatch();
    void DispatchSoon();

    DBusConnection* FConnection = nullptr;
    std::map<QString, Handler> FHandlers;
    std::vector<Listener> FListeners;
    bool FDispatching = false;
    bool FDispatchQueued = false;
};

// Writes the arguments of a message in order; containers are opened and closed around what they
// hold. A failed step (no memory) leaves Ok() false.
class BusWriter {
public:
    explicit BusWriter(DBusMessage* message);

    BusWriter& Int(int value);
    BusWriter& UInt(uint value);
    BusWriter& Bool(bool value);
    BusWriter& String(const QString& value);
    BusWriter& ObjectPath(const QString& value);
    BusWriter& Bytes(const QByteArray& value);
    BusWriter& Strings(const QStringList& values);
    BusWriter& Ints(const QList<int>& values);
    // A variant of a string, a boolean, a number, a list of strings, bytes or a map of these.
    BusWriter& Variant(const QVariant& value);
    // a{sv}
    BusWriter& Map(const QVariantMap& values);
    // Opens a container: DBUS_TYPE_STRUCT, DBUS_TYPE_DICT_ENTRY (signature null), or
    // DBUS_TYPE_ARRAY and DBUS_TYPE_VARIANT with the signature of what they hold.
    BusWriter& Open(int type, const char* signature = nullptr);
    BusWriter& Close();
    bool Ok() const { return FOk; }

private:
    BusWriter& Basic(int type, const void* value);
    DBusMessageIter& Current() { return FIters.back(); }

    // Iterators refer to the containers they were opened in, so they stay where they are made.
    std::deque<DBusMessageIter> FIters;
    bool FOk = true;
};

// Reads the arguments of a message in order. A read of another type than the one there fails and
// leaves Ok() false.
class BusReader {
public:
    explicit BusReader(DBusMessage* message);

    int Int();
    uint UInt();
    QString String();
    QStringList Strings();
    QList<int> Ints();
    void Skip();
    // Into the container at hand (an array, a structure or a variant), and out of it again.
    void Enter();
    void Leave();
    // Whether the container entered has more to read.
    bool More() const;
    bool Ok() const { return FOk; }

private:
    bool Is(int type);
    // The value of a basic type at hand, stepping past it.
    template <typename T> T Basic(int type);
    // An array of what read reads, each element in turn.
    template <typename List, typename Read> List ArrayOf(Read read);

    std::deque<DBusMessageIter> FIters;
    bool FOk = true;
};

} // namespace platform
