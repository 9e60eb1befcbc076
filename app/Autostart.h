#pragma once

#include <QString>

// The user's XDG autostart entry that starts the program with the session.
struct AutostartResult {
    bool Done = false;
    // What was done, or why it could not be, for the user.
    QString Message;
};

// The entry's place: the autostart folder in the user's configuration folder.
QString AutostartEntryPath();
// The entry's text for the program at the given full path.
QString AutostartEntry(const QString& program);
// Writes the entry for the program at the given full path, or removes it.
AutostartResult SetAutostart(bool on, const QString& program);
