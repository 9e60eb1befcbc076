/*
 * Checks how calls on windows, such as showing, hiding and bringing forward, act on the Qt widgets
 * of the program. The application's own window stands for all of them: hiding it turns ordinary
 * top-level widgets into tool windows, which the taskbar leaves out, and showing it turns them
 * back. The fixture installs the Qt services for its tests; one test runs without services and
 * expects the calls to fail.
 */
#include "platform/application/Application.h"
#include "platform/services/Services.h"
#include "platform/windows/QtWindowServices.h"

#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class QtWindowServicesTest : public testing::Test {
protected:
    // The application window is shared by all tests, so it is shown again even when a test fails
    // while it is hidden. The services are still installed here, as members go after this body.
    ~QtWindowServicesTest() override { ShowWindow(Application().Handle(), SW_SHOW); }

    QtWindowServices Services;
    // Declared after Services because it points to it, and so removed before it.
    InstalledServices Installed{{.Windows = &Services}};
};

TEST_F(QtWindowServicesTest, HidingTheApplicationWindowTakesTheProgramOffTheTaskbar) {
    QWidget form;
    form.show();
    QWidget dialog(nullptr, Qt::Dialog);
    QWidget unmanaged(nullptr, Qt::Window | Qt::BypassWindowManagerHint);

    // The result tells whether the window was visible before the call, hence true here and false
    // for the call that shows it again.
    EXPECT_TRUE(ShowWindow(Application().Handle(), SW_HIDE));
    EXPECT_EQ(form.windowType(), Qt::Tool);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(dialog.windowType(), Qt::Dialog);
    EXPECT_EQ(unmanaged.windowType(), Qt::Window);

    EXPECT_FALSE(ShowWindow(Application().Handle(), SW_SHOW));
    EXPECT_EQ(form.windowType(), Qt::Window);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(QtWindowServicesTest, ShowingPutsBackOnlyTheWindowsItTookOff) {
    // Already a tool window before the hiding, so showing must not turn it into an ordinary one.
    QWidget tool(nullptr, Qt::Tool);
    ShowWindow(Application().Handle(), SW_HIDE);
    ShowWindow(Application().Handle(), SW_SHOW);
    EXPECT_EQ(tool.windowType(), Qt::Tool);
}

TEST_F(QtWindowServicesTest, OtherWindowsHaveNothingToShow) {
    QWidget form;
    // A bare message window with no widget behind it.
    const HWND hidden = AllocateHWnd([](TMessage&) {});
    EXPECT_FALSE(ShowWindow(hidden, SW_HIDE));
    EXPECT_FALSE(SetForegroundWindow(hidden));
    EXPECT_EQ(form.windowType(), Qt::Window);
    DeallocateHWnd(hidden);
}

TEST_F(QtWindowServicesTest, ForegroundNeedsAWindowToBringForward) {
    // No widget is shown yet, so there is nothing to bring forward.
    EXPECT_FALSE(SetForegroundWindow(Application().Handle()));
    QWidget form;
    form.show();
    EXPECT_TRUE(SetForegroundWindow(Application().Handle()));
}

TEST(WindowServices, WithoutServicesCallsFailAndTheCursorIsAtTheOrigin) {
    // Starts away from the origin, so the check shows that the failed call sets it to zero.
    TPoint point{3, 4};
    EXPECT_FALSE(GetCursorPos(point));
    EXPECT_EQ(point, (TPoint{0, 0}));
    EXPECT_FALSE(ShowWindow(Application().Handle(), SW_HIDE));
    EXPECT_FALSE(WindowPositionsKnown());
}

TEST(QtWindowServicesTells, ThePointerAndWindowPositionsOnlyWhereTheDisplayServerHasThem) {
    using Tells = QtWindowServices::Tells;
    const struct {
        const char* Platform;
        bool XWayland;
        Tells Expected;
    } cases[] = {
        {"xcb", false, {.Cursor = true, .WindowPositions = true}},
        {"xcb", true, {.Cursor = true, .WindowPositions = false}},
        {"wayland", false, {.Cursor = false, .WindowPositions = false}},
        {"wayland-egl", false, {.Cursor = false, .WindowPositions = false}},
        {"offscreen", false, {.Cursor = true, .WindowPositions = true}},
    };
    for (const auto& [platform, xwayland, expected] : cases) {
        // XWayland changes only one answer: under xcb the pointer is still known, but window
        // positions are not.
        const Tells tells = QtWindowServices::TellsOf(QString::fromLatin1(platform), xwayland);
        EXPECT_EQ(tells.Cursor, expected.Cursor) << platform << " " << xwayland;
        EXPECT_EQ(tells.WindowPositions, expected.WindowPositions) << platform << " " << xwayland;
    }
}

TEST(ApplicationIcon, BecomesTheIconOfTheProgramsWindows) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    Application().Icon().SetImage(image);
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
    // Also leaves no icon behind for the tests that follow.
    Application().Icon().SetImage(QImage());
    EXPECT_TRUE(QGuiApplication::windowIcon().isNull());
}

} // namespace
