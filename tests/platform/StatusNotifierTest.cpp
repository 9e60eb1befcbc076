/*
 * Checks the exported menu and the tray item by calling them directly and watching their signals,
 * with no answers read back over D-Bus. The first tests give hand-written trees and menus to the
 * exporter's static steps: writing a label, building a layout, comparing two layouts and cutting
 * out a part. A live exporter then follows a sample menu; it gathers changes and clicks until the
 * event loop turns, so those tests run the loop before they count. The last tests drive the item
 * through Show and feed panel events to its menu, which decide when a new tip is told.
 */
#include "platform/tray/DBusMenu.h"
#include "platform/tray/StatusNotifierItem.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

using namespace platform;

namespace platform {

// "id{name=value ...}[children]", so a failing comparison shows where the layouts part.
void PrintTo(const DBusMenuItem& item, std::ostream* out) {
    *out << item.Id << "{";
    // A QVariantMap is walked in key order, so equal maps print alike. The type is printed because
    // values such as a signed and an unsigned 1 would otherwise look the same in a failure.
    for (auto property = item.Properties.begin(); property != item.Properties.end(); ++property)
        *out << " " << property.key().toStdString() << "=" << property.value().typeName() << ":"
             << property.value().toString().toStdString();
    *out << " }[";
    for (const DBusMenuItem& child : item.Children)
        PrintTo(child, out);
    *out << "]";
}

} // namespace platform

namespace {

TEST(DBusMenuLabel, MnemonicsAreWrittenAsDBusMenuWritesThem) {
    // The marker changes from & to _, so an underscore of the text's own is doubled and a doubled
    // & becomes a plain one. In "&&&x" the first two give "&" and the third marks the x, which
    // makes "&_x". A marker with nothing after it is dropped.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("設定画面(&F)"), QStringLiteral("設定画面(_F)")},
        {QStringLiteral("&Exit"), QStringLiteral("_Exit")},
        {QStringLiteral("Salt && pepper"), QStringLiteral("Salt & pepper")},
        {QStringLiteral("snake_case &file"), QStringLiteral("snake__case _file")},
        {QStringLiteral("&&&x"), QStringLiteral("&_x")},
        {QStringLiteral("trailing&"), QStringLiteral("trailing")},
        {QString(), QString()},
    };
    for (const auto& [text, label] : cases)
        EXPECT_EQ(DBusMenuExporter::Label(text), label) << text.toStdString();
}

// Values keep the type they are written with, so a toggle-state is given as the int 1 and enabled
// as the bool false. If a name is repeated, the last value stays.
QVariantMap Props(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantMap map;
    for (const auto& [name, value] : entries)
        map.insert(QString::fromUtf8(name), value);
    return map;
}

// A menu with every kind of item the program's menus have, and some they may get.
struct SampleMenu {
    // The order of adding fixes the ids that tests write as plain numbers: open 1, the separator
    // 2, checked 3, unchecked 4, disabled 5, hidden 6, the submenu 7, then child 8 and radio 9. A
    // new action belongs at the end, or those numbers shift.
    SampleMenu() {
        open = menu.addAction(QStringLiteral("&Open"));
        menu.addSeparator();
        checked = menu.addAction(QStringLiteral("Mark"));
        checked->setCheckable(true);
        checked->setChecked(true);
        unchecked = menu.addAction(QStringLiteral("Unmarked"));
        unchecked->setCheckable(true);
        disabled = menu.addAction(QStringLiteral("Off"));
        disabled->setEnabled(false);
        hidden = menu.addAction(QStringLiteral("Hidden"));
        hidden->setVisible(false);
        sub.setTitle(QStringLiteral("&More"));
        child = sub.addAction(QStringLiteral("Child"));
        // Belonging to an exclusive group is what makes a checkable action a radio item and not a
        // checkmark. The group is owned by the submenu.
        auto* group = new QActionGroup(&sub);
        radio = sub.addAction(QStringLiteral("One"));
        radio->setCheckable(true);
        radio->setActionGroup(group);
        // The submenu is filled earlier but joins the menu last, which is why it is numbered after
        // the hidden action.
        menu.addMenu(&sub);
    }

    QMenu menu;
    // addMenu does not take ownership, so the submenu is a member of its own. Being declared
    // second, it is destroyed first and leaves the parent menu while that still exists.
    QMenu sub;
    // These pointers are owned by the menu or submenu that created the actions and are valid as
    // long as this object.
    QAction* open;
    QAction* checked;
    QAction* unchecked;
    QAction* disabled;
    QAction* hidden;
    QAction* child;
    QAction* radio;
};

// Numbers actions in the order they are first seen, from 1.
struct Numbering {
    int operator()(QAction* action) {
        // An action seen before keeps its number, as an exporter needs for ids that stay the same
        // from one layout to the next.
        const auto found = ids.find(action);
        if (found != ids.end())
            return found->second;
        // The size is taken before the insertion, so with two actions known the third gets 3. The
        // count starts at 1 because 0 is the root's id.
        return ids.emplace(action, static_cast<int>(ids.size()) + 1).first->second;
    }
    std::map<QAction*, int> ids;
};

TEST(DBusMenuLayout, EachActionIsAnItemWithItsStateAndChildren) {
    SampleMenu sample;
    Numbering numbering;
    // Passed by reference so that the numbers are counted in this object and not in copies of it.
    const DBusMenuItem layout = DBusMenuExporter::LayoutOf(&sample.menu, std::ref(numbering));
    // Only what differs from the default is written: a visible, enabled item carries neither
    // property, and the separator has its type but no label. A submenu is numbered before its
    // children, 7 before 8 and 9, and the root stands for the menu itself.
    const DBusMenuItem expected{
        0,
        Props({{"children-display", QStringLiteral("submenu")}}),
        {
            {1, Props({{"label", QStringLiteral("_Open")}}), {}},
            {2, Props({{"type", QStringLiteral("separator")}}), {}},
            {3,
             Props({{"label", QStringLiteral("Mark")},
                    {"toggle-type", QStringLiteral("checkmark")},
                    {"toggle-state", 1}}),
             {}},
            {4,
             Props({{"label", QStringLiteral("Unmarked")},
                    {"toggle-type", QStringLiteral("checkmark")},
                    {"toggle-state", 0}}),
             {}},
            {5, Props({{"label", QStringLiteral("Off")}, {"enabled", false}}), {}},
            // Qt takes a hidden action for a disabled one too.
            {6,
             Props({{"label", QStringLiteral("Hidden")}, {"visible", false}, {"enabled", false}}),
             {}},
            {7,
             Props({{"label", QStringLiteral("_More")},
                    {"children-display", QStringLiteral("submenu")}}),
             {{8, Props({{"label", QStringLiteral("Child")}}), {}},
              {9,
               Props({{"label", QStringLiteral("One")},
                      {"toggle-type", QStringLiteral("radio")},
                      {"toggle-state", 0}}),
               {}}}},
        }};
    EXPECT_EQ(layout, expected);
}

// The comparison gives an empty optional when the two trees differ in their items or order, which
// calls for a new layout. Otherwise it holds the changed properties, possibly none.
TEST(DBusMenuLayout, ChangesOfTheSameLayoutAreToldAsPropertiesElseAsANewLayout) {
    const DBusMenuItem before{0,
                              {},
                              {{1, Props({{"label", QStringLiteral("a")}, {"enabled", false}}), {}},
                               {2, Props({{"label", QStringLiteral("b")}}), {}}}};
    // Applies one change to a fresh copy, so the cases do not build on each other.
    const auto with = [&](auto change) {
        DBusMenuItem after = before;
        change(after);
        return DBusMenuExporter::ChangesBetween(before, after);
    };

    const auto same = with([](DBusMenuItem&) {});
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->Updated.isEmpty());
    EXPECT_TRUE(same->Removed.isEmpty());

    // One property gets a new value and another appears for the first time. Both count as updated
    // and are gathered in a single entry for item 2; the untouched item 1 is not mentioned.
    const auto relabelled = with([](DBusMenuItem& after) {
        after.Children[1].Properties.insert(QStringLiteral("label"), QStringLiteral("c"));
        after.Children[1].Properties.insert(QStringLiteral("toggle-state"), 1);
    });
    ASSERT_TRUE(relabelled);
    EXPECT_EQ(relabelled->Updated,
              (QList<DBusMenuItemProperties>{
                  {2, Props({{"label", QStringLiteral("c")}, {"toggle-state", 1}})}}));
    EXPECT_TRUE(relabelled->Removed.isEmpty());

    // A property that disappears is told by name only, without a value: the panel goes back to its
    // default, here enabled.
    const auto enabled = with([](DBusMenuItem& after) {
        after.Children[0].Properties.remove(QStringLiteral("enabled"));
    });
    ASSERT_TRUE(enabled);
    EXPECT_TRUE(enabled->Updated.isEmpty());
    EXPECT_EQ(enabled->Removed, (QList<DBusMenuItemRemoved>{{1, {QStringLiteral("enabled")}}}));

    EXPECT_FALSE(with([](DBusMenuItem& after) {
        after.Children.push_back({3, {}, {}});
    })) << "an item added";
    // The same ids and properties are still there, so only the order can tell these trees apart.
    EXPECT_FALSE(with([](DBusMenuItem& after) { std::swap(after.Children[0], after.Children[1]); }))
        << "items reordered";
    // The root's own list is unchanged here, so the comparison has to go down into the children to
    // notice.
    EXPECT_FALSE(with([](DBusMenuItem& after) {
        after.Children[0].Children.push_back({3, {}, {}});
    })) << "a submenu item added";
}

// The arguments are the tree, the id to start from, the depth and the property names, where -1
// means no limit and an empty list means every property.
TEST(DBusMenuLayout, APartOfTheLayoutIsCutToTheDepthAndPropertiesAsked) {
    const DBusMenuItem layout{
        0,
        Props({{"children-display", QStringLiteral("submenu")}}),
        {{1,
          Props({{"label", QStringLiteral("a")}, {"children-display", QStringLiteral("submenu")}}),
          {{2, Props({{"label", QStringLiteral("b")}, {"enabled", false}}), {}}}}}};
    EXPECT_EQ(DBusMenuExporter::Subtree(layout, 0, -1, {}), layout);
    // Depth 0 keeps the item alone. Its children-display property stays, so the panel still knows
    // that there is a submenu to ask for.
    EXPECT_EQ(DBusMenuExporter::Subtree(layout, 0, 0, {}),
              (DBusMenuItem{0, layout.Properties, {}}));
    // Depth 1 reaches item 1 but not item 2 below it. The root has no label, so filtering by that
    // name leaves its properties empty.
    EXPECT_EQ(DBusMenuExporter::Subtree(layout, 0, 1, {QStringLiteral("label")}),
              (DBusMenuItem{0, {}, {{1, Props({{"label", QStringLiteral("a")}}), {}}}}));
    // The start may lie anywhere in the tree; item 2 is found beneath item 1.
    EXPECT_EQ(DBusMenuExporter::Subtree(layout, 2, -1, {QStringLiteral("enabled")}),
              (DBusMenuItem{2, Props({{"enabled", false}}), {}}));
    // An id that is not in the tree gives no value, which is distinct from an item without
    // properties.
    EXPECT_FALSE(DBusMenuExporter::Subtree(layout, 9, -1, {}));
}

// An exporter on no bus: what it would tell the panel is seen through its signals.
class DBusMenuExporterTest : public testing::Test {
protected:
    // The spies are members and so already listen when this body runs. SetMenu announces the
    // layout at once, without a turn of the event loop, and the count is cleared so that tests
    // start from zero.
    DBusMenuExporterTest() {
        Exporter.SetMenu(&Sample.menu);
        EXPECT_EQ(Layouts.count(), 1) << "a new menu is a new layout";
        Layouts.clear();
    }

    // Searches depth first for a label as the exporter writes it, "_Open" and not "&Open". Not
    // found is 0, the root's own id, which works because the root has no label; the 0 also lets
    // the loop go on to the next child.
    static int IdOfLabel(const DBusMenuItem& item, const QString& label) {
        if (item.Properties.value(QStringLiteral("label")).toString() == label)
            return item.Id;
        for (const DBusMenuItem& child : item.Children)
            if (const int id = IdOfLabel(child, label))
                return id;
        return 0;
    }

    // The declaration order matters: the exporter needs the menu and the spies need the exporter,
    // and destruction runs the other way round.
    SampleMenu Sample;
    DBusMenuExporter Exporter{nullptr, QStringLiteral("/MenuBar")};
    QSignalSpy Properties{&Exporter, &DBusMenuExporter::ItemsPropertiesUpdated};
    QSignalSpy Layouts{&Exporter, &DBusMenuExporter::LayoutUpdated};
};

TEST_F(DBusMenuExporterTest, ChangesMadeTogetherAreToldOnceAsTheyAre) {
    Sample.open->setText(QStringLiteral("&Shut"));
    Sample.checked->setChecked(false);
    EXPECT_EQ(Properties.count(), 0) << "told once the changes are made";
    QCoreApplication::processEvents();
    ASSERT_EQ(Properties.count(), 1);
    EXPECT_EQ(Layouts.count(), 0);
    // Two separate edits arrive in one signal, in menu order. Item 3 lists only toggle-state
    // because its label did not change.
    EXPECT_EQ(Properties[0][0].value<QList<DBusMenuItemProperties>>(),
              (QList<DBusMenuItemProperties>{{1, Props({{"label", QStringLiteral("_Shut")}})},
                                             {3, Props({{"toggle-state", 0}})}}));

    // An action added to the submenu changes the structure, so the revision goes up by one and the
    // signal carries the new number.
    const uint revision = Exporter.Revision();
    Sample.sub.addAction(QStringLiteral("New"));
    QCoreApplication::processEvents();
    ASSERT_EQ(Layouts.count(), 1);
    EXPECT_EQ(Layouts[0][0].toUInt(), revision + 1);
    EXPECT_EQ(Exporter.Revision(), revision + 1);
    EXPECT_NE(IdOfLabel(Exporter.Layout(), QStringLiteral("New")), 0);
    // Still the one from before: a new layout is not accompanied by a property signal.
    EXPECT_EQ(Properties.count(), 1);
}

TEST_F(DBusMenuExporterTest, AClickedItemIsTriggeredAfterTheAnswer) {
    QSignalSpy opened(Sample.open, &QAction::triggered);
    QSignalSpy off(Sample.disabled, &QAction::triggered);
    QSignalSpy child(Sample.child, &QAction::triggered);
    const DBusMenuItem& layout = Exporter.Layout();
    // Of these four events only the first may have an effect. The others are a hover, a click on a
    // disabled item and a click on an id that does not exist, which is passed over quietly.
    Exporter.Event(IdOfLabel(layout, QStringLiteral("_Open")), QStringLiteral("clicked"));
    Exporter.Event(IdOfLabel(layout, QStringLiteral("Child")), QStringLiteral("hovered"));
    Exporter.Event(IdOfLabel(layout, QStringLiteral("Off")), QStringLiteral("clicked"));
    Exporter.Event(999, QStringLiteral("clicked"));
    // Event only schedules the action and returns, so a command that opens a dialog cannot keep
    // the panel waiting for its answer.
    EXPECT_EQ(opened.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(child.count(), 0) << "only a click runs an item";
    EXPECT_EQ(off.count(), 0) << "a disabled item does not run";
}

TEST_F(DBusMenuExporterTest, AGroupOfEventsRunsOneCommandAtMost) {
    QSignalSpy opened(Sample.open, &QAction::triggered);
    QSignalSpy child(Sample.child, &QAction::triggered);
    const DBusMenuItem& layout = Exporter.Layout();
    const int open = IdOfLabel(layout, QStringLiteral("_Open"));
    // Two thousand clicks on one item, followed by one on another item and one on an unknown id.
    // The first click decides what runs, so neither the repeats nor the child's click trigger
    // anything more.
    QList<DBusMenuEvent> events(2000, DBusMenuEvent{open, QStringLiteral("clicked"), {}, 0});
    events.append({IdOfLabel(layout, QStringLiteral("Child")), QStringLiteral("clicked"), {}, 0});
    events.append({999, QStringLiteral("clicked"), {}, 0});
    // The unknown id is reported even though a command was already chosen earlier in the group.
    EXPECT_EQ(Exporter.EventGroup(events), QList<int>{999}) << "the unknown item is named";
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(child.count(), 0);
}

TEST_F(DBusMenuExporterTest, AboutToShowLetsTheMenuUpdateItselfFirst) {
    // Changes the menu from within aboutToShow, as a menu does that fills itself only when opened.
    QObject::connect(&Sample.sub, &QMenu::aboutToShow,
                     [this] { Sample.child->setText(QStringLiteral("Fresh")); });
    const int sub = IdOfLabel(Exporter.Layout(), QStringLiteral("_More"));
    EXPECT_FALSE(Exporter.AboutToShow(sub)) << "the same items: properties are told instead";
    // No event loop has run since, so AboutToShow itself has already taken up the new text and
    // told it.
    EXPECT_NE(IdOfLabel(Exporter.Layout(), QStringLiteral("Fresh")), 0);
    EXPECT_EQ(Properties.count(), 1);

    // An added action changes the structure, so unlike the new text above the answer is true.
    QObject::connect(&Sample.menu, &QMenu::aboutToShow,
                     [this] { Sample.menu.addAction(QStringLiteral("Late")); });
    EXPECT_TRUE(Exporter.AboutToShow(0)) << "a new item: the panel reads the layout again";
}

TEST(StatusNotifierPixmaps, PixelsAreARGBInNetworkByteOrderRowByRow) {
    QImage image(2, 2, QImage::Format_ARGB32);
    // Each pixel is written as alpha, red, green, blue whatever the host's byte order: 0x80112233
    // becomes 80 11 22 33, where a little-endian machine holds 33 22 11 80 in memory.
    image.setPixel(0, 0, 0x80112233);
    image.setPixel(1, 0, 0xFF445566);
    image.setPixel(0, 1, 0x00000000);
    image.setPixel(1, 1, 0x01FEDCBA);
    // Half-transparent red is stored premultiplied as 0x80800000. The expected bytes 80 FF 00 00
    // show that the colour is restored to its full value before it is sent.
    QImage small(1, 1, QImage::Format_ARGB32_Premultiplied);
    small.setPixel(0, 0, qPremultiply(0x80FF0000));
    const QList<SniPixmap> pixmaps = StatusNotifierItem::PixmapsOf({image, small});
    // The length is passed explicitly because the data contains zero bytes, at which a plain C
    // string would end.
    const auto bytes = [](std::initializer_list<unsigned char> list) {
        return QByteArray(reinterpret_cast<const char*>(std::data(list)), qsizetype(list.size()));
    };
    EXPECT_EQ(pixmaps, (QList<SniPixmap>{{2, 2,
                                          bytes({0x80, 0x11, 0x22, 0x33, 0xFF, 0x44, 0x55, 0x66,
                                                 0x00, 0x00, 0x00, 0x00, 0x01, 0xFE, 0xDC, 0xBA})},
                                         {1, 1, bytes({0x80, 0xFF, 0x00, 0x00})}}));
}

TEST(StatusNotifierItemUpdates, AChangeOfPictureOrTipIsToldOnceEach) {
    QMenu menu;
    StatusNotifierItem item(&menu, {QSize(16, 16)});
    QSignalSpy icons(&item, &StatusNotifierItem::NewIcon);
    QSignalSpy tips(&item, &StatusNotifierItem::NewToolTip);
    QImage face(16, 16, QImage::Format_ARGB32);
    face.fill(Qt::red);
    item.Show({face}, QStringLiteral("10:00:00"));
    // The same picture and tip again, so the counts of one below show that a repeat is not told.
    item.Show({face}, QStringLiteral("10:00:00"));
    EXPECT_EQ(icons.count(), 1);
    EXPECT_EQ(tips.count(), 1);
    // Kept to show that a new picture gets a new name; a panel that caches icons by name would
    // otherwise go on showing the old one.
    const QString firstName = item.IconName();
    face.fill(Qt::blue);
    item.Show({face}, QStringLiteral("10:00:00"));
    EXPECT_EQ(icons.count(), 2);
    // Offered by a new name in the item's icon theme, not sent along.
    EXPECT_NE(item.IconName(), firstName);
    // Reads the picture back from the theme folder of its size. A PNG of opaque pixels may load in
    // another format, and QImage counts images of different formats as unequal, hence the
    // conversion.
    EXPECT_EQ(QImage(QStringLiteral("%1/hicolor/16x16/apps/%2.png")
                         .arg(item.IconThemePath(), item.IconName()))
                  .convertToFormat(QImage::Format_ARGB32),
              face);
    EXPECT_TRUE(item.Pixmaps().isEmpty());
    EXPECT_EQ(tips.count(), 1);
    // Only the tip differs now, so the icon count stays at 2.
    item.Show({face}, QStringLiteral("10:00:01"));
    EXPECT_EQ(icons.count(), 2);
    EXPECT_EQ(tips.count(), 2);
    EXPECT_EQ(item.ToolTip().Title, QStringLiteral("10:00:01"));
}

// A panel shows one of the sizes offered: once it was seen reading it, only that size is drawn.
TEST(StatusNotifierItemUpdates, OnlyTheSizesAPanelReadsAreDrawnOnceItHasRead) {
    QMenu menu;
    const std::vector<QSize> offered{QSize(32, 32), QSize(16, 16), QSize(22, 22)};
    StatusNotifierItem item(&menu, offered);
    // One filled picture for each size, in the order given, as a caller would draw them after
    // asking SizesToDraw.
    const auto faces = [](const std::vector<QSize>& sizes, QColor colour) {
        std::vector<QImage> images;
        for (const QSize size : sizes) {
            images.emplace_back(size, QImage::Format_ARGB32);
            images.back().fill(colour);
        }
        return images;
    };
    EXPECT_EQ(item.SizesToDraw(), offered) << "before any picture";
    item.Show(faces(offered, Qt::red), QStringLiteral("10:00:00"));
    EXPECT_EQ(item.SizesToDraw(), offered) << "no panel has read yet";
    // Plays the panel by opening the 22x22 file. No byte is read, so opening it is enough to be
    // noticed.
    QFile read(
        QStringLiteral("%1/hicolor/22x22/apps/%2.png").arg(item.IconThemePath(), item.IconName()));
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    read.close();
    // Kept for the next Show, which passes one picture where the item was offered three sizes.
    const std::vector<QSize> drawn = item.SizesToDraw();
    EXPECT_EQ(drawn, std::vector<QSize>{QSize(22, 22)});
    item.Show(faces(drawn, Qt::blue), QStringLiteral("10:00:01"));
    // Show has just written a file of this size, and that access must not count as another
    // panel's.
    EXPECT_EQ(item.SizesToDraw(), drawn) << "its own writing is no panel's reading";
}

// An item shown once a second, its tip the time, and the tips it told.
class TickingItem : public ::testing::Test {
protected:
    QMenu Menu;
    StatusNotifierItem Item{&Menu, {QSize(16, 16)}};
    QSignalSpy Tips{&Item, &StatusNotifierItem::NewToolTip};
    int Second = 0;

    // Pads to two digits, so 5 gives "10:00:05".
    static QString TimeAt(int second) {
        return QStringLiteral("10:00:%1").arg(second, 2, 10, QChar(u'0'));
    }
    // Counts first and then shows, so the first tick is "10:00:01" and Second is the time last
    // passed in. No picture is given, which leaves the tip as the only change.
    void Tick() { Item.Show({}, TimeAt(++Second)); }
};

// A tip told while the panel shows the menu would be drawn over its items: it waits for the menu
// to close (or an item to be clicked), and the tip read meanwhile is the one last told, since a
// panel may read it at any signal.
TEST_F(TickingItem, ANewTipIsToldOnceThePanelsMenuCloses) {
    Tick();
    // With no menu open the tip is told at once, so the first round starts with a tip that has
    // been told.
    ASSERT_EQ(Tips.count(), 1);
    // The menu's root closed, or an item of it clicked.
    const std::pair<int, const char*> closings[] = {{0, "closed"}, {999, "clicked"}};
    for (const auto& [id, closing] : closings) {
        // Opening the root starts the wait. In the first round two ticks follow, to 10:00:03,
        // while the readable tip stays at 10:00:01, which is Second - 2.
        Item.ExportedMenu().Event(0, QStringLiteral("opened"));
        const qsizetype before = Tips.count();
        Tick();
        Tick();
        EXPECT_EQ(Tips.count(), before) << closing;
        EXPECT_EQ(Item.ToolTip().Title, TimeAt(Second - 2));
        // The id 999 belongs to no item, yet its click ends the wait: the panel closes its menu on
        // a click whether or not a command is found.
        Item.ExportedMenu().Event(id, QString::fromLatin1(closing));
        // Two ticks were held but only one signal follows, with the latest time. The earlier one
        // is never told.
        EXPECT_EQ(Tips.count(), before + 1) << closing;
        EXPECT_EQ(Item.ToolTip().Title, TimeAt(Second));
        Tick();
        EXPECT_EQ(Tips.count(), before + 2) << "told at once again after " << closing;
    }
}

// xfce4-panel asks AboutToShow for the root and tells neither opening nor closing: the tip waits
// while the menu is likely shown, and no longer than the hold, as a dismissed menu goes unheard.
TEST_F(TickingItem, ANewTipWaitsWhileAPanelThatTellsNoClosingShowsTheMenu) {
    Tick();
    Item.ExportedMenu().AboutToShow(0);
    Tick();
    Tick();
    EXPECT_EQ(Tips.count(), 1) << "held while the menu is shown";
    // The menu has no items here, so this click runs nothing and only ends the wait. The two held
    // ticks come out as one signal.
    Item.ExportedMenu().Event(3, QStringLiteral("clicked"));
    EXPECT_EQ(Tips.count(), 2) << "told once an item is clicked";

    // With a hold of zero the wait is over by the next tick, which spares the test a real delay.
    Item.ExportedMenu().SetUntoldClosingHold(std::chrono::milliseconds(0));
    Item.ExportedMenu().AboutToShow(0);
    Tick();
    // Told within Tick itself, with no turn of the event loop in between.
    EXPECT_EQ(Tips.count(), 3) << "told once the hold has passed";

    // A panel that tells the opening is believed until it tells the closing.
    Item.ExportedMenu().AboutToShow(0);
    // An announced opening replaces the timed hold: the hold is still zero, yet the tick below
    // stays untold until the closing is heard.
    Item.ExportedMenu().Event(0, QStringLiteral("opened"));
    Tick();
    EXPECT_EQ(Tips.count(), 3);
    Item.ExportedMenu().Event(0, QStringLiteral("closed"));
    EXPECT_EQ(Tips.count(), 4);
}

} // namespace
