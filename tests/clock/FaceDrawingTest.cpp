#include "clock/Clock.h"

#include <gmock/gmock.h>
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

// Where a number's text rectangle starts, in terms of its dial point (a, b), the text's width w
// and height h and their rounded halves hw and hh: L = a + LW·w + LHW·hw + LX and
// T = b + TH·h + THH·hh + TY, with the drawing flags.
struct NumberCell {
    int Number;
    bool Inner;
    int LW, LHW, LX;
    int TH, THH, TY;
    unsigned Flags;
};

// Every cell of the placement table: twelve numbers inside their dots and twelve outside.
const NumberCell NumberCells[] = {
    {1, true, -1, 0, 0, 0, 0, 0, 0x22},      {2, true, -1, 0, -4, 0, 0, -6, 0x22},
    {3, true, -1, 0, -8, 0, -1, 0, 0x26},    {4, true, -1, 0, -4, -1, 0, 6, 0x2A},
    {5, true, -1, 0, 0, -1, 0, 0, 0x2A},     {6, true, 0, -1, 0, -1, 0, -2, 0x29},
    {7, true, 0, 0, 0, -1, 0, 0, 0x28},      {8, true, 0, 0, 4, -1, 0, 6, 0x28},
    {9, true, 0, 0, 8, 0, -1, 0, 0x24},      {10, true, 0, 0, 4, 0, 0, -6, 0x20},
    {11, true, 0, 0, -2, 0, 0, 0, 0x20},     {12, true, 0, -1, 0, 0, 0, 4, 0x21},
    {1, false, 0, 0, 2, -1, 0, -2, 0x28},    {2, false, 0, 0, 4, -1, 0, 0, 0x28},
    {3, false, 0, 0, 8, 0, -1, 0, 0x24},     {4, false, 0, 0, 4, 0, 0, -4, 0x20},
    {5, false, 0, 0, 2, 0, 0, 2, 0x20},      {6, false, 0, -1, 0, 0, 0, 4, 0x21},
    {7, false, -1, 0, -2, 0, 0, 2, 0x22},    {8, false, -1, 0, -6, 0, 0, -4, 0x22},
    {9, false, -1, 0, -8, 0, -1, 0, 0x26},   {10, false, -1, 0, -4, -1, 0, 0, 0x2A},
    {11, false, -1, 0, -2, -1, 0, -2, 0x2A}, {12, false, 0, -1, 0, -1, 0, -4, 0x29},
};

// A white face whose dots and hands are white too, so only the black numbers show; the hands
// point between numbers.
class NumberPlacement : public testing::Test {
protected:
    static constexpr int Size = 240;
    static constexpr int Margin = 30;

    NumberPlacement() {
        Clock.SetAutoUpdate(false);
        Clock.SetMargin(Margin);
        Clock.SetColor(clWhite);
        Clock.SetDotColor(clWhite);
        Clock.SetArmColor(clWhite);
        Clock.SetLongArmWidth(1);
        Clock.SetShortArmWidth(1);
        Clock.SetShowSecondArm(false);
        Clock.SetTime(EncodeTime(0, 32, 0, 0));
    }
    static void Prepare(TBitmap& picture) {
        picture.SetWidth(Size);
        picture.SetHeight(Size);
        picture.Canvas().Font.Font.setPixelSize(13);
        picture.Canvas().Font.Color = clBlack;
    }

    QWidget Form;
    TClock Clock{nullptr, &Form};
};

TEST_F(NumberPlacement, EveryNumberStandsInItsCellInsideAndOutside) {
    const TPoint centre{Size / 2, Size / 2};
    const int radius = Size / 2 - Margin;
    for (const bool inner : {true, false}) {
        SCOPED_TRACE(inner ? "inside" : "outside");
        Clock.SetInnerNumber(inner);
        TBitmap face;
        Prepare(face);
        Clock.DrawClock(face);

        // The twelve numbers alone, each drawn in the rectangle its table cell gives.
        TBitmap expected;
        Prepare(expected);
        TCanvas& canvas = expected.Canvas();
        canvas.Brush.Color = clWhite;
        canvas.FillRect({0, 0, Size, Size});
        QRegion dots;
        for (int position = 0; position < 60; ++position) {
            const TPoint dial = DialPoint(centre, radius, radius, position);
            const int d = position % 15 == 0 ? 3 : position % 5 == 0 ? 2 : 1;
            dots += QRect(dial.X - d, dial.Y - d, 2 * d, 2 * d);
        }
        int cells = 0;
        for (const NumberCell& cell : NumberCells) {
            if (cell.Inner != inner)
                continue;
            ++cells;
            const TPoint dial = DialPoint(centre, radius, radius, cell.Number % 12 * 5);
            const QString text = QString::number(cell.Number);
            const int w = canvas.TextWidth(text);
            const int h = canvas.TextHeight(text);
            const int hw = static_cast<int>(std::nearbyint(w / 2.0));
            const int hh = static_cast<int>(std::nearbyint(h / 2.0));
            const int left = dial.X + cell.LW * w + cell.LHW * hw + cell.LX;
            const int top = dial.Y + cell.TH * h + cell.THH * hh + cell.TY;
            canvas.DrawText(text, {left, top, left + w, top + h}, cell.Flags);
        }
        ASSERT_EQ(cells, 12);

        // The dots, drawn after their numbers, may cover a number's corner: those pixels aside,
        // the face is exactly the numbers.
        int differing = 0;
        int ink = 0;
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                if (dots.contains(QPoint(x, y)))
                    continue;
                const QRgb want = expected.Image().pixel(x, y);
                ink += want != qRgb(255, 255, 255);
                differing += face.Image().pixel(x, y) != want;
            }
        EXPECT_GT(ink, 12 * 10);
        EXPECT_EQ(differing, 0);
    }
}

// The font and colour set on the clock are the ones its numbers are drawn in on its own surface.
TEST_F(NumberPlacement, TheClocksFontReachesItsPicture) {
    Clock.resize(Size, Size);
    TFont big{QFont(QStringLiteral("IPAPGothic")), clRed};
    big.Font.setPixelSize(30);
    Clock.SetFont(big);
    const QImage painted = Clock.Surface().copy();

    TBitmap withClockFont;
    withClockFont.SetWidth(Size);
    withClockFont.SetHeight(Size);
    withClockFont.Canvas().Font = big;
    Clock.DrawClock(withClockFont);
    EXPECT_EQ(painted, withClockFont.Image());

    TBitmap withDefaultFont;
    Prepare(withDefaultFont);
    Clock.DrawClock(withDefaultFont);
    EXPECT_NE(painted, withDefaultFont.Image());
    int red = 0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            red += painted.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(red, 12 * 30) << "the numbers are red";
}

// Records the order of DrawClock's steps while drawing as usual.
class RecordingClock : public TClock {
public:
    using TClock::TClock;
    std::vector<std::string> Steps;

protected:
    void DrawNumber(TBitmap& bitmap, TPoint dialPoint, uint16_t number) override {
        Steps.push_back("number " + std::to_string(number));
        TClock::DrawNumber(bitmap, dialPoint, number);
    }
    void DrawDot(TBitmap& bitmap, TPoint dialPoint, int d) override {
        Steps.push_back("dot " + std::to_string(d));
        TClock::DrawDot(bitmap, dialPoint, d);
    }
    void DrawHand(TCanvas& canvas, const THandLine& line, TColor color, int32_t width) override {
        Steps.push_back("hand " + std::to_string(color) + " " + std::to_string(width));
        TClock::DrawHand(canvas, line, color, width);
    }
};

TEST(FaceDrawingOrder, EachNumberJustBeforeItsDotThenHourMinuteAndSecondHands) {
    QWidget form;
    RecordingClock clock(nullptr, &form);
    clock.SetAutoUpdate(false);
    clock.SetArmColor(clWhite);
    clock.SetLongArmWidth(4);
    clock.SetShortArmWidth(6);
    TBitmap face;
    face.SetWidth(100);
    face.SetHeight(100);
    clock.Steps.clear();
    clock.DrawClock(face);

    std::vector<std::string> expected;
    for (int position = 0; position < 60; ++position) {
        if (position % 5 == 0)
            expected.push_back("number " + std::to_string(position / 5));
        expected.push_back(position % 15 == 0 ? "dot 3" : position % 5 == 0 ? "dot 2" : "dot 1");
    }
    const std::string white = std::to_string(clWhite);
    expected.insert(expected.end(), {"hand " + white + " 6", "hand " + white + " 4", "hand 255 1"});
    EXPECT_EQ(clock.Steps, expected);
}

// On screen the face is its picture: on a screen with more pixels than points each face pixel
// becomes a solid block of screen pixels, never a blend of its neighbours.
TEST(ClockOnScreen, EachFacePixelIsASolidBlockOfScreenPixels) {
    QWidget form;
    TClock clock(nullptr, &form);
    clock.SetAutoUpdate(false);
    clock.resize(60, 60);
    const QImage drawn = clock.grab().toImage();
    const int ratio = qRound(drawn.devicePixelRatio());
    const QImage& face = clock.Surface();
    ASSERT_EQ(drawn.size(), face.size() * ratio);
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            for (int dy = 0; dy < ratio; ++dy)
                for (int dx = 0; dx < ratio; ++dx)
                    ASSERT_EQ(drawn.pixel(x * ratio + dx, y * ratio + dy) & RGB_MASK,
                              face.pixel(x, y) & RGB_MASK)
                        << x << "," << y;
}

} // namespace
