#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// A small real program in a fresh folder: when started it writes its working folder and then its
// arguments, one a line, to a report file beside it, then lingers for two seconds. Tests start it
// and read what arrived.
class ArgumentProbe {
public:
    ArgumentProbe();

    QString Folder() const { return FDir.path() + u'/'; }
    // The program's full path.
    QString Program() const { return Folder() + QStringLiteral("probe.sh"); }

    // The working folder followed by the arguments, once the program has run; nothing when it
    // did not run within a few seconds.
    std::optional<QStringList> Report() const;
    // Whether the program ran at all within a short wait.
    bool Ran() const;

private:
    std::optional<QStringList> WaitForReport(int msecs) const;

    QTemporaryDir FDir;
};
