#include "ArgumentProbe.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace {

// The report is written beside and renamed, so a reader never sees half of it. The program then
// lingers a while, so that a caller that waited for it would be seen to wait.
const char* const Script = "#!/bin/sh\n"
                           "dir=$(dirname \"$0\")\n"
                           "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } "
                           "> \"$dir/report.tmp\"\n"
                           "mv \"$dir/report.tmp\" \"$dir/report.txt\"\n"
                           "sleep 2\n";

} // namespace

ArgumentProbe::ArgumentProbe() {
    QFile file(Program());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(Script);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

std::optional<QStringList> ArgumentProbe::Report() const {
    return WaitForReport(5000);
}

bool ArgumentProbe::Ran() const {
    return WaitForReport(500).has_value();
}

std::optional<QStringList> ArgumentProbe::WaitForReport(int msecs) const {
    QFile report(Folder() + QStringLiteral("report.txt"));
    const QDeadlineTimer deadline(msecs);
    while (!report.exists()) {
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(20);
    }
    if (!report.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList lines = QString::fromLocal8Bit(report.readAll()).split(u'\n');
    lines.removeLast(); // after the last line end
    return lines;
}
