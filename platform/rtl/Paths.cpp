/*
 * Splits and rebuilds file names as plain text, without touching the disk except in FileExists,
 * and tells where the program and the user's settings folder are. The splitting functions all cut
 * at NameStart, so they agree on where the folder ends.
 */
#include "platform/rtl/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

ExeNameFn& ExeNameSlot() {
    static ExeNameFn source;
    return source;
}

// Index just after the folder part.
qsizetype NameStart(const QString& fileName) {
    // With no delimiter lastIndexOf gives -1, so the name starts at 0 and the folder part is
    // empty.
    return fileName.lastIndexOf(PathDelim) + 1;
}

} // namespace

QString ExtractFilePath(const QString& fileName) {
    return fileName.left(NameStart(fileName));
}

QString ExtractFileName(const QString& fileName) {
    return fileName.mid(NameStart(fileName));
}

QString ExtractFileDir(const QString& fileName) {
    const qsizetype start = NameStart(fileName);
    if (start <= 1)
        return fileName.left(start);
    return fileName.left(start - 1);
}

QString ChangeFileExt(const QString& fileName, const QString& extension) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot inside a folder name does not count: "/a.b/c" with ".txt" becomes "/a.b/c.txt".
    const qsizetype end = dot >= NameStart(fileName) ? dot : fileName.size();
    return fileName.left(end) + extension;
}

bool FileExists(const QString& fileName) {
    const QFileInfo info(fileName);
    return !fileName.isEmpty() && info.exists() && !info.isDir();
}

QString ExeName() {
    if (ExeNameSlot())
        return ExeNameSlot()();
    return QCoreApplication::applicationFilePath();
}

void SetExeNameSource(ExeNameFn source) {
    ExeNameSlot() = std::move(source);
}

void ResetExeNameSource() {
    ExeNameSlot() = nullptr;
}

QString WindowsDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace platform
