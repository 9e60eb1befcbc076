#pragma once

#include <QIcon>
#include <QPixmap>
#include <memory>
#include <vector>

namespace platform {

// One icon whose pictures are replaced in place. Whatever holds the icon shows the latest
// pictures the next time it paints or reads it. A new QIcon for each picture would leave a scaled
// copy and a cache key behind in Qt for every one of them; this icon keeps only the current ones.
// It may hold the same picture drawn at several sizes; each size asked for is served from the
// smallest that covers it. Drawn in normal mode it gives the pixels an icon made from the same
// pictures gives.
class LiveIcon {
public:
    LiveIcon();

    // A null image, or none, makes the icon null.
    void SetImage(const QImage& image);
    void SetImages(std::vector<QImage> images);
    const std::vector<QImage>& Images() const { return FPictures->Images; }
    // The first picture.
    QImage Image() const;
    // The same icon, with the same cache key, whatever the picture.
    const QIcon& Icon() const { return FIcon; }

private:
    struct Pictures {
        std::vector<QImage> Images;
        // Each made from its image when first asked for: a picture nobody shows is never
        // converted.
        std::vector<QPixmap> Pixmaps;
    };
    class Engine;

    std::shared_ptr<Pictures> FPictures;
    QIcon FIcon;
};

} // namespace platform
