#include "platform/graphics/LiveIcon.h"

#include <QPainter>
#include <gtest/gtest.h>

using platform::LiveIcon;

namespace {

// A picture no two pixels of which are alike, so a shift, a flip or a resampling shows.
QImage Picture(QSize size, int seed) {
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgba((x * 37 + seed) % 256, (y * 59 + seed) % 256, (x * y + seed) % 256,
                                 128 + (x + y) % 128));
    return image;
}

// What the icon leaves on a ground of one colour when it paints itself into the room.
QImage Painted(const QIcon& icon, QSize canvas, QRect room) {
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(10, 200, 30));
    QPainter painter(&image);
    icon.paint(&painter, room);
    return image;
}

struct Case {
    const char* Name;
    QSize Picture;
    QSize Canvas;
    QRect Room;
};

// The room the icon is shown in: as large as the picture (the tray's usual case), larger (never
// enlarged, centred), smaller (scaled down smoothly), and of other proportions.
const Case Cases[] = {
    {"the picture's own size", {32, 32}, {32, 32}, {0, 0, 32, 32}},
    {"a larger room", {16, 16}, {40, 40}, {2, 3, 30, 34}},
    {"a smaller room", {32, 32}, {24, 24}, {0, 0, 22, 22}},
    {"a wide picture in a square room", {30, 12}, {24, 24}, {0, 0, 24, 24}},
    {"a tall room", {20, 20}, {20, 40}, {0, 5, 20, 30}},
};

TEST(LiveIcon, PaintsWhatAnIconMadeFromThePictureWouldPaint) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        const QImage picture = Picture(c.Picture, 7);
        const QIcon made(QPixmap::fromImage(picture));
        LiveIcon live;
        live.SetImage(picture);
        EXPECT_EQ(Painted(live.Icon(), c.Canvas, c.Room), Painted(made, c.Canvas, c.Room));
        EXPECT_EQ(live.Icon().actualSize(c.Room.size()), made.actualSize(c.Room.size()));
        EXPECT_EQ(live.Icon().availableSizes(), made.availableSizes());
        EXPECT_EQ(live.Icon().pixmap(c.Room.size()).toImage(),
                  made.pixmap(c.Room.size()).toImage());
    }
}

TEST(LiveIcon, OneIconShowsEachNewPictureAndHoldersSeeIt) {
    LiveIcon live;
    live.SetImage(Picture({16, 16}, 1));
    const QIcon held = live.Icon();
    const qint64 key = held.cacheKey();
    // Painted once with the first picture, as a tray would before the next second.
    Painted(held, {16, 16}, {0, 0, 16, 16});

    const QImage second = Picture({16, 16}, 99);
    live.SetImage(second);
    EXPECT_EQ(live.Icon().cacheKey(), key);
    EXPECT_EQ(live.Image(), second);
    EXPECT_EQ(held.pixmap(16, 16).toImage(), QPixmap::fromImage(second).toImage());
    EXPECT_EQ(Painted(held, {16, 16}, {0, 0, 16, 16}),
              Painted(QIcon(QPixmap::fromImage(second)), {16, 16}, {0, 0, 16, 16}));
}

// The face drawn at several sizes: each room is served by the smallest picture that covers it,
// exactly where one fits, and never by enlarging the largest.
TEST(LiveIcon, ServesEachRoomFromTheSmallestPictureCoveringIt) {
    const QImage small = Picture({16, 16}, 5), middle = Picture({24, 24}, 6),
                 large = Picture({48, 48}, 8);
    LiveIcon live;
    live.SetImages({middle, small, large});
    EXPECT_EQ(live.Image(), middle);
    EXPECT_EQ(live.Icon().availableSizes(), (QList<QSize>{{24, 24}, {16, 16}, {48, 48}}));
    struct Room {
        QSize Size;
        QImage Picture;
    };
    const Room rooms[] = {
        {{16, 16}, small},  {{24, 24}, middle}, {{48, 48}, large},
        {{20, 20}, middle}, {{64, 64}, large},  {{12, 12}, small},
    };
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.Size.width());
        const QSize shown = room.Picture.size().boundedTo(room.Size);
        const QPixmap expected =
            QPixmap::fromImage(room.Picture)
                .scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_EQ(live.Icon().pixmap(room.Size).toImage(), expected.toImage());
    }
}

TEST(LiveIcon, IsNullWithoutAPicture) {
    LiveIcon live;
    EXPECT_TRUE(live.Icon().isNull());
    live.SetImage(Picture({8, 8}, 3));
    EXPECT_FALSE(live.Icon().isNull());
    live.SetImage(QImage());
    EXPECT_TRUE(live.Icon().isNull());
    EXPECT_TRUE(live.Icon().availableSizes().isEmpty());
}

} // namespace
