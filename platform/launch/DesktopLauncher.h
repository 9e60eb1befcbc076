#pragma once

#include "platform/launch/ShellExecute.h"

namespace platform {

// The desktop's way of opening: an executable file is started directly with its parameters as
// an argument list (never through a shell) in the given working folder; a document, a folder or
// an address ("mailto:", "https:") goes to the desktop's opener. Nothing here waits for the
// started program, and started programs are not left as zombies.
class DesktopLauncher : public ShellLauncher {
public:
    void Execute(const QString& operation, const QString& file,
                 const std::optional<QString>& parameters, const std::optional<QString>& directory,
                 int showCommand) override;
};

} // namespace platform
