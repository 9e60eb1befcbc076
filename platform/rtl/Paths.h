#pragma once

#include <QChar>
#include <QString>
#include <functional>

namespace platform {

// The one folder delimiter every file-name function uses.
inline constexpr QChar PathDelim = u'/';

// The folder part up to and including the last delimiter; empty when there is none.
QString ExtractFilePath(const QString& fileName);
// The part after the last delimiter.
QString ExtractFileName(const QString& fileName);
// The folder part without its trailing delimiter, except for the root folder itself.
QString ExtractFileDir(const QString& fileName);
// Replaces the extension (from the last "." after the folder part) or appends one.
QString ChangeFileExt(const QString& fileName, const QString& extension);
// True for an existing file; a folder is not a file.
bool FileExists(const QString& fileName);

// The running executable's full path; tests put another in its place.
using ExeNameFn = std::function<QString()>;
QString ExeName();
void SetExeNameSource(ExeNameFn source);
void ResetExeNameSource();

// What stands for the system's own settings folder on this desktop: the user's configuration
// folder (XDG, usually ~/.config), without a trailing delimiter.
QString WindowsDir();

} // namespace platform
