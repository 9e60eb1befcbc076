#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <system_error>

namespace platform {

// The bytes of a regular file, or the system's reason why they cannot be read. Nothing else is
// opened for reading: a folder, a device or a pipe gives an error, never a wait or endless bytes.
std::optional<QByteArray> ReadRegularFile(const QString& path, std::error_code& error);

// The file that path names through any chain of links (relative ones from the folder of the link),
// or path itself when it is no link; the path of the file, whether or not it exists yet.
QString FileBehindLinks(const QString& path);

// Puts bytes in place of the contents of the file that path names (through any chain of links,
// which stay links) so that the file is always either wholly old or wholly new: a new file beside
// it ("<name>.saving-XXXXXX", locked while it is written) is flushed to disk and renamed over the
// old one, keeping the old file's permissions. Where the folder takes no new file but the file
// itself is writable, the file is overwritten in place and flushed instead. A file that may not be
// written (no write permission at all, or none for this user) is left as it is: EACCES. Returns
// the system's error of the step that failed, the old file then untouched; an empty error on
// success. Leftovers of killed saves are removed first.
std::error_code ReplaceFileContents(const QString& path, const QByteArray& bytes);

// Removes the new files that killed saves of path left beside it. A file that a running save
// still holds locked is left alone.
void RemoveLeftoverSaves(const QString& path);

} // namespace platform
