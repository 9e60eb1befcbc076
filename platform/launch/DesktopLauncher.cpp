#include "platform/launch/DesktopLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {

// "mailto:x", "https://x": a scheme of two or more letters (one letter would be a drive).
bool IsAddress(const QString& file) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(file).hasMatch();
}

// A relative name is looked for in the working folder, then, for a bare name, on the PATH.
QString Locate(const QString& file, const QString& directory) {
    const QFileInfo info(QDir(directory.isEmpty() ? QDir::currentPath() : directory), file);
    if (info.exists() || file.contains(u'/'))
        return info.absoluteFilePath();
    const QString onPath = QStandardPaths::findExecutable(file);
    return onPath.isEmpty() ? info.absoluteFilePath() : onPath;
}

} // namespace

void DesktopLauncher::Execute(const QString& operation, const QString& file,
                              const std::optional<QString>& parameters,
                              const std::optional<QString>& directory, int /*showCommand*/) {
    if (operation.compare(QStringLiteral("Open"), Qt::CaseInsensitive) != 0 || file.isEmpty())
        return;
    if (IsAddress(file)) {
        QDesktopServices::openUrl(QUrl(file));
        return;
    }
    const QString folder = directory.value_or(QString());
    const QFileInfo target(Locate(file, folder));
    if (target.isFile() && target.isExecutable()) {
        // Detached: the caller never waits, and the program is not our child to reap.
        QProcess::startDetached(target.absoluteFilePath(),
                                SplitParameters(parameters.value_or(QString())), folder);
    } else if (target.exists()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(target.absoluteFilePath()));
    }
}

} // namespace platform
