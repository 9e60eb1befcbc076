/*
 * Answers the name of the desktop's shell from the installed DesktopShell, falling back to a fixed
 * name when none is installed or it knows none.
 */
#include "platform/system/DesktopShell.h"

#include <QSystemTrayIcon>
#include <QtGlobal>

namespace platform {

namespace {

DesktopShell* currentShell = nullptr;

} // namespace

void SetDesktopShell(DesktopShell* shell) {
    currentShell = shell;
}

QString DesktopShellName() {
    const std::optional<QString> name = currentShell ? currentShell->ShellName() : std::nullopt;
    return name.value_or(QStringLiteral("progman.exe"));
}

QtDesktopShell::QtDesktopShell(std::function<bool()> areaAvailable)
    : FAreaAvailable(std::move(areaAvailable)) {}

std::optional<QString> QtDesktopShell::ShellName() {
    if (FAreaAvailable ? FAreaAvailable() : QSystemTrayIcon::isSystemTrayAvailable())
        return QStringLiteral("EXPLORER.EXE");
    // The first variable that gives a name wins. Only the part before the first colon counts, so
    // "ubuntu:GNOME" gives "ubuntu".
    for (const char* variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}) {
        const QString value = qEnvironmentVariable(variable).section(u':', 0, 0);
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

} // namespace platform
