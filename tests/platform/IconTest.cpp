/*
 * Checks the life of an icon's image and handle, and how the program's icon reaches its windows. A
 * handle is made when first asked for, is shared through Assign, and names its image until the
 * last icon holding it lets go. The last test uses the one icon of the running application, so it
 * leaves that icon empty when done.
 */
#include "platform/graphics/Icon.h"
#include "platform/application/Application.h"

#include <QColor>
#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using platform::Application;
using platform::HICON;
using platform::TIcon;

namespace {

QImage Filled(QColor color) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// An icon that counts the changes it reports.
struct CountedIcon {
    // The callback keeps a pointer to this object, so a CountedIcon must stay where it was built
    // and not be copied or moved.
    CountedIcon() {
        Icon.OnChange = [this](TIcon* sender) {
            EXPECT_EQ(sender, &Icon);
            ++Changes;
        };
    }
    TIcon Icon;
    int Changes = 0;
};

TEST(Icon, StartsEmptyWithNoHandle) {
    TIcon icon;
    EXPECT_TRUE(icon.Empty());
    EXPECT_EQ(icon.Handle(), 0u);
    EXPECT_TRUE(icon.Image().isNull());
}

TEST(Icon, MakesOneHandleOnDemandThatNamesItsImage) {
    TIcon icon;
    icon.SetImage(Filled(Qt::red));
    EXPECT_FALSE(icon.Empty());
    const HICON handle = icon.Handle();
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(icon.Handle(), handle);
    EXPECT_EQ(TIcon::ImageOf(handle), Filled(Qt::red));
    EXPECT_FALSE(TIcon::ImageOf(0));
}

TEST(Icon, AssignSharesTheImageAndHandleUntilTheLastHolderLetsGo) {
    CountedIcon copy;
    // Kept outside the block so that the handle can still be looked up after the icon that made it
    // is gone.
    HICON handle = 0;
    {
        TIcon original;
        original.SetImage(Filled(Qt::green));
        handle = original.Handle();
        copy.Icon.Assign(&original);
        EXPECT_EQ(copy.Icon.Handle(), handle);
    }
    // Only the Assign counts; the end of the original is no change for the icon that shares its
    // image.
    EXPECT_EQ(copy.Changes, 1);
    EXPECT_EQ(TIcon::ImageOf(handle), Filled(Qt::green));
    // Assigning null empties the icon and is reported as a change. As this was the last holder,
    // the handle then names nothing.
    copy.Icon.Assign(nullptr);
    EXPECT_EQ(copy.Changes, 2);
    EXPECT_TRUE(copy.Icon.Empty());
    EXPECT_FALSE(TIcon::ImageOf(handle));
}

TEST(Icon, ANewImageGetsANewHandleAndLeavesSharersAlone) {
    CountedIcon icon;
    icon.Icon.SetImage(Filled(Qt::red));
    TIcon sharer;
    sharer.Assign(&icon.Icon);
    const HICON old = sharer.Handle();
    icon.Icon.SetImage(Filled(Qt::blue));
    // The two SetImage calls count; being the source of an Assign does not.
    EXPECT_EQ(icon.Changes, 2);
    EXPECT_NE(icon.Icon.Handle(), old);
    EXPECT_EQ(sharer.Image(), Filled(Qt::red));
    icon.Icon.SetImage(QImage());
    EXPECT_TRUE(icon.Icon.Empty());
}

TEST(Icon, ThreadsAskingForOneHandleAtOnceGetTheSameOne) {
    TIcon icon;
    icon.SetImage(Filled(Qt::red));
    // Sized beforehand, so each thread writes to an element of its own and the vector never moves
    // while they run.
    std::vector<HICON> handles(4);
    std::vector<std::thread> threads;
    for (HICON& handle : handles)
        threads.emplace_back([&icon, &handle] { handle = icon.Handle(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(handles, std::vector<HICON>(4, icon.Handle()));
}

// Counts the icon changes a window is told of.
class IconChanges : public QObject {
public:
    int Count = 0;

protected:
    // Returning false passes the event on, so the window handles it as if nobody were watching.
    bool eventFilter(QObject*, QEvent* event) override {
        Count += event->type() == QEvent::WindowIconChange;
        return false;
    }
};

struct Case {
    const char* Name;
    Qt::WindowFlags Flags;
    // Whether the native window is created before the picture changes.
    bool Made;
    bool OwnIcon;
    bool Told;
};

// Which windows a new picture of the program's icon is sent to: those the desktop frames and
// shows with the program's icon.
const Case Cases[] = {
    {"a window", Qt::Window, true, false, true},
    {"a dialog", Qt::Dialog, true, false, true},
    {"a window not made yet", Qt::Window, false, false, false},
    {"a window with an icon of its own", Qt::Window, true, true, false},
    {"the tray's icon window", Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint,
     true, false, false},
    {"a menu", Qt::Popup, true, false, false},
    {"a tip", Qt::ToolTip, true, false, false},
};

TEST(ApplicationIcon, EachNewPictureIsSentToTheFramedWindowsShowingIt) {
    Application().Icon().SetImage(Filled(Qt::red));
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        QWindow window;
        window.setFlags(c.Flags);
        if (c.OwnIcon)
            window.setIcon(QIcon(QPixmap::fromImage(Filled(Qt::green))));
        if (c.Made)
            window.create();
        IconChanges changes;
        // Watching starts only after the window has its own icon and is created, so events from
        // the setup are not counted.
        window.installEventFilter(&changes);
        // From the second case on the icon is blue already, so setting a picture with equal pixels
        // has to be announced as well.
        Application().Icon().SetImage(Filled(Qt::blue));
        EXPECT_EQ(changes.Count, c.Told ? 1 : 0);
        // Whether told or not, the icon the window holds is the program's one icon.
        if (!c.OwnIcon) {
            // A QWindow without an icon of its own returns the application's, so even a window
            // that was not told gives the new picture when asked.
            EXPECT_EQ(window.icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::blue));
        }
    }
    Application().Icon().SetImage(QImage());
}

} // namespace
