#include "platform/windows/Dialogs.h"

#include <QRegularExpression>

namespace platform {

QStringList QtNameFilters(const QString& filter) {
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)$"));
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts.at(i);
        name.remove(trailingPatterns);
        QStringList patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            // "*.*" is every file where every name has an extension; here most programs and
            // many files have none, and every file is "*".
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        filters.push_back(name + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters;
}

} // namespace platform
