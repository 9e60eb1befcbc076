#include "platform/windows/QtWindowServices.h"

#include "platform/application/Application.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

// Marks the windows taken off the taskbar here, so only those are put back.
constexpr const char* OffTaskbar = "dorrikOffTaskbar";

// Whether the program's X server is XWayland: in a Wayland session the X display is the
// compositor's XWayland. (The XWayland of Debian 12 has no extension that would say so.)
bool OnXWayland() {
    return QGuiApplication::platformName() == QStringLiteral("xcb") &&
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// What the program's own display server tells, looked at once.
const QtWindowServices::Tells& OwnDisplayTells() {
    static const QtWindowServices::Tells tells =
        QtWindowServices::TellsOf(QGuiApplication::platformName(), OnXWayland());
    return tells;
}

} // namespace

bool QtWindowServices::ShowWindow(HWND window, int command) {
    if (window != Application().Handle())
        return false;
    const bool wasShown = FTaskbarEntry;
    FTaskbarEntry = command != SW_HIDE;
    for (QWidget* topLevel : QApplication::topLevelWidgets())
        ApplyTaskbarEntry(*topLevel);
    return wasShown;
}

void QtWindowServices::ApplyTaskbarEntry(QWidget& window) const {
    const bool marked = window.property(OffTaskbar).toBool();
    // A window the window manager never sees (the notification icon's own, for one) is on no
    // taskbar; changing its flags would tear it out of where it is embedded.
    const bool managed = !window.windowFlags().testFlag(Qt::BypassWindowManagerHint);
    if (FTaskbarEntry ? !marked : !managed || window.windowType() != Qt::Window)
        return;
    const bool visible = window.isVisible();
    window.setWindowFlags((window.windowFlags() & ~Qt::WindowType_Mask) |
                          (FTaskbarEntry ? Qt::Window : Qt::Tool));
    window.setProperty(OffTaskbar, !FTaskbarEntry);
    // Changing the flags hides a window.
    if (visible)
        window.show();
}

bool QtWindowServices::SetForegroundWindow(HWND window) {
    if (window != Application().Handle())
        return false;
    QWidget* target = QApplication::activeWindow();
    if (!target) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto shown = std::find_if(windows.begin(), windows.end(), [](QWidget* candidate) {
            const Qt::WindowType type = candidate->windowType();
            return candidate->isVisible() && (type == Qt::Window || type == Qt::Tool);
        });
        target = shown == windows.end() ? nullptr : *shown;
    }
    if (!target)
        return false;
    target->raise();
    target->activateWindow();
    return true;
}

bool QtWindowServices::GetCursorPos(TPoint& point) {
    if (!OwnDisplayTells().Cursor)
        return false;
    const QPoint position = QCursor::pos();
    point = TPoint{position.x(), position.y()};
    return true;
}

bool QtWindowServices::WindowPositionsKnown() {
    return OwnDisplayTells().WindowPositions;
}

QtWindowServices::Tells QtWindowServices::TellsOf(const QString& platformName, bool xwayland) {
    // A Wayland compositor tells a program of the pointer only over the program's own windows,
    // and where those stand not at all: it places them itself. XWayland has the pointer while it
    // is over X windows (as it is when one is clicked), but the compositor may place a window
    // elsewhere than X believes.
    if (platformName.startsWith(QStringLiteral("wayland")))
        return {.Cursor = false, .WindowPositions = false};
    return {.Cursor = true, .WindowPositions = !xwayland};
}

} // namespace platform
