// The item and its menu as a panel meets them: over a session bus of the test's own, read by Qt
// D-Bus as a panel's library reads them.
#include "platform/tray/StatusNotifierItem.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace platform;

namespace platform {

// Writes an item as a structure of id, property map and array of children. A D-Bus signature
// cannot contain itself, so each child travels in a variant, which carries its own signature;
// streaming that variant comes back to this operator for the next level. The reader below takes
// the fields in this same order, so both have to change together.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item) {
    argument.beginStructure();
    argument << item.Id << item.Properties;
    // The element type is given up front so that an item without children still writes a
    // well-typed empty array of variants.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuItem& child : item.Children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

// Reads what the writer above produces, level by level. Each begin needs its matching end, or the
// next field would be read from inside the wrong container.
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item) {
    argument.beginStructure();
    argument >> item.Id >> item.Properties;
    // The target may already hold children, and the loop below only appends.
    item.Children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // QtDBus leaves a structure inside a variant undecoded, so the cast runs this operator
        // again on it. The recursion ends at an item whose array is empty.
        item.Children.push_back(qdbus_cast<DBusMenuItem>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

} // namespace platform

namespace {

// Signals of the item's path, as a panel hears them.
class SignalListener : public QObject {
    Q_OBJECT
public:
    // Signal names in order of arrival, repeats included, so that a test can compare both order
    // and number.
    QStringList Heard;
public slots:
    // Takes the whole message because one slot serves several signals, and the member name is what
    // tells them apart.
    void OnSignal(const QDBusMessage& message) { Heard.append(message.member()); }
};

// A dbus-daemon of the test's own, named by the environment while it runs.
class ItemOnTheBus : public testing::Test {
protected:
    // Runs once before the first fixture is built. Panel is opened from Address during
    // construction, so the daemon must already be listening and its address stored by then.
    static void SetUpTestSuite() {
        // Lets QtDBus marshal a DBusMenuItem inside a variant with the two operators above.
        qDBusRegisterMetaType<DBusMenuItem>();
        Daemon = new QProcess;
        // --nofork keeps the daemon as the process QProcess started, so the kill at the end
        // reaches it. --print-address=1 writes the address to standard output, where it is read
        // below.
        Daemon->start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        ASSERT_TRUE(Daemon->waitForReadyRead(10000)) << "dbus-daemon did not start";
        Address = QString::fromUtf8(Daemon->readLine().trimmed());
        // A session bus opened in this process from here on is looked up through this variable and
        // so is the test's own.
        qputenv("DBUS_SESSION_BUS_ADDRESS", Address.toUtf8());
    }
    static void TearDownTestSuite() {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        Daemon->kill();
        // Waits for the process to end before its QProcess is deleted, since QProcess complains
        // when destroyed while running.
        Daemon->waitForFinished();
        delete Daemon;
    }

    // The item was given the menu while it was still empty, so these actions reach it as later
    // changes. Their order matters: the menu test finds the exit action as the second child of the
    // root. The red picture and this tip are the state the tests start from.
    ItemOnTheBus() {
        Menu.addAction(QStringLiteral("設定画面(&F)"));
        Exit = Menu.addAction(QStringLiteral("終了(&X)"));
        QImage face(16, 16, QImage::Format_ARGB32);
        face.fill(Qt::red);
        Item.Show({face}, QStringLiteral("Fri Dec 18 03:00:00"));
    }
    // Qt keeps connections by name, and connectToBus returns an existing one of that name.
    // Dropping it here gives the next test a fresh connection without old matches.
    ~ItemOnTheBus() override { QDBusConnection::disconnectFromBus(QStringLiteral("panel")); }

    // Calls the item's connection and waits for the answer, the event loop running meanwhile as
    // the item is served on it.
    QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(Service(), path, interface, method);
        call.setArguments(arguments);
        // A blocking call would stop the event loop that has to produce the answer. The call's own
        // limit of 5 s is shorter than the loop's 10 s, so a silent peer normally ends as an error
        // reply and not as an unfinished call.
        const QDBusPendingCall pending = Panel.asyncCall(call, 5000);
        const QDeadlineTimer deadline(10000);
        while (!pending.isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // If the loop gave up first, this is an invalid message, which is neither a reply nor an
        // error and fails the type checks of the callers.
        return pending.reply();
    }
    QDBusMessage Get(const QString& path, const QString& interface, const QString& name) {
        return Call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                    {interface, name});
    }
    // Unwraps the variant that Get answers with. An error reply gives an invalid QVariant here,
    // which then fails the caller's comparison.
    QVariant ItemProperty(const char* name) {
        const QDBusMessage reply =
            Get(StatusNotifierItem::ItemPath, Interface, QLatin1String(name));
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QString Service() const { return Item.Service(); }

    static inline QProcess* Daemon = nullptr;
    static inline QString Address;
    const QString Interface = QStringLiteral("org.kde.StatusNotifierItem");
    // Declared before Item, which holds its address: members are destroyed in reverse, so the item
    // goes before its menu.
    QMenu Menu;
    QAction* Exit = nullptr;
    StatusNotifierItem Item{&Menu, {QSize(16, 16)}};
    // A second, separately named connection that plays the panel, opened anew for each test.
    QDBusConnection Panel = QDBusConnection::connectToBus(Address, QStringLiteral("panel"));
};

TEST_F(ItemOnTheBus, ItsPropertiesAreReadOneByOneAndAllAtOnce) {
    ASSERT_TRUE(Panel.isConnected());
    const std::pair<const char*, QVariant> cases[] = {
        {"Category", QStringLiteral("ApplicationStatus")},
        {"Status", QStringLiteral("Active")},
        {"Id", QCoreApplication::applicationName()},
        {"IconName", Item.IconName()},
        {"IconThemePath", Item.IconThemePath()},
        {"ItemIsMenu", false},
        {"WindowId", 0},
        {"IconAccessibleDesc", QStringLiteral("Fri Dec 18 03:00:00")},
    };
    // The table compares IconName with the item's own accessor, which would also agree if both
    // were empty.
    ASSERT_FALSE(Item.IconName().isEmpty());
    for (const auto& [name, value] : cases)
        EXPECT_EQ(ItemProperty(name), value) << name;
    EXPECT_EQ(ItemProperty("Menu").value<QDBusObjectPath>().path(), StatusNotifierItem::MenuPath);

    // The tip is a structure that QtDBus hands over undecoded, so it is walked by hand in wire
    // order: icon name, array of pictures, title, text.
    const QDBusArgument tip = ItemProperty("ToolTip").value<QDBusArgument>();
    QString icon, title, text;
    QList<QVariant> pixmaps;
    tip.beginStructure();
    tip >> icon;
    tip.beginArray();
    while (!tip.atEnd()) {
        // Only the width is read from a picture, as an entry of any kind is enough to fail the
        // check below. Ending the structure skips its remaining fields.
        tip.beginStructure();
        int width = 0;
        tip >> width;
        pixmaps.append(width);
        tip.endStructure();
    }
    tip.endArray();
    tip >> title >> text;
    tip.endStructure();
    EXPECT_EQ(title, QStringLiteral("Fri Dec 18 03:00:00"));
    EXPECT_TRUE(pixmaps.isEmpty()) << "the tip carries no pictures";

    const QDBusMessage all =
        Call(StatusNotifierItem::ItemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("GetAll"), {Interface});
    const QVariantMap values = qdbus_cast<QVariantMap>(all.arguments().value(0));
    // The full number of properties, so one added to or dropped from the item has to be matched
    // here.
    EXPECT_EQ(values.size(), 18);
    EXPECT_EQ(values.value(QStringLiteral("IconName")), Item.IconName());
}

TEST_F(ItemOnTheBus, WhatIsNotThereOrNotToBeSetIsAnErrorOfItsKind) {
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    // Interface, method, arguments and the expected error name. Each call has one thing wrong: for
    // example Get with the single number 42 instead of two strings, or Activate with a word
    // instead of two coordinates.
    const std::tuple<QString, QString, QVariantList, QString> cases[] = {
        {properties,
         QStringLiteral("Get"),
         {Interface, QStringLiteral("Nothing")},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty")},
        {properties,
         QStringLiteral("Get"),
         {QStringLiteral("org.other"), QStringLiteral("Id")},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface")},
        {properties,
         QStringLiteral("Set"),
         {Interface, QStringLiteral("Id"), QVariant::fromValue(QDBusVariant(QStringLiteral("x")))},
         QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly")},
        {properties,
         QStringLiteral("Get"),
         {42},
         QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")},
        {Interface,
         QStringLiteral("Activate"),
         {QStringLiteral("here")},
         QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")},
        {Interface,
         QStringLiteral("Explode"),
         {},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")},
    };
    for (const auto& [interface, method, arguments, error] : cases) {
        const QDBusMessage reply = Call(StatusNotifierItem::ItemPath, interface, method, arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << method.toStdString();
        EXPECT_EQ(reply.errorName(), error) << method.toStdString();
    }
    // A known method on a path the item does not serve fails too; no particular error name is
    // asked for.
    EXPECT_EQ(
        Call(QStringLiteral("/Elsewhere"), Interface, QStringLiteral("Activate"), {1, 2}).type(),
        QDBusMessage::ErrorMessage);
}

TEST_F(ItemOnTheBus, ClicksAreToldAfterTheAnswerWithTheirPoint) {
    QSignalSpy clicks(&Item, &StatusNotifierItem::Activated);
    const std::pair<const char*, QSystemTrayIcon::ActivationReason> cases[] = {
        {"Activate", QSystemTrayIcon::Trigger},
        {"ContextMenu", QSystemTrayIcon::Context},
        {"SecondaryActivate", QSystemTrayIcon::MiddleClick},
    };
    for (const auto& [method, reason] : cases) {
        // Emptied for each method, so that the count of one below belongs to this call alone.
        clicks.clear();
        const QDBusMessage reply =
            Call(StatusNotifierItem::ItemPath, Interface, QLatin1String(method), {7, 9});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method;
        // The signal may already have come while Call ran the event loop. Waiting then would sit
        // out the full 2 s for a second one.
        if (clicks.isEmpty())
            clicks.wait(2000);
        ASSERT_EQ(clicks.count(), 1) << method;
        EXPECT_EQ(clicks[0][0].value<QSystemTrayIcon::ActivationReason>(), reason) << method;
        EXPECT_EQ(clicks[0][1].toPoint(), QPoint(7, 9)) << method;
    }
    // Scroll has no signal to check here, only that a distance and a direction are accepted.
    EXPECT_EQ(Call(StatusNotifierItem::ItemPath, Interface, QStringLiteral("Scroll"),
                   {3, QStringLiteral("vertical")})
                  .type(),
              QDBusMessage::ReplyMessage);
}

TEST_F(ItemOnTheBus, ANewPictureAndANewTipAreSignalledOnceEach) {
    SignalListener listener;
    // The empty signal name subscribes to every signal of this interface on the path, so an
    // unexpected one would appear in the list as well.
    ASSERT_TRUE(Panel.connect(Service(), StatusNotifierItem::ItemPath, Interface, QString(),
                              &listener, SLOT(OnSignal(QDBusMessage))));
    // The match is in place at the bus once a call made after it is answered.
    ItemProperty("Id");
    // Both the colour and the second differ from what the constructor showed; an unchanged picture
    // or tip would not be signalled.
    QImage face(16, 16, QImage::Format_ARGB32);
    face.fill(Qt::blue);
    Item.Show({face}, QStringLiteral("Fri Dec 18 03:00:01"));
    const QDeadlineTimer deadline(5000);
    while (listener.Heard.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Comparing the whole list checks the order too: the picture is announced before the tip.
    EXPECT_EQ(listener.Heard,
              (QStringList{QStringLiteral("NewIcon"), QStringLiteral("NewToolTip")}));
    EXPECT_EQ(ItemProperty("IconName"), Item.IconName());
}

TEST_F(ItemOnTheBus, TheMenuIsReadAndClickedOverTheBus) {
    const QString menu = QStringLiteral("com.canonical.dbusmenu");
    // Asks from the root, 0, to unlimited depth, -1, with an empty name list standing for all
    // properties.
    const QDBusMessage reply = Call(StatusNotifierItem::MenuPath, menu, QStringLiteral("GetLayout"),
                                    {0, -1, QStringList()});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(0).toUInt(), Item.ExportedMenu().Revision());
    // The tree has passed through both operators above, so this also checks that nested children
    // and property types survive the trip.
    EXPECT_EQ(qdbus_cast<DBusMenuItem>(reply.arguments().value(1)), Item.ExportedMenu().Layout());

    // Ids are given out by the exporter, so the one of the exit action is looked up by its place,
    // second in the menu.
    const int exit = Item.ExportedMenu().Layout().Children.at(1).Id;
    const QDBusMessage label = Call(StatusNotifierItem::MenuPath, menu,
                                    QStringLiteral("GetProperty"), {exit, QStringLiteral("label")});
    EXPECT_EQ(label.arguments().value(0).value<QDBusVariant>().variant(),
              QStringLiteral("終了(_X)"));

    // The root, 0, is known and 99 is not. The second list of the answer names the ids that were
    // not found, so only 99 is in it.
    const QDBusMessage group =
        Call(StatusNotifierItem::MenuPath, menu, QStringLiteral("AboutToShowGroup"),
             {QVariant::fromValue(QList<int>{0, 99})});
    EXPECT_EQ(qdbus_cast<QList<int>>(group.arguments().value(1)), QList<int>{99});
    EXPECT_EQ(Call(StatusNotifierItem::MenuPath, menu, QStringLiteral("GetLayout"),
                   {99, -1, QStringList()})
                  .errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    EXPECT_EQ(Get(StatusNotifierItem::MenuPath, menu, QStringLiteral("Version"))
                  .arguments()
                  .value(0)
                  .value<QDBusVariant>()
                  .variant(),
              3u);

    // The data argument is wrapped in QDBusVariant so that it is sent as a variant, and 0u so that
    // the time is sent unsigned.
    QSignalSpy exited(Exit, &QAction::triggered);
    const QDBusMessage clicked =
        Call(StatusNotifierItem::MenuPath, menu, QStringLiteral("Event"),
             {exit, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    EXPECT_EQ(clicked.type(), QDBusMessage::ReplyMessage) << clicked.errorMessage().toStdString();
    // The action may run during Call or only after its answer, so waiting is needed only if
    // nothing was heard yet.
    if (exited.isEmpty())
        exited.wait(2000);
    EXPECT_EQ(exited.count(), 1);
}

// The root path is asked as well: a tool that walks the tree from there finds the item only if it
// is listed as a child node.
TEST_F(ItemOnTheBus, ItsPathsDescribeThemselves) {
    const QString introspectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
    const std::pair<QString, const char*> cases[] = {
        {StatusNotifierItem::ItemPath, "<interface name=\"org.kde.StatusNotifierItem\">"},
        {StatusNotifierItem::MenuPath, "<interface name=\"com.canonical.dbusmenu\">"},
        {QStringLiteral("/"), "<node name=\"StatusNotifierItem\""},
    };
    for (const auto& [path, expected] : cases) {
        const QString xml = Call(path, introspectable, QStringLiteral("Introspect"), {})
                                .arguments()
                                .value(0)
                                .toString();
        EXPECT_TRUE(xml.contains(QLatin1String(expected))) << path.toStdString() << "\n"
                                                           << xml.toStdString();
    }
}

} // namespace

#include "StatusNotifierBusTest.moc"
