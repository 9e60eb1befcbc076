#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Puts bytes in place of the file's contents so that the file is always either wholly old or
// wholly new: a new file beside it is written, flushed to disk and renamed over the old one. The
// old file's permissions are kept. False when any step fails; the old file then stays untouched.
bool ReplaceFileContents(const QString& path, const QByteArray& bytes);

} // namespace platform
