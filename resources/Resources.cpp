#include "resources/Resources.h"

#include <QtGlobal>

void InitResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(registered);
}

QImage BitmapResource(const QString& name) {
    InitResources();
    return QImage(QStringLiteral(":/bitmaps/") + name);
}
