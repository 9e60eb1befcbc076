/*
 * Names the desktop's shell, asking the installed DesktopShell, while the Qt one judges by the
 * notification area and then by the environment.
 */
#include "platform/tray/DesktopShell.h"

#include "platform/services/Services.h"

#include <QSystemTrayIcon>
#include <QtGlobal>

namespace platform {

QString DesktopShellName() {
    DesktopShell* shell = CurrentServices().Shell;
    const std::optional<QString> name = shell ? shell->ShellName() : std::nullopt;
    return name.value_or(QStringLiteral("progman.exe"));
}

QtDesktopShell::QtDesktopShell(std::function<bool()> areaAvailable)
    : FAreaAvailable(std::move(areaAvailable)) {}

std::optional<QString> QtDesktopShell::ShellName() {
    if (FAreaAvailable ? FAreaAvailable() : QSystemTrayIcon::isSystemTrayAvailable())
        return QStringLiteral("EXPLORER.EXE");
    for (const char* variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}) {
        // Only the part before the first colon counts: "A:B" gives "A". An unset or empty variable
        // leads on to the next one.
        const QString value = qEnvironmentVariable(variable).section(u':', 0, 0);
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

} // namespace platform
