#include "clock/Clock.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A clock set up like the program's notification icon face.
class IconFace : public testing::Test {
protected:
    IconFace() {
        Clock.SetAutoUpdate(false);
        Clock.SetMargin(0);
        Clock.SetNumbering(false);
        Clock.SetDotColor(clBtnFace);
        Clock.SetArmColor(clWhite);
        Clock.SetLongArmWidth(1);
        Clock.SetShortArmWidth(3);
        Clock.SetTime(EncodeTime(10, 10, 30, 0));
        Face.SetWidth(32);
        Face.SetHeight(32);
    }
    QRgb Pixel(int x, int y) const { return Face.Image().pixel(x, y); }
    // A green back picture with one blue pixel to find it by.
    void SetMarkedBack(int width, int height, QPoint mark) {
        QImage pattern(width, height, QImage::Format_RGB32);
        pattern.fill(Green);
        pattern.setPixel(mark, Blue);
        TBitmap back;
        back.LoadFromImage(pattern);
        Clock.SetBack(back);
    }

    QWidget Form;
    TClock Clock{nullptr, &Form};
    TBitmap Face;
    const QRgb Background = ToQColor(clBtnFace).rgb();
    const QRgb White = qRgb(255, 255, 255);
    const QRgb Red = qRgb(255, 0, 0);
    const QRgb Green = qRgb(0, 128, 0);
    const QRgb Blue = qRgb(0, 0, 255);
};

TEST_F(IconFace, OnlyTheHandsShowOnTheButtonFace) {
    Clock.DrawClock(Face);
    EXPECT_EQ(Clock.RadiusX(), 16);
    EXPECT_EQ(Clock.RadiusY(), 16);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb p = Pixel(x, y);
            ASSERT_TRUE(p == Background || p == White || p == Red) << x << "," << y;
        }
    // The second hand runs from (16, 14) down to, but not including, (16, 30).
    for (int y = 14; y < 30; ++y)
        EXPECT_EQ(Pixel(16, y), Red) << y;
    EXPECT_EQ(Pixel(16, 30), Background);
    // The minute hand, one pixel wide, leaves out its tip (28, 9).
    EXPECT_EQ(Pixel(14, 17), White);
    EXPECT_NE(Pixel(28, 9), White);
    EXPECT_EQ(Pixel(27, 10), White);
    // The hour hand, three wide, includes both ends.
    EXPECT_EQ(Pixel(8, 10), White);
    EXPECT_EQ(Pixel(17, 17), White);
}

TEST_F(IconFace, HiddenSecondHandLeavesNoRed) {
    Clock.SetShowSecondArm(false);
    Clock.DrawClock(Face);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_NE(Pixel(x, y), Red) << x << "," << y;
}

TEST_F(IconFace, DotsShowInTheirOwnColour) {
    Clock.SetDotColor(clBlack);
    Clock.DrawClock(Face);
    // Dial points of positions 0, 1 and 7 (a big, a small and a small dot).
    EXPECT_EQ(Pixel(16, 0), qRgb(0, 0, 0));
    EXPECT_EQ(Pixel(18, 0), qRgb(0, 0, 0));
    EXPECT_EQ(Pixel(27, 4), qRgb(0, 0, 0));
}

TEST_F(IconFace, AfternoonDrawsLikeMorning) {
    Clock.DrawClock(Face);
    const QImage morning = Face.Image().copy();
    Clock.SetHour(22);
    Clock.DrawClock(Face);
    EXPECT_EQ(Face.Image(), morning);
}

TEST_F(IconFace, ZeroRadiiDrawWithoutFailing) {
    Clock.SetMargin(16);
    Clock.DrawClock(Face);
    EXPECT_EQ(Clock.RadiusX(), 0);
    EXPECT_EQ(Pixel(0, 0), Background);
}

TEST_F(IconFace, PictureWithAZeroSideIsNotTiledForever) {
    TBitmap flat;
    flat.SetWidth(8);
    flat.SetHeight(0);
    ASSERT_FALSE(flat.Empty());
    Clock.SetBack(flat);
    Clock.DrawClock(Face);
    EXPECT_EQ(Pixel(0, 0), Background);
}

TEST_F(IconFace, BackPictureTilesFromTheCorner) {
    SetMarkedBack(5, 3, {0, 0});
    Clock.SetShowSecondArm(false);
    Clock.DrawClock(Face);
    // Every tile's first pixel is blue; the last row and column are cut off by the face.
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 0}, {30, 0}, {0, 3}, {30, 30}})
        EXPECT_EQ(Pixel(x, y), Blue) << x << "," << y;
    EXPECT_EQ(Pixel(31, 31), Green);
}

TEST_F(IconFace, BackPictureCentredAndClipped) {
    SetMarkedBack(40, 40, {4, 4});
    Clock.SetBackArrange(cbaCenter);
    Clock.DrawClock(Face);
    // Offset (32 - 40) div 2 = -4: the picture's (4, 4) lands on the face's (0, 0).
    EXPECT_EQ(Pixel(0, 0), Blue);
    EXPECT_EQ(Pixel(31, 0), Green);
}

// Numbers land inside their text rectangles: drawing them changes only pixels there.
TEST(NumberedFace, NumbersStayInTheirPlaces) {
    QWidget form;
    TClock clock(nullptr, &form);
    clock.SetAutoUpdate(false);
    clock.SetColor(clWhite);
    clock.SetDotColor(clWhite);
    clock.SetArmColor(clWhite);
    clock.SetShowSecondArm(false);
    for (const bool inner : {true, false}) {
        clock.SetInnerNumber(inner);
        TBitmap face;
        face.SetWidth(200);
        face.SetHeight(200);
        face.Canvas().Font.Color = clBlack;
        clock.DrawClock(face);
        const int w12 = face.Canvas().TextWidth(QStringLiteral("12"));
        const int h = face.Canvas().TextHeight(QStringLiteral("12"));
        // 12 sits centred below (inside) or above (outside) its dial point (100, 10).
        // Half the width rounds either way; allow that one pixel.
        const int left = 100 - w12 / 2 - 1;
        const QRect box(left, inner ? 10 + 4 : 10 - h - 4, w12 + 2, h);
        int inside = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 80; x < 120; ++x)
                if (face.Image().pixel(x, y) == qRgb(0, 0, 0)) {
                    ASSERT_TRUE(box.contains(x, y))
                        << (inner ? "inner " : "outer ") << x << "," << y;
                    ++inside;
                }
        EXPECT_GT(inside, 0) << (inner ? "inner" : "outer");
    }
}

} // namespace
