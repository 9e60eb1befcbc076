#pragma once

#include <QIcon>
#include <QPixmap>
#include <memory>

namespace platform {

// One icon whose picture is replaced in place. Whatever holds the icon shows the latest picture
// the next time it paints or reads it. A new QIcon for each picture would leave a scaled copy and
// a cache key behind in Qt for every one of them; this icon keeps only the current picture.
// Drawn in normal mode it gives the pixels an icon made from the same picture gives.
class LiveIcon {
public:
    LiveIcon();

    // A null image makes the icon null.
    void SetImage(const QImage& image);
    QImage Image() const;
    // The same icon, with the same cache key, whatever the picture.
    const QIcon& Icon() const { return FIcon; }

private:
    struct Picture {
        QImage Image;
        // Made from the image when first asked for: a picture nobody shows is never converted.
        QPixmap Pixmap;
    };
    class Engine;

    std::shared_ptr<Picture> FPicture;
    QIcon FIcon;
};

} // namespace platform
