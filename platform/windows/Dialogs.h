#pragma once

#include "platform/graphics/Colors.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// What a file chooser shows when it opens.
struct OpenFileRequest {
    QString Title;
    // Qt name filters, one entry each ("Wave files (*.wav)").
    QStringList Filters;
    // The folder shown at opening; empty for the desktop's default.
    QString InitialDir;
    // The file selected at opening; empty for none.
    QString FileName;
    bool operator==(const OpenFileRequest&) const = default;
};

// Where file and colour choosers are shown: the desktop, or a double that answers for the user.
class DialogService {
public:
    virtual ~DialogService() = default;
    // The chosen file's full path, or nothing when the user cancelled.
    virtual std::optional<QString> OpenFile(const OpenFileRequest& request) = 0;
    // The chosen colour, or nothing when the user cancelled.
    virtual std::optional<TColor> ChooseColor(TColor initial) = 0;
};

// The choosers ask the service installed (Services::Dialogs); without one every chooser counts
// as cancelled.

// Turns a "name|patterns|name|patterns" list (patterns separated by ";") into Qt name filters,
// each ending in its patterns in parentheses separated by blanks; a name that already ends in
// its own parenthesised patterns loses them, so they show once. "*.*" becomes "*": every file,
// with an extension or without.
QStringList QtNameFilters(const QString& filter);

} // namespace platform
