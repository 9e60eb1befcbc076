#pragma once

#include "platform/tray/DesktopShell.h"

// Names the desktop's shell as a test says once installed; nothing stands for a shell that cannot
// tell.
class FixedDesktopShell : public platform::DesktopShell {
public:
    explicit FixedDesktopShell(std::optional<QString> name) : FName(std::move(name)) {}
    FixedDesktopShell(const FixedDesktopShell&) = delete;
    FixedDesktopShell& operator=(const FixedDesktopShell&) = delete;

    std::optional<QString> ShellName() override { return FName; }
    // The desktop changed: from now on the shell is named so.
    void Set(std::optional<QString> name) { FName = std::move(name); }

private:
    std::optional<QString> FName;
};
