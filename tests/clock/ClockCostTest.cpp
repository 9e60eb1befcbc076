// What a second of the clock costs: the kept dial equals a freshly drawn one, and a clock draws
// only what can be seen, once per tick.
#include "clock/Clock.h"

#include "FakeClock.h"
#include "LocaleScope.h"
#include "QtPrinters.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr TColor Yellow = 0x00FFFF;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Green = 0x008000;

// Everything a face depends on, as the setters take it.
struct Look {
    const char* name;
    int width, height;
    int32_t margin;
    TColor color, dotColor, armColor;
    bool numbering, inner;
    int fontPixels;
    TColor fontColor;
    uint16_t hour, min, sec;
};

void Apply(TClock& clock, const Look& look) {
    clock.SetAutoUpdate(false);
    clock.resize(look.width, look.height);
    clock.SetMargin(look.margin);
    clock.SetColor(look.color);
    clock.SetDotColor(look.dotColor);
    clock.SetArmColor(look.armColor);
    clock.SetNumbering(look.numbering);
    clock.SetInnerNumber(look.inner);
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(look.fontPixels);
    clock.SetFont(TFont{font, look.fontColor});
    clock.SetTime(EncodeTime(look.hour, look.min, look.sec, 0));
}

QImage Face(TClock& clock, const Look& look) {
    TBitmap face;
    face.SetWidth(look.width);
    face.SetHeight(look.height);
    face.Canvas().Font = clock.Font();
    clock.DrawClock(face);
    return face.Image();
}

// The looks one clock goes through in turn, some of them twice so the kept dial is reused.
const Look Looks[] = {
    {"new clock", 150, 150, 10, clBtnFace, clBlack, clBlack, true, true, 12, clWindowText, 1, 50,
     36},
    {"icon", 32, 32, 0, clBtnFace, clBtnFace, clWhite, false, false, 12, clWindowText, 10, 10, 30},
    {"icon next second", 32, 32, 0, clBtnFace, clBtnFace, clWhite, false, false, 12, clWindowText,
     10, 10, 31},
    {"new clock again", 150, 150, 10, clBtnFace, clBlack, clBlack, true, true, 12, clWindowText, 7,
     0, 1},
    {"face colour", 150, 150, 10, Yellow, clBlack, clBlack, true, true, 12, clWindowText, 7, 0, 2},
    {"dot colour", 150, 150, 10, Yellow, Blue, clBlack, true, true, 12, clWindowText, 7, 0, 3},
    {"font size", 150, 150, 10, Yellow, Blue, clBlack, true, true, 20, clWindowText, 7, 0, 4},
    {"font colour", 150, 150, 10, Yellow, Blue, clBlack, true, true, 20, clRed, 7, 0, 5},
    {"numbers outside", 150, 150, 10, Yellow, Blue, clBlack, true, false, 20, clRed, 7, 0, 6},
    {"no numbers", 150, 150, 10, Yellow, Blue, clBlack, false, false, 20, clRed, 7, 0, 7},
    {"margin", 150, 150, 25, Yellow, Blue, clBlack, false, false, 20, clRed, 7, 0, 8},
    {"wide", 120, 80, 5, Yellow, Blue, Green, true, true, 12, clRed, 23, 59, 59},
    {"back to the first", 150, 150, 10, clBtnFace, clBlack, clBlack, true, true, 12, clWindowText,
     12, 0, 0},
};

TEST(KeptDial, EveryFaceEqualsAFreshlyDrawnOne) {
    QWidget form;
    TClock kept(nullptr, &form);
    for (const Look& look : Looks) {
        SCOPED_TRACE(look.name);
        Apply(kept, look);
        QWidget freshForm;
        TClock fresh(nullptr, &freshForm);
        Apply(fresh, look);
        const QImage expected = Face(fresh, look);
        EXPECT_EQ(Face(kept, look), expected);
        EXPECT_EQ(Face(kept, look), expected) << "drawn a second time";
        EXPECT_EQ(kept.Surface(), fresh.Surface());
    }
}

// The back picture is part of the dial, also when it is drawn on in place.
TEST(KeptDial, FollowsTheBackPicture) {
    const Look& look = Looks[0];
    QWidget form;
    TClock kept(nullptr, &form);
    Apply(kept, look);
    QImage pattern(40, 30, QImage::Format_RGB32);
    pattern.fill(Qt::darkGreen);
    TBitmap back;
    back.LoadFromImage(pattern);
    kept.SetBack(back);
    const QImage tiled = Face(kept, look);
    kept.SetBackArrange(cbaCenter);
    const QImage centred = Face(kept, look);
    EXPECT_NE(centred, tiled);
    kept.Back().Canvas().Brush.Color = Blue;
    kept.Back().Canvas().FillRect({0, 0, 40, 30});
    const QImage drawnOn = Face(kept, look);
    EXPECT_NE(drawnOn, centred);

    QWidget freshForm;
    TClock fresh(nullptr, &freshForm);
    Apply(fresh, look);
    fresh.SetBack(kept.Back());
    fresh.SetBackArrange(cbaCenter);
    EXPECT_EQ(drawnOn, Face(fresh, look));
}

// The hour and minute hands kept with the dial are those of the current minute and settings: a
// face after any change of them equals a freshly drawn one.
TEST(KeptDial, KeepsTheHourAndMinuteHandsOnlyWhileTheyStayTheSame) {
    const Look& look = Looks[1];
    const struct {
        const char* name;
        std::function<void(TClock&)> change;
    } changes[] = {
        {"next second", [](TClock& clock) { clock.SetSec(31); }},
        // Stored, though the time text cannot be made of it.
        {"a second past 59", [](TClock& clock) { EXPECT_THROW(clock.SetSec(75), EConvertError); }},
        {"next minute", [](TClock& clock) { clock.SetMin(11); }},
        {"next hour, same minute", [](TClock& clock) { clock.SetHour(11); }},
        {"arm colour", [](TClock& clock) { clock.SetArmColor(Green); }},
        {"long arm width", [](TClock& clock) { clock.SetLongArmWidth(1); }},
        {"short arm width", [](TClock& clock) { clock.SetShortArmWidth(6); }},
        {"no second hand", [](TClock& clock) { clock.SetShowSecondArm(false); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        QWidget form;
        TClock kept(nullptr, &form);
        Apply(kept, look);
        kept.SetShortArmWidth(3);
        const QImage before = Face(kept, look);
        change.change(kept);
        const QImage after = Face(kept, look);
        EXPECT_NE(after, before);

        QWidget freshForm;
        TClock fresh(nullptr, &freshForm);
        Apply(fresh, look);
        fresh.SetShortArmWidth(3);
        change.change(fresh);
        EXPECT_EQ(after, Face(fresh, look));
    }
}

// A clock drawing the icon face every second, across minutes and hours, shows each second what a
// new clock draws for it: the kept dial, hands and second-hand places never go stale.
TEST(KeptDial, EverySecondOfAClockThatRunsEqualsAFreshlyDrawnFace) {
    Look look = Looks[1];
    QWidget form;
    TClock kept(nullptr, &form);
    Apply(kept, look);
    for (const QTime start : {QTime(10, 58, 50), QTime(11, 59, 55)}) {
        for (int second = 0; second < 130; ++second) {
            const QTime now = start.addSecs(second);
            look.hour = static_cast<uint16_t>(now.hour());
            look.min = static_cast<uint16_t>(now.minute());
            look.sec = static_cast<uint16_t>(now.second());
            SCOPED_TRACE(now.toString().toStdString());
            kept.SetTime(EncodeTime(look.hour, look.min, look.sec, 0));
            QWidget freshForm;
            TClock fresh(nullptr, &freshForm);
            Apply(fresh, look);
            ASSERT_EQ(Face(kept, look), Face(fresh, look));
        }
    }
}

// Counts the hands drawn, and the second hands among them: one for every face.
class CountingClock : public TClock {
public:
    using TClock::TClock;
    int Hands = 0;
    int SecondHands = 0;

protected:
    void DrawHand(TCanvas& canvas, const THandLine& line, TColor color, int32_t width) override {
        ++Hands;
        SecondHands += color == clRed;
        TClock::DrawHand(canvas, line, color, width);
    }
};

class ClockOnForm : public testing::Test {
protected:
    void SetNow(int h, int m, int s) {
        Fake.Set(QDateTime(QDate(2026, 12, 15), QTime(h, m, s, 400)));
    }
    // The face a clock of this size shows at the stored time.
    QImage Expected() {
        TBitmap face;
        face.SetWidth(Clock->width());
        face.SetHeight(Clock->height());
        face.Canvas().Font = Clock->Font();
        Clock->DrawClock(face);
        return face.Image();
    }

    LocaleScope Japanese{"ja_JP"};
    FakeClock Fake{QDateTime(QDate(2026, 12, 15), QTime(8, 0, 0, 400))};
    QWidget Form;
    CountingClock* Clock = new CountingClock(nullptr, &Form);
};

TEST_F(ClockOnForm, HiddenClockDrawsNothingAndShowsTheCurrentTimeOnceShown) {
    for (int second = 0; second < 5; ++second) {
        SetNow(8, 0, second);
        Clock->TimerTick(nullptr);
    }
    EXPECT_EQ(Clock->Hands, 0);
    EXPECT_EQ(Clock->Hint(), "8:00:04");

    SetNow(9, 30, 15);
    Form.resize(200, 200);
    Form.show();
    const QImage shown = Clock->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Clock->Sec(), 15);
    EXPECT_EQ(Clock->Hint(), "9:30:15");
    EXPECT_EQ(shown, Expected());
}

TEST_F(ClockOnForm, ClockOutsideItsWindowDrawsNothing) {
    Form.resize(100, 100);
    Clock->setGeometry(232, 0, 32, 32);
    Form.show();
    Clock->TimerTick(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(Clock->Hands, 0);
}

TEST_F(ClockOnForm, ShownClockDrawsItsFaceOncePerTick) {
    Form.resize(200, 200);
    Form.show();
    Clock->grab();
    for (int second = 1; second <= 3; ++second) {
        SetNow(8, 0, second);
        Clock->SecondHands = 0;
        Clock->TimerTick(nullptr);
        EXPECT_EQ(Clock->SecondHands, 1) << "drawn by the tick " << second;
        Clock->grab();
        EXPECT_EQ(Clock->SecondHands, 1) << "and only shown by its paint " << second;
        EXPECT_EQ(Clock->Surface(), Expected()) << second;
    }
}

} // namespace
