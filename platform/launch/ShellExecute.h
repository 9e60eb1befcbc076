#pragma once

#include "platform/messages/ShowCommands.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// Where programs, documents and addresses are handed to be opened: the desktop, or a double that
// records the calls.
class ShellLauncher {
public:
    virtual ~ShellLauncher() = default;
    // An absent text and an empty one are told apart, as the caller gave them.
    virtual void Execute(const QString& operation, const QString& file,
                         const std::optional<QString>& parameters,
                         const std::optional<QString>& directory, int showCommand) = 0;
};

// ShellExecute uses the launcher installed (Services::Launcher), else the desktop's.

// Opens file with the verb "Open": a program is started, anything else goes to the desktop's
// opener. Returns at once; whether it worked is not reported.
void ShellExecute(const QString& operation, const QString& file,
                  const std::optional<QString>& parameters, const std::optional<QString>& directory,
                  int showCommand);

// Splits a parameter text into arguments by the usual command-line rules: blanks separate,
// double quotes group, a backslash escapes a quote (2n backslashes before a quote give n and the
// quote groups; 2n+1 give n and a literal quote), "" inside a group is one literal quote.
QStringList SplitParameters(const QString& parameters);

} // namespace platform
