#pragma once

#include <QString>
#include <optional>
#include <span>

namespace platform {

// A desktop program and the parameter text that opens one of its pages.
struct DesktopTool {
    QString Program;
    QString Parameters;
    bool operator==(const DesktopTool&) const = default;
};

// The date and time settings of the common Linux desktops, the most common first.
std::span<const DesktopTool> DateTimeSettingsTools();

// The first of DateTimeSettingsTools found on the PATH, its program as a full path; nothing
// when the desktop ships none of them.
std::optional<DesktopTool> DateTimeSettingsTool();

} // namespace platform
