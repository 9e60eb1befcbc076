/*
 * Holds an ordered table of desktop settings programs and picks the first one installed. The
 * search runs afresh on each call, so a program installed meanwhile is found.
 */
#include "platform/launch/DateTimeSettings.h"

#include <QStandardPaths>
#include <array>

namespace platform {

std::span<const DesktopTool> DateTimeSettingsTools() {
    // Static because the returned span only points to the array, which must outlive the call.
    static const std::array tools = {
        DesktopTool{QStringLiteral("gnome-control-center"), QStringLiteral("datetime")},
        DesktopTool{QStringLiteral("systemsettings"), QStringLiteral("kcm_clock")},
        DesktopTool{QStringLiteral("kcmshell5"), QStringLiteral("clock")},
        DesktopTool{QStringLiteral("cinnamon-settings"), QStringLiteral("calendar")},
        DesktopTool{QStringLiteral("lxqt-admin-time"), QString()},
        DesktopTool{QStringLiteral("time-admin"), QString()},
    };
    return tools;
}

std::optional<DesktopTool> DateTimeSettingsTool() {
    // Table order decides when several of these programs are installed.
    for (const DesktopTool& tool : DateTimeSettingsTools()) {
        const QString path = QStandardPaths::findExecutable(tool.Program);
        if (!path.isEmpty())
            return DesktopTool{path, tool.Parameters};
    }
    return std::nullopt;
}

} // namespace platform
