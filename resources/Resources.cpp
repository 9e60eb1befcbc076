#include "resources/Resources.h"

#include <QImageReader>
#include <QtGlobal>

void InitResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(registered);
}

// Every picture here is an XPM, read as one: the names carry no suffix, and a format guessed from
// the bytes would load every image plugin Qt has.
QImage PictureResource(const QString& path) {
    InitResources();
    QImageReader reader(path, "xpm");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QImage BitmapResource(const QString& name) {
    return PictureResource(QStringLiteral(":/bitmaps/") + name);
}
