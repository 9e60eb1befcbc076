/*
 * Launch requests go to the installed launcher, or to a desktop launcher kept here while none is
 * installed. The choice is made anew at each request, so a launcher set later takes over from the
 * next one. Separately, a parameter string is split into arguments with Windows-style quotes and
 * backslashes.
 */
#include "platform/system/ShellExecute.h"

#include "platform/system/DesktopLauncher.h"

namespace platform {

namespace {

ShellLauncher*& InstalledLauncher() {
    static ShellLauncher* launcher = nullptr;
    return launcher;
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

} // namespace

// The launcher is not owned: it must outlive its use here, and null brings the desktop launcher
// back.
void SetShellLauncher(ShellLauncher* launcher) {
    InstalledLauncher() = launcher;
}

void ShellExecute(const QString& operation, const QString& file,
                  const std::optional<QString>& parameters, const std::optional<QString>& directory,
                  int showCommand) {
    static DesktopLauncher desktop;
    ShellLauncher* launcher = InstalledLauncher() ? InstalledLauncher() : &desktop;
    launcher->Execute(operation, file, parameters, directory, showCommand);
}

QStringList SplitParameters(const QString& parameters) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        const QChar c = parameters[i];
        if (IsBlank(c) && !quoted) {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
            continue;
        }
        // Set before quotes are looked at, so a lone "" still yields an empty argument.
        inArgument = true;
        if (c == u'\\') {
            qsizetype backslashes = 0;
            while (i < parameters.size() && parameters[i] == u'\\') {
                ++backslashes;
                ++i;
            }
            const bool beforeQuote = i < parameters.size() && parameters[i] == u'"';
            // Backslashes are halved only before a quote: \\" gives one backslash and the quote
            // still opens or closes, \\\" gives one backslash and a literal quote, and C:\dir
            // stays as it is.
            current += QString(beforeQuote ? backslashes / 2 : backslashes, u'\\');
            if (beforeQuote && backslashes % 2 == 1)
                current += u'"';
            else
                --i; // the quote (or the next character) is read in the next round
            continue;
        }
        if (c == u'"') {
            // Inside quotes a doubled quote is a literal one and quoting goes on: "a""b" gives
            // a"b.
            if (quoted && i + 1 < parameters.size() && parameters[i + 1] == u'"') {
                current += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        current += c;
    }
    if (inArgument)
        arguments << current;
    return arguments;
}

} // namespace platform
