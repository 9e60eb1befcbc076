/*
 * Checks the whole-pixel arithmetic that places dial dots and clock hands, without drawing
 * anything. Fixed tables pin dial points, radii, hand lengths and hand ends at chosen sizes and
 * angles, including some that sit on a rounding half. ExactModel then recomputes dial points and
 * hand ends in quad precision over a sweep of sizes and times, skipping results too near a half to
 * judge. The near-half cases are therefore held by the tables alone.
 */
#include "clock/Clock.h"

#include <gtest/gtest.h>
#include <quadmath.h>

using platform::TPoint;

namespace platform {
// GoogleTest finds this overload through the namespace of its argument, so it has to stay in
// platform beside TPoint.
void PrintTo(const TPoint& p, std::ostream* out) {
    *out << "(" << p.X << ", " << p.Y << ")";
}
} // namespace platform

namespace {

struct DialCase {
    int position;
    TPoint point;
};

// The program's icon face: 32 by 32, no margin.
const std::vector<DialCase> IconDial = {
    {0, {16, 0}},   {5, {24, 2}},   {10, {30, 8}}, {15, {32, 16}}, {20, {30, 24}},
    {25, {24, 30}}, {30, {16, 32}}, {35, {8, 30}}, {40, {2, 24}},  {45, {0, 16}},
    {50, {2, 8}},   {55, {8, 2}},   {1, {18, 0}},  {7, {27, 4}}};

// A new clock's face: 150 by 150 with a margin of 10. Not symmetric: some products lie within
// 1e-13 of a half and fall either way.
const std::vector<DialCase> DefaultDial = {{0, {75, 10}},   {5, {107, 19}},   {10, {131, 42}},
                                           {15, {140, 75}}, {20, {131, 107}}, {25, {108, 131}},
                                           {30, {75, 140}}, {35, {43, 131}},  {40, {19, 108}},
                                           {45, {10, 75}},  {50, {19, 43}},   {55, {42, 19}}};

TEST(DialGeometry, IconFacePoints) {
    for (const DialCase& c : IconDial)
        EXPECT_EQ(DialPoint({16, 16}, 16, 16, c.position), c.point) << "position " << c.position;
}

// Positions 5 and 25 share a horizontal offset of 65 x 0.5 = 32.5, yet the table expects x = 107
// for one and 108 for the other. Rearranging the trigonometry, even into an equal formula, can
// flip such points.
TEST(DialGeometry, DefaultFacePoints) {
    for (const DialCase& c : DefaultDial)
        EXPECT_EQ(DialPoint({75, 75}, 65, 65, c.position), c.point) << "position " << c.position;
}

TEST(DialGeometry, EllipseOfAWideFace) {
    // 150 by 100 with a margin of 10: radii 65 and 40.
    EXPECT_EQ(DialRadius(65, 40, DialAngle(5)), 44);
    // The hand direction is 60 degrees above the horizontal, so the radius is 65 x 40 /
    // sqrt(56.29² + 20²) = 43.52, rounded to 44. The offsets use that rounded radius: 22 right and
    // 38.1 up, giving (97, 12).
    EXPECT_EQ(DialPoint({75, 50}, 65, 40, 5), (TPoint{97, 12}));
    EXPECT_EQ(DialRadius(65, 40, DialAngle(15)), 65);
    EXPECT_EQ(DialRadius(65, 40, DialAngle(0)), 40);
}

TEST(DialGeometry, AnglesRunClockwiseFromTwelve) {
    const long double pi = 3.141592653589793238462643383279502884L;
    // Angles fall by pi / 30 per position and stay positive up to position 59. The expected values
    // are multiplied in long double and rounded once to double, because the comparison is exact.
    EXPECT_EQ(DialAngle(0), static_cast<double>(2.5L * pi));
    EXPECT_EQ(DialAngle(15), static_cast<double>(2.0L * pi));
    EXPECT_EQ(DialAngle(30), static_cast<double>(1.5L * pi));
    EXPECT_EQ(DialAngle(45), static_cast<double>(pi));
}

TEST(DialGeometry, CircleGivesItsRadiusEverywhere) {
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(DialRadius(16, 16, DialAngle(i)), 16) << i;
}

// A margin wider than half the face makes a radius negative: the sweep below reaches 6 - 10 = -4.
// ExactModel::Dial squares the radii, so it loses the sign in the same way.
TEST(DialGeometry, NegativeRadiiKeepTheirSize) {
    EXPECT_EQ(DialRadius(-5, -5, DialAngle(7)), 5);
    EXPECT_EQ(DialRadius(-65, -40, DialAngle(5)), 44);
}

TEST(DialGeometry, ZeroRadiiPutEveryPointAtTheCentre) {
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(DialPoint({10, 10}, 0, 0, i), (TPoint{10, 10}));
}

struct HandCase {
    const char* name;
    int32_t length;
    double angle;
    TPoint centre;
    TPoint tail;
    TPoint tip;
};

class HandLineTest : public testing::TestWithParam<HandCase> {};

TEST_P(HandLineTest, EndsAreExact) {
    const HandCase& c = GetParam();
    const THandLine line = HandLine(c.centre, c.length, c.angle);
    EXPECT_EQ(line.Tail, c.tail);
    EXPECT_EQ(line.Tip, c.tip);
}

// The icon minute hand, 14 long at 30 degrees, has its tip 12.12 right and 7 up, at (28, 9). Its
// tail is 15% of the length on the other side, 1.82 left and 1.05 down, at (14, 17).
INSTANTIATE_TEST_SUITE_P(
    TenTenThirty, HandLineTest,
    testing::Values(HandCase{"icon hour", 10, HourHandAngle(10, 10), {16, 16}, {17, 17}, {8, 10}},
                    HandCase{"icon minute", 14, DialAngle(10), {16, 16}, {14, 17}, {28, 9}},
                    HandCase{"icon second", 14, DialAngle(30), {16, 16}, {16, 14}, {16, 30}},
                    HandCase{"face hour", 39, HourHandAngle(10, 10), {75, 75}, {80, 78}, {43, 53}},
                    HandCase{"face minute", 58, DialAngle(10), {75, 75}, {67, 79}, {125, 46}},
                    HandCase{"face second", 55, DialAngle(30), {75, 75}, {75, 67}, {75, 130}},
                    // A negative length points the hand the other way.
                    HandCase{"negative", -10, DialAngle(0), {16, 16}, {16, 14}, {16, 26}}),
    [](const testing::TestParamInfo<HandCase>& caseInfo) {
        std::string name = caseInfo.param.name;
        // GoogleTest accepts only letters, digits and underscores in a parameter's test name.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(HandGeometry, HourAngle) {
    EXPECT_EQ(HourHandAngle(10, 10), 2.530727415391778);
    // Afternoon hours draw like the morning ones; 0, 12 and a stored 24 point straight up.
    EXPECT_EQ(HourHandAngle(22, 10), HourHandAngle(10, 10));
    EXPECT_EQ(HourHandAngle(13, 59), HourHandAngle(1, 59));
    const THandLine up{{16, 18}, {16, 6}};
    // If only hours from 13 up are reduced, as in the model, 0 gives 2.5 pi while 12 and 24 give
    // 0.5 pi. The lines are compared because those angles differ by a full turn.
    for (const uint16_t hour : std::initializer_list<uint16_t>{0, 12, 24})
        EXPECT_EQ(HandLine({16, 16}, 10, HourHandAngle(hour, 0)), up) << hour;
}

TEST(HandGeometry, LengthsFollowTheSmallerRadius) {
    EXPECT_EQ(HandLengths(16, 16), (THandLengths{10, 14, 14}));
    // 65 x 0.9 = 58.5 goes to the even 58.
    EXPECT_EQ(HandLengths(65, 65), (THandLengths{39, 58, 55}));
    // 15 x 0.9 = 13.5 goes to 14, 15 x 0.85 = 12.75 to 13.
    EXPECT_EQ(HandLengths(15, 15), (THandLengths{9, 14, 13}));
    EXPECT_EQ(HandLengths(65, 40), HandLengths(40, 40));
    EXPECT_EQ(HandLengths(40, 65), HandLengths(40, 40));
    // -5 x 0.9 = -4.5 goes to the even -4.
    EXPECT_EQ(HandLengths(-5, -5), (THandLengths{-3, -4, -4}));
}

// An independent model: the same geometry with exact angles in 113-bit precision. Where no
// rounding step falls within 1e-9 of a half, both must give the same pixel.
class ExactModel {
public:
    using Quad = __float128;
    // Returns false and leaves out untouched when x is too close to a half. Using the floor keeps
    // the fraction in [0, 1) for negative values too: -2.3 gives 0.7.
    static bool Round(__float128 x, int& out) {
        const __float128 frac = x - floorq(x);
        if (fabsq(frac - Quad(0.5)) < Quad(1e-9))
            return false;
        out = static_cast<int>(roundq(x));
        return true;
    }
    // The argument counts half turns, so position 30 passes 1 and gets 1.5 pi, straight down. Four
    // times atan(1) is pi in full quad precision.
    static __float128 Angle(__float128 turnsFromTwelve) {
        return (Quad(2.5) - turnsFromTwelve) * 4 * atanq(Quad(1));
    }
    static bool Dial(TPoint centre, int rx, int ry, int position, TPoint& out) {
        const __float128 a = Angle(Quad(position) / 30);
        const __float128 x = rx * sinq(a);
        const __float128 y = ry * cosq(a);
        int r = 0;
        // The sum is the divisor, and it is zero when both radii are.
        if (x * x + y * y == 0 ||
            !Round(sqrtq(static_cast<__float128>(rx) * rx * ry * ry / (x * x + y * y)), r))
            return false;
        int dx = 0;
        int dy = 0;
        if (!Round(cosq(a) * r, dx) || !Round(sinq(a) * r, dy))
            return false;
        out = {centre.X + dx, centre.Y - dy};
        return true;
    }
    // Tail and tip have opposite signs, and y is flipped because screen rows grow downwards.
    static bool Hand(TPoint centre, int length, __float128 a, THandLine& out) {
        const __float128 s = sinq(a);
        const __float128 c = cosq(a);
        const __float128 t = Quad(length) * 15 / 100;
        int tx = 0, ty = 0, px = 0, py = 0;
        if (!Round(t * c, tx) || !Round(t * s, ty) || !Round(length * c, px) ||
            !Round(length * s, py))
            return false;
        out = {{centre.X - tx, centre.Y + ty}, {centre.X + px, centre.Y - py}};
        return true;
    }
};

TEST(FaceGeometryModel, DialPointsAgreeOnOtherSizes) {
    int compared = 0;
    for (int w = 12; w <= 220; w += 13)
        for (int h = 12; h <= 220; h += 17)
            for (int margin : {0, 3, 10}) {
                const TPoint centre{w / 2, h / 2};
                const int rx = w / 2 - margin;
                const int ry = h / 2 - margin;
                for (int i = 0; i < 60; ++i) {
                    TPoint expected;
                    if (!ExactModel::Dial(centre, rx, ry, i, expected))
                        continue;
                    ++compared;
                    ASSERT_EQ(DialPoint(centre, rx, ry, i), expected)
                        << w << "x" << h << " margin " << margin << " position " << i;
                }
            }
    // Guards against a sweep that passes because the model skipped nearly everything; it visits
    // 39780 points in total.
    EXPECT_GT(compared, 10000);
}

TEST(FaceGeometryModel, HandsAgreeAtOtherTimes) {
    for (int radius : {7, 16, 33, 65, 100})
        for (uint16_t hour = 0; hour < 24; hour += 5)
            for (uint16_t min = 0; min < 60; min += 7) {
                const TPoint centre{radius + 3, radius + 3};
                // Lengths come from the tested code itself, so this sweep judges only angles and
                // end points.
                const THandLengths lengths = HandLengths(radius, radius);
                THandLine expected;
                // Hour 12 stays 12, so 15 becomes 3 and 20 becomes 8.
                const int h = hour >= 13 ? hour - 12 : hour;
                if (ExactModel::Hand(
                        centre, lengths.Hour,
                        ExactModel::Angle(ExactModel::Quad(h) / 6 + ExactModel::Quad(min) / 360),
                        expected)) {
                    ASSERT_EQ(HandLine(centre, lengths.Hour, HourHandAngle(hour, min)), expected)
                        << hour << ":" << min << " radius " << radius;
                }
                if (ExactModel::Hand(centre, lengths.Minute,
                                     ExactModel::Angle(ExactModel::Quad(min) / 30), expected)) {
                    ASSERT_EQ(HandLine(centre, lengths.Minute, DialAngle(min)), expected)
                        << min << " radius " << radius;
                }
            }
}

} // namespace
