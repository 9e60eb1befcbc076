#include "platform/application/Application.h"

#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

using platform::Application;

namespace {

QImage Filled(QColor color) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Counts the icon changes a window is told of.
class IconChanges : public QObject {
public:
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        Count += event->type() == QEvent::WindowIconChange;
        return false;
    }
};

struct Case {
    const char* Name;
    Qt::WindowFlags Flags;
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
        window.installEventFilter(&changes);
        Application().Icon().SetImage(Filled(Qt::blue));
        EXPECT_EQ(changes.Count, c.Told ? 1 : 0);
        // Whether told or not, the icon the window holds is the program's one icon.
        if (!c.OwnIcon) {
            EXPECT_EQ(window.icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
        }
    }
    Application().Icon().SetImage(QImage());
}

} // namespace
