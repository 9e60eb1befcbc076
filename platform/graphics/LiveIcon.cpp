#include "platform/graphics/LiveIcon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>

namespace platform {

// Serves the shared picture the way Qt's own engine serves an icon made from one pixmap: never
// enlarged, scaled down smoothly to fit, keeping its proportions; but it keeps no copies.
class LiveIcon::Engine : public QIconEngine {
public:
    explicit Engine(std::shared_ptr<Picture> picture) : FPicture(std::move(picture)) {}

    QIconEngine* clone() const override { return new Engine(FPicture); }
    QString key() const override { return QStringLiteral("DorrikLiveIcon"); }
    bool isNull() override { return FPicture->Image.isNull(); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        return Fitted(FPicture->Image.size(), size);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        // The one picture is the icon's normal, off one.
        if (isNull() || mode != QIcon::Normal || state != QIcon::Off)
            return {};
        return {FPicture->Image.size()};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal) override {
        Picture& picture = *FPicture;
        if (picture.Pixmap.isNull() && !picture.Image.isNull())
            picture.Pixmap = QPixmap::fromImage(picture.Image);
        const QPixmap& pixmap = picture.Pixmap;
        const QSize fitted = Fitted(pixmap.size(), size);
        if (fitted == pixmap.size())
            return pixmap;
        return pixmap.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const QPaintDevice* device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

private:
    static QSize Fitted(QSize picture, const QSize& room) {
        if (picture.width() > room.width() || picture.height() > room.height())
            picture.scale(room, Qt::KeepAspectRatio);
        return picture;
    }

    const std::shared_ptr<Picture> FPicture;
};

LiveIcon::LiveIcon() : FPicture(std::make_shared<Picture>()), FIcon(new Engine(FPicture)) {}

void LiveIcon::SetImage(const QImage& image) {
    FPicture->Image = image;
    FPicture->Pixmap = QPixmap();
}

QImage LiveIcon::Image() const {
    return FPicture->Image;
}

} // namespace platform
