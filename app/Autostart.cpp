#include "app/Autostart.h"

#include "platform/profile/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The entry is named like the installed application entry, so that desktops pair the two.
const QString EntryName = QStringLiteral(DORRIK_APP_ID ".desktop");

// A string value: its backslashes escaped.
QString StringValue(const QString& text) {
    return QString(text).replace(u'\\', QStringLiteral("\\\\"));
}

// One Exec argument: always quoted, with the characters quoting keeps special escaped, then
// escaped once more as a string value, and a field-code percent doubled.
QString ExecArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = u'"' + quoted + u'"';
    return StringValue(quoted).replace(u'%', QStringLiteral("%%"));
}

bool HasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

QString AutostartEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + EntryName;
}

QString AutostartEntry(const QString& program) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Dorrik\n"
                          "Comment=Analogue clock in the notification area\n"
                          "Exec=%1\n"
                          // Once the program is gone, the session starts nothing.
                          "TryExec=%2\n"
                          "Icon=" DORRIK_APP_ID "\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(ExecArgument(program), StringValue(program));
}

AutostartResult SetAutostart(bool on, const QString& program) {
    const QString path = AutostartEntryPath();
    if (!on) {
        if (!QFile::exists(path))
            return {true, QCoreApplication::translate(
                              "Autostart", "No autostart entry at %1; nothing to remove.")
                              .arg(path)};
        QFile entry(path);
        if (!entry.remove())
            return {false, QCoreApplication::translate("Autostart", "Cannot remove %1: %2")
                               .arg(path, entry.errorString())};
        return {
            true,
            QCoreApplication::translate("Autostart", "Removed the autostart entry %1.").arg(path)};
    }
    // A line break in the path would end the Exec line early and start another key.
    if (HasControlCharacter(program))
        return {false,
                QCoreApplication::translate(
                    "Autostart", "The program's path %1 cannot be written into an autostart entry.")
                    .arg(program)};
    if (!QDir().mkpath(QFileInfo(path).path()))
        return {
            false,
            QCoreApplication::translate("Autostart", "Cannot create the folder of %1.").arg(path)};
    if (const std::error_code error =
            platform::ReplaceFileContents(path, AutostartEntry(program).toUtf8()))
        return {false, QCoreApplication::translate("Autostart", "Cannot write %1: %2")
                           .arg(path, QString::fromStdString(error.message()))};
    return {true,
            QCoreApplication::translate(
                "Autostart", "Wrote the autostart entry %1; Dorrik now starts with the session.")
                .arg(path)};
}
