/*
 * Keeps one QIcon alive while the pictures behind it change. The icon's engine and the LiveIcon
 * point to the same Pictures object, and SetImages changes its contents but not the object itself,
 * so the engine sees new pictures on its next call. For a requested size the engine picks a
 * picture with Covering, converts it to a pixmap once, and shrinks it with Fitted if it is too
 * big.
 */
#include "platform/graphics/LiveIcon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <optional>

namespace platform {

// Serves the shared pictures the way Qt's own engine serves an icon made from pixmaps: the
// smallest that covers the room asked for, never enlarged, scaled down smoothly to fit, keeping
// its proportions; but it keeps no copies.
class LiveIcon::Engine : public QIconEngine {
public:
    explicit Engine(std::shared_ptr<Pictures> pictures) : FPictures(std::move(pictures)) {}

    // The clone shares the same Pictures, so copies of the icon that detach still follow later
    // changes.
    QIconEngine* clone() const override { return new Engine(FPictures); }
    QString key() const override { return QStringLiteral("DorrikLiveIcon"); }
    bool isNull() override { return FPictures->Images.empty(); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (isNull())
            return {};
        return Fitted(FPictures->Images[Covering(size)].size(), size);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        // The pictures are the icon's normal, off ones.
        QList<QSize> sizes;
        if (mode != QIcon::Normal || state != QIcon::Off)
            return sizes;
        for (const QImage& image : FPictures->Images)
            sizes.append(image.size());
        return sizes;
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal) override {
        if (isNull())
            return {};
        const std::size_t chosen = Covering(size);
        // A reference into the shared cache, so the conversion below is stored for later calls.
        // Only the full-size pixmap is kept; a scaled one is made anew for each request.
        QPixmap& pixmap = FPictures->Pixmaps[chosen];
        if (pixmap.isNull())
            pixmap = QPixmap::fromImage(FPictures->Images[chosen]);
        const QSize fitted = Fitted(pixmap.size(), size);
        if (fitted == pixmap.size())
            return pixmap;
        return pixmap.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const QPaintDevice* device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        // The size is asked for in device pixels: a 16 by 16 rect at ratio 2 requests 32 by 32,
        // which is then drawn into the original rect.
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

private:
    // Shrinks only: 64 by 32 in a room of 32 by 32 becomes 32 by 16, while 16 by 16 stays as it
    // is.
    static QSize Fitted(QSize picture, const QSize& room) {
        if (picture.width() > room.width() || picture.height() > room.height())
            picture.scale(room, Qt::KeepAspectRatio);
        return picture;
    }

    // The smallest picture that covers the room, else the largest.
    std::size_t Covering(const QSize& room) const {
        // There must be at least one picture, as the index returned is used directly; callers
        // check isNull() first.
        const std::vector<QImage>& images = FPictures->Images;
        const auto area = [&](std::size_t at) {
            return qint64(images[at].width()) * images[at].height();
        };
        // With squares of 16, 32 and 48, a room of 24 by 24 picks 32 and a room of 64 by 64 falls
        // back to 48. Between equal areas the earlier picture wins.
        std::optional<std::size_t> covering;
        std::size_t largest = 0;
        for (std::size_t i = 0; i < images.size(); ++i) {
            if (area(i) > area(largest))
                largest = i;
            const bool covers =
                images[i].width() >= room.width() && images[i].height() >= room.height();
            if (covers && (!covering || area(i) < area(*covering)))
                covering = i;
        }
        return covering.value_or(largest);
    }

    const std::shared_ptr<Pictures> FPictures;
};

LiveIcon::LiveIcon() : FPictures(std::make_shared<Pictures>()), FIcon(new Engine(FPictures)) {}

void LiveIcon::SetImage(const QImage& image) {
    SetImages({image});
}

void LiveIcon::SetImages(std::vector<QImage> images) {
    std::erase_if(images, [](const QImage& image) { return image.isNull(); });
    // Pixmaps must stay the same length as Images, since both are read with one index; the empty
    // entries also drop conversions of the old pictures.
    FPictures->Pixmaps.assign(images.size(), QPixmap());
    FPictures->Images = std::move(images);
}

QImage LiveIcon::Image() const {
    return FPictures->Images.empty() ? QImage() : FPictures->Images.front();
}

} // namespace platform
