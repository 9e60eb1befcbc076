#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace platform {

// Names the desktop's shell the way the classic desktop does; a shell with a notification area
// answers "EXPLORER.EXE".
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // The shell's name, or nothing when it cannot be told.
    virtual std::optional<QString> ShellName() = 0;
};

// The answer of the shell installed (Services::Shell), or "progman.exe" when there is none or it
// cannot tell.
QString DesktopShellName();

// The shell of a Qt desktop: "EXPLORER.EXE" when there is a notification area, otherwise the
// desktop's own name (the first of XDG_CURRENT_DESKTOP, else DESKTOP_SESSION), or nothing.
class QtDesktopShell : public DesktopShell {
public:
    // Whether there is a notification area is asked of the given function, by default of Qt.
    explicit QtDesktopShell(std::function<bool()> areaAvailable = nullptr);
    std::optional<QString> ShellName() override;

private:
    std::function<bool()> FAreaAvailable;
};

} // namespace platform
