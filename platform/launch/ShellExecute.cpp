/*
 * Passes requests to open something to the installed launcher or, without one, to a desktop
 * launcher shared by all calls, and separately splits a parameter text into arguments. The
 * splitter reads the text once, carrying two flags from character to character: whether an
 * argument has begun and whether a quoted group is open.
 */
#include "platform/launch/ShellExecute.h"

#include "platform/launch/DesktopLauncher.h"
#include "platform/services/Services.h"

namespace platform {

namespace {

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

} // namespace

void ShellExecute(const QString& operation, const QString& file,
                  const std::optional<QString>& parameters, const std::optional<QString>& directory,
                  int showCommand) {
    static DesktopLauncher desktop;
    ShellLauncher* installed = CurrentServices().Launcher;
    (installed ? installed : &desktop)
        ->Execute(operation, file, parameters, directory, showCommand);
}

QStringList SplitParameters(const QString& parameters) {
    QStringList arguments;
    QString current;
    // Kept apart from current, which may be empty inside an argument: "" alone gives one empty
    // argument.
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
        inArgument = true;
        if (c == u'\\') {
            qsizetype backslashes = 0;
            while (i < parameters.size() && parameters[i] == u'\\') {
                ++backslashes;
                ++i;
            }
            const bool beforeQuote = i < parameters.size() && parameters[i] == u'"';
            // Three backslashes before a quote give one backslash and a literal quote; a\b keeps
            // its backslash.
            current += QString(beforeQuote ? backslashes / 2 : backslashes, u'\\');
            if (beforeQuote && backslashes % 2 == 1)
                current += u'"';
            else
                --i; // the quote (or the next character) is read in the next round
            continue;
        }
        if (c == u'"') {
            // "a""b" gives a"b, and the group stays open.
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
    // No blank need follow the last argument; an unclosed group also ends here.
    if (inArgument)
        arguments << current;
    return arguments;
}

} // namespace platform
