/*
 * Draws on small bitmaps and then probes and counts single pixels, so each expectation is an exact
 * pixel rule rather than a look. The canvas tests share one fixture that hands every test a white
 * picture. The remaining tests need no canvas: they cover bitmap size and assignment, clearing a
 * key colour to transparency, and the conversion between TColor and Qt's colours. The system
 * colour test changes the program's palette and puts it back before it ends.
 */
#include "platform/graphics/Graphics.h"

#include <QGuiApplication>
#include <QPalette>
#include <cstring>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// The picture starts white all over, so a black pixel in a test comes from that test's own
// drawing.
class CanvasTest : public testing::Test {
protected:
    CanvasTest() {
        Picture.SetWidth(20);
        Picture.SetHeight(20);
        Canvas().Brush.Color = clWhite;
        Canvas().FillRect({0, 0, 20, 20});
    }
    TCanvas& Canvas() { return Picture.Canvas(); }
    // Matches pure opaque black only; a grey pixel, as smoothing would leave at an edge, does not
    // count.
    bool Black(int x, int y) const { return Picture.Image().pixel(x, y) == qRgb(0, 0, 0); }
    // Scans the fixture's original 20 by 20 area only. A test that enlarges the picture has to
    // scan it itself.
    int BlackCount() const {
        int count = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                count += Black(x, y);
        return count;
    }
    TBitmap Picture;
};

TEST_F(CanvasTest, FillRectLeavesOutRightAndBottomEdges) {
    Canvas().Brush.Color = clBlack;
    Canvas().FillRect({2, 3, 5, 7});
    // Columns 2 to 4 and rows 3 to 6 are filled, which makes 12 pixels.
    EXPECT_EQ(BlackCount(), 3 * 4);
    EXPECT_TRUE(Black(2, 3));
    EXPECT_TRUE(Black(4, 6));
    EXPECT_FALSE(Black(5, 6));
    EXPECT_FALSE(Black(4, 7));
}

// pixels is the larger of the horizontal and vertical distance, as a thin line paints one pixel
// for each step along its longer axis. From (3,15) to (17,8) that is 14 across against 7 down, so
// 14. A line of no length paints nothing.
struct LineCase {
    TPoint from, to;
    int pixels;
};

class ThinLineTest : public CanvasTest, public testing::WithParamInterface<LineCase> {};

TEST_P(ThinLineTest, LeavesOutItsEndPoint) {
    const LineCase& c = GetParam();
    Canvas().Pen.Color = clBlack;
    Canvas().MoveTo(c.from.X, c.from.Y);
    Canvas().LineTo(c.to.X, c.to.Y);
    // The pen still moves to the end point left unpainted, so a following LineTo starts there and
    // joins on without a gap.
    EXPECT_EQ(Canvas().PenPos, c.to);
    EXPECT_EQ(Black(c.from.X, c.from.Y), c.pixels > 0);
    EXPECT_FALSE(Black(c.to.X, c.to.Y));
    EXPECT_EQ(BlackCount(), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Lines, ThinLineTest,
                         testing::Values(LineCase{{2, 2}, {2, 12}, 10},
                                         LineCase{{12, 5}, {2, 5}, 10}, LineCase{{1, 1}, {9, 9}, 8},
                                         LineCase{{3, 15}, {17, 8}, 14},
                                         LineCase{{4, 4}, {4, 4}, 0}));

TEST_F(CanvasTest, WideLineHasBothEndsAndRoundCaps) {
    Canvas().Pen.Color = clBlack;
    Canvas().Pen.Width = 3;
    Canvas().MoveTo(5, 10);
    Canvas().LineTo(14, 10);
    EXPECT_TRUE(Black(5, 10));
    EXPECT_TRUE(Black(14, 10));
    // Rows 9 and 11 lie directly beside the line's own row 10, which gives the width of 3. The end
    // columns 5 and 14 are left out here because the round caps may narrow there.
    for (int x = 6; x <= 13; ++x)
        EXPECT_TRUE(Black(x, 9) && Black(x, 11)) << x;
    // The caps reach past the ends by about half the width, no further.
    EXPECT_FALSE(Black(2, 10));
    EXPECT_FALSE(Black(17, 10));
    EXPECT_FALSE(Black(10, 13));
}

TEST_F(CanvasTest, EllipseFillsInsideItsRectangle) {
    Canvas().Pen.Color = clBlack;
    Canvas().Brush.Color = clBlack;
    Canvas().Ellipse(4, 4, 10, 10);
    // The centre shows the filling; the next two points show that the outline touches the first
    // column and the first row of the rectangle.
    EXPECT_TRUE(Black(7, 7));
    EXPECT_TRUE(Black(4, 7));
    EXPECT_TRUE(Black(7, 4));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (Black(x, y)) {
                // Right and bottom are exclusive as with FillRect, so 9 is the last column and row
                // that may be painted.
                EXPECT_TRUE(x >= 4 && x < 10 && y >= 4 && y < 10) << x << "," << y;
            }
}

TEST_F(CanvasTest, DrawCopiesClippedToTheTarget) {
    TBitmap stamp;
    stamp.SetWidth(6);
    stamp.SetHeight(6);
    stamp.Canvas().Brush.Color = clBlack;
    stamp.Canvas().FillRect({0, 0, 6, 6});
    // The stamp would cover columns -3 to 2 and rows 17 to 22. Only columns 0 to 2 and rows 17 to
    // 19 lie on the picture, hence 3 by 3 pixels.
    Canvas().Draw(-3, 17, stamp);
    EXPECT_EQ(BlackCount(), 3 * 3);
    EXPECT_TRUE(Black(0, 19));
    EXPECT_TRUE(Black(2, 17));
}

TEST_F(CanvasTest, TextIsPlacedByItsFlags) {
    Picture.SetWidth(120);
    Picture.SetHeight(60);
    Canvas().Brush.Color = clWhite;
    Canvas().FillRect({0, 0, 120, 60});
    Canvas().Font.Color = clBlack;
    const QString text = QStringLiteral("12");
    const int w = Canvas().TextWidth(text);
    const int h = Canvas().TextHeight(text);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // Right-aligned in a wide box: every ink pixel is in the right part.
    Canvas().DrawText(text, {0, 0, 100, h}, DT_SINGLELINE | DT_RIGHT);
    // Starts beyond the picture's width, so if no black pixel is found the upper check below fails
    // instead of passing unnoticed.
    int minX = 1000;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            if (Picture.Image().pixel(x, y) == qRgb(0, 0, 0))
                minX = std::min(minX, x);
    // The text is w wide and ends at 100, so its ink cannot begin further left than 100 - w.
    EXPECT_GE(minX, 100 - w);
    EXPECT_LT(minX, 100);
}

TEST(Bitmap, EmptinessAndSize) {
    TBitmap picture;
    EXPECT_TRUE(picture.Empty());
    picture.SetWidth(5);
    // One dimension is enough to make a bitmap count as not empty, even while its height is still
    // 0.
    EXPECT_FALSE(picture.Empty());
    EXPECT_EQ(picture.Width(), 5);
    EXPECT_EQ(picture.Height(), 0);
    picture.SetHeight(7);
    EXPECT_EQ(picture.Image().size(), QSize(5, 7));
    TBitmap copy;
    copy.Assign(picture);
    EXPECT_EQ(copy.Width(), 5);
    copy.Assign(TBitmap());
    EXPECT_TRUE(copy.Empty());
}

TEST(TransparentWhere, ClearsExactlyThePixelsOfThatColour) {
    QImage picture(3, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(192, 192, 192));
    // One step away in blue alone: the match has to be exact, with no tolerance.
    picture.setPixel(1, 0, qRgb(192, 192, 193));
    picture.setPixel(2, 0, qRgb(0, 0, 0));
    const QImage result = TransparentWhere(picture, QColor(192, 192, 192));
    EXPECT_EQ(qAlpha(result.pixel(0, 0)), 0);
    EXPECT_EQ(result.pixel(1, 0), qRgb(192, 192, 193));
    EXPECT_EQ(result.pixel(2, 0), qRgb(0, 0, 0));
}

// Whatever the picture's format, the result is the picture converted to ARGB with the key
// colour's pixels cleared, bit for bit, and keeps the picture's pixel ratio and resolution.
TEST(TransparentWhere, EqualsTheConvertedPictureWithTheKeyCleared) {
    const QRgb key = qRgb(192, 192, 192);
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(key);
    picture.setPixel(1, 0, qRgb(255, 0, 0));
    picture.setPixel(2, 1, qRgb(192, 192, 193));
    picture.setPixel(4, 2, qRgb(255, 255, 255));
    // An opaque picture whose unused top byte is not set still gives opaque pixels.
    reinterpret_cast<QRgb*>(picture.scanLine(2))[0] = 0x00102030;
    picture.setDevicePixelRatio(2);
    picture.setDotsPerMeterX(5000);
    // The same picture in lines with room after each, as an image over a buffer may have.
    const qsizetype stride = 8 * 4;
    // A line holds 5 pixels in 20 of its 32 bytes. The filler in the other 12 would show up as
    // wrong pixels if lines were read as though they followed each other directly.
    std::vector<uchar> buffer(static_cast<size_t>(stride * picture.height()), 0xEE);
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(&buffer[static_cast<size_t>(y * stride)], picture.constScanLine(y),
                    static_cast<size_t>(picture.width()) * 4);
    // This image only refers to the buffer, as does its copy in the list below, so the buffer must
    // outlive both.
    QImage padded(buffer.data(), picture.width(), picture.height(), stride, QImage::Format_RGB32);
    padded.setDevicePixelRatio(2);
    padded.setDotsPerMeterX(5000);
    const std::pair<const char*, QImage> sources[] = {
        {"RGB32", picture},
        {"ARGB32", picture.convertToFormat(QImage::Format_ARGB32)},
        {"premultiplied", picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
        {"RGB888", picture.convertToFormat(QImage::Format_RGB888)},
        {"indexed", picture.convertToFormat(QImage::Format_Indexed8)},
        {"padded lines", padded},
    };
    for (const auto& [name, source] : sources) {
        SCOPED_TRACE(name);
        // The expected result is built the slow way, pixel by pixel, from the same source. The
        // comparison masks out alpha, and a match becomes 0 in all four channels, not just
        // transparent.
        QImage expected = source.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                if ((expected.pixel(x, y) & RGB_MASK) == (key & RGB_MASK))
                    expected.setPixel(x, y, 0);
        const QImage result = TransparentWhere(source, QColor(key));
        ASSERT_EQ(result.format(), QImage::Format_ARGB32);
        EXPECT_EQ(result.devicePixelRatio(), 2);
        EXPECT_EQ(result.dotsPerMeterX(), 5000);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                EXPECT_EQ(result.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    }
}

TEST(TransparentGround, TheBottomLeftColourIsTheGround) {
    QImage glyph(2, 2, QImage::Format_RGB32);
    glyph.fill(qRgb(192, 192, 192));
    glyph.setPixel(1, 0, qRgb(0, 0, 0));
    const QImage result = TransparentGround(glyph);
    // The corner at (0, 1) supplies the colour, but every pixel of that colour is cleared,
    // including (0, 0) above it.
    EXPECT_EQ(qAlpha(result.pixel(0, 1)), 0);
    EXPECT_EQ(qAlpha(result.pixel(0, 0)), 0);
    EXPECT_EQ(result.pixel(1, 0), qRgb(0, 0, 0));
}

TEST(Colors, PlainAndSystemColours) {
    EXPECT_EQ(ColorToRGB(clWhite), 0x00FFFFFF);
    EXPECT_EQ(ColorToRGB(0x00123456), 0x00123456);
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    // A TColor keeps red in the lowest byte and blue in the third, the reverse of QRgb, so 1, 2, 3
    // becomes 0x030201.
    EXPECT_EQ(FromQColor(QColor(1, 2, 3)), 0x00030201);
    EXPECT_EQ(clBtnFace, static_cast<TColor>(0x8000000F));
    EXPECT_EQ(clWindow, static_cast<TColor>(0x80000005));
    QPalette palette = QGuiApplication::palette();
    const QPalette saved = palette;
    palette.setColor(QPalette::Button, QColor(10, 20, 30));
    QGuiApplication::setPalette(palette);
    // System colours are looked up in the palette at the time of the call. 10, 20, 30 is 0A, 14,
    // 1E in hexadecimal, stored with blue first.
    EXPECT_EQ(ColorToRGB(clBtnFace), 0x001E140A);
    // The palette belongs to the whole program, so later tests would see the changed one. The
    // checks above do not stop the test when they fail, so this line is still reached.
    QGuiApplication::setPalette(saved);
}

} // namespace
