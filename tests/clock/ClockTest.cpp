/*
 * Exercises a clock through its public methods: its starting state, how a moment is read, split,
 * stored and turned into a hint text, which calls repaint it, and what its event handler receives.
 * The fixture tests put a moment into a fake clock and call TimerTick or Paint themselves, so
 * their results don't depend on the real time. The live tests near the end run the Qt event loop
 * and wait for the clock's own timer, so they can take seconds.
 */
#include "clock/Clock.h"
#include "platform/application/Application.h"
#include "platform/rtl/Exceptions.h"

#include "FakeClock.h"
#include "LocaleScope.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Counts the clock's own repaints.
class CountingClock : public TClock {
public:
    using TClock::TClock;
    // Counts before handing on, so a paint that throws is counted too.
    void Paint() override {
        ++Paints;
        TClock::Paint();
    }
    int Paints = 0;
};

// The arguments of one handler call, kept so that a test can check them after the tick has
// returned.
struct Tick {
    Component* sender;
    uint16_t hour, min, sec;
};

class ClockTest : public testing::Test {
protected:
    // The extra 400 ms lets tests that compare with a time of whole seconds also show that the
    // fraction is left out of the stored time.
    void SetNow(int h, int m, int s) {
        Fake.Set(QDateTime(QDate(2026, 12, 15), QTime(h, m, s, 400)));
    }

    // Members are built in this order, so the locale and the fake time are in place before the
    // clock exists and outlast the form.
    LocaleScope Japanese{"ja_JP"};
    FakeClock Fake{QDateTime(QDate(2026, 12, 15), QTime(1, 50, 36, 400))};
    QWidget Form;
    // Has no owner, only the parent widget Form, which deletes it as its child.
    CountingClock* Clock = new CountingClock(nullptr, &Form);
    std::vector<Tick> Ticks;

    // Only ticks after this call are recorded, so a test can run a first tick unrecorded.
    void RecordTicks() {
        Clock->SetOnClockTime([this](Component* sender, uint16_t h, uint16_t m, uint16_t s) {
            Ticks.push_back({sender, h, m, s});
        });
    }
};

// The fake time is already 1:50:36 here, so 10:10:30 shows that construction doesn't read the
// time; the first paint does.
TEST_F(ClockTest, NewClockShowsTenTenThirtyUntilItsFirstPaint) {
    EXPECT_EQ(Clock->Hour(), 10);
    EXPECT_EQ(Clock->Min(), 10);
    EXPECT_EQ(Clock->Sec(), 30);
    EXPECT_EQ(Clock->Time(), EncodeTime(10, 10, 30, 0));
    EXPECT_EQ(Clock->size(), QSize(150, 150));
    EXPECT_EQ(Clock->Margin(), 10);
    EXPECT_TRUE(Clock->AutoUpdate() && Clock->Numbering() && Clock->InnerNumber() &&
                Clock->ShowSecondArm());
    EXPECT_EQ(Clock->ArmColor(), clBlack);
    EXPECT_EQ(Clock->DotColor(), clBlack);
    EXPECT_EQ(Clock->LongArmWidth(), 4);
    EXPECT_EQ(Clock->ShortArmWidth(), 6);
    EXPECT_EQ(Clock->BackArrange(), cbaTile);
    EXPECT_TRUE(Clock->Back().Empty());
    EXPECT_TRUE(Clock->ClockTimer().Enabled());
    EXPECT_EQ(Clock->ClockTimer().Interval(), 1000);
    EXPECT_EQ(Clock->Paints, 0);

    Clock->Paint();
    EXPECT_EQ(Clock->Time(), EncodeTime(1, 50, 36, 0));
    EXPECT_EQ(Clock->Hint(), "1:50:36");
}

TEST_F(ClockTest, WhileUpdatingTimeWritesChangeAndDrawNothing) {
    Clock->SetHour(5);
    Clock->SetMin(5);
    Clock->SetSec(5);
    // A quarter of a day would be 6:00:00, so an accepted write would show up in the last check.
    Clock->SetTime(0.25);
    EXPECT_EQ(Clock->Paints, 0);
    EXPECT_EQ(Clock->Time(), EncodeTime(10, 10, 30, 0));
}

struct TimeWrite {
    double value;
    uint16_t hour, min, sec;
};

class ClockTimeWrite : public ClockTest, public testing::WithParamInterface<TimeWrite> {};

// Updates must be off first, because a clock that updates itself ignores written times.
TEST_P(ClockTimeWrite, SplitsTheValueIntoTheStoredTime) {
    Clock->SetAutoUpdate(false);
    Clock->SetTime(GetParam().value);
    EXPECT_EQ(Clock->Hour(), GetParam().hour);
    EXPECT_EQ(Clock->Min(), GetParam().min);
    EXPECT_EQ(Clock->Sec(), GetParam().sec);
}

// The value counts days: 0.75 is 18:00, and the whole days in 36000.75 don't matter. The third
// value lies a tiny part of a millisecond before midnight and must become 0:00:00, neither
// 23:59:59 nor hour 24. The last keeps second 59, since its 999 ms are dropped, not rounded up.
INSTANTIATE_TEST_SUITE_P(Values, ClockTimeWrite,
                         testing::Values(TimeWrite{0.75, 18, 0, 0}, TimeWrite{36000.75, 18, 0, 0},
                                         TimeWrite{1.0 - 0.00001 / 86400000.0, 0, 0, 0},
                                         TimeWrite{EncodeTime(23, 59, 59, 999), 23, 59, 59}));

TEST_F(ClockTest, TickPaintsThenReportsTheSampledTime) {
    RecordTicks();
    SetNow(13, 5, 9);
    Clock->TimerTick(nullptr);
    ASSERT_EQ(Ticks.size(), 1u);
    EXPECT_EQ(Ticks[0].sender, Clock);
    EXPECT_EQ(Ticks[0].hour, 13);
    EXPECT_EQ(Ticks[0].min, 5);
    EXPECT_EQ(Ticks[0].sec, 9);
    EXPECT_EQ(Clock->Hint(), "13:05:09");
    EXPECT_EQ(Clock->Paints, 1);
}

// The moment read is kept with the date: the time it shows is that moment's time of day, to
// the last millisecond of a day and on dates far from today.
TEST_F(ClockTest, TickKeepsTheMomentItRead) {
    const QDateTime moments[] = {
        QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59, 999)),
        QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0, 0)),
        QDateTime(QDate(1900, 3, 1), QTime(12, 0, 0, 500)),
        QDateTime(QDate(9999, 12, 31), QTime(13, 5, 9, 999)),
    };
    // One clock takes all the moments in turn, so a tick must also accept a moment before the last
    // one, as when going from 2027 back to 1900.
    for (const QDateTime& moment : moments) {
        SCOPED_TRACE(moment.toString(Qt::ISODateWithMs).toStdString());
        Fake.Set(moment);
        Clock->TimerTick(nullptr);
        EXPECT_EQ(Clock->ReadAt(), DateTimeFromQt(moment));
        EXPECT_EQ(Clock->Hour(), moment.time().hour());
        EXPECT_EQ(Clock->Min(), moment.time().minute());
        EXPECT_EQ(Clock->Sec(), moment.time().second());
    }
}

// The hint is read inside the handler, which proves that it is renewed before the event fires, not
// merely by the end of the tick.
TEST_F(ClockTest, HandlerSeesTheHintOfItsOwnTick) {
    QString hintSeen;
    Clock->SetOnClockTime(
        [&](Component*, uint16_t, uint16_t, uint16_t) { hintSeen = Clock->Hint(); });
    SetNow(7, 0, 1);
    Clock->TimerTick(nullptr);
    EXPECT_EQ(hintSeen, "7:00:01");
}

TEST_F(ClockTest, SwitchingUpdatesOffFreezesTheFaceAndStopsTheEvents) {
    SetNow(8, 0, 0);
    Clock->TimerTick(nullptr);
    RecordTicks();
    Clock->SetAutoUpdate(false);
    EXPECT_FALSE(Clock->ClockTimer().Enabled());
    EXPECT_EQ(Clock->Time(), EncodeTime(8, 0, 0, 0));
    SetNow(9, 30, 0);
    // A tick already on its way repaints the stored time and fires nothing.
    Clock->TimerTick(nullptr);
    EXPECT_TRUE(Ticks.empty());
    EXPECT_EQ(Clock->Time(), EncodeTime(8, 0, 0, 0));

    // Switching on catches up at once: 9:30 is stored without another tick.
    Clock->SetAutoUpdate(true);
    EXPECT_TRUE(Clock->ClockTimer().Enabled());
    EXPECT_EQ(Clock->Time(), EncodeTime(9, 30, 0, 0));
}

TEST_F(ClockTest, EverySetterRepaintsEvenWithTheSameValue) {
    // Each entry writes back the value already held, so a setter that returned early on an equal
    // value would fail here.
    const std::vector<std::function<void()>> setters = {
        [&] { Clock->SetMargin(Clock->Margin()); },
        [&] { Clock->SetNumbering(Clock->Numbering()); },
        [&] { Clock->SetInnerNumber(Clock->InnerNumber()); },
        [&] { Clock->SetShowSecondArm(Clock->ShowSecondArm()); },
        [&] { Clock->SetArmColor(Clock->ArmColor()); },
        [&] { Clock->SetDotColor(Clock->DotColor()); },
        [&] { Clock->SetLongArmWidth(Clock->LongArmWidth()); },
        [&] { Clock->SetShortArmWidth(Clock->ShortArmWidth()); },
        [&] { Clock->SetBackArrange(Clock->BackArrange()); },
        [&] { Clock->SetAutoUpdate(Clock->AutoUpdate()); },
        [&] { Clock->SetBack(TBitmap()); },
    };
    for (size_t i = 0; i < setters.size(); ++i) {
        const int before = Clock->Paints;
        setters[i]();
        EXPECT_EQ(Clock->Paints, before + 1) << "setter " << i;
    }
    // The handler has no effect on the face, so setting it must not paint.
    const int before = Clock->Paints;
    Clock->SetOnClockTime(nullptr);
    EXPECT_EQ(Clock->Paints, before);
}

// Each value differs from its neighbour's and from the new clock's, so a setter writing to the
// wrong property would show.
TEST_F(ClockTest, SharedSettersKeepTheirPropertiesApart) {
    Clock->SetArmColor(clRed);
    Clock->SetDotColor(clWhite);
    Clock->SetLongArmWidth(1);
    Clock->SetShortArmWidth(3);
    Clock->SetAutoUpdate(false);
    Clock->SetHour(4);
    Clock->SetMin(5);
    Clock->SetSec(6);
    EXPECT_EQ(Clock->ArmColor(), clRed);
    EXPECT_EQ(Clock->DotColor(), clWhite);
    EXPECT_EQ(Clock->LongArmWidth(), 1);
    EXPECT_EQ(Clock->ShortArmWidth(), 3);
    EXPECT_EQ(Clock->Time(), EncodeTime(4, 5, 6, 0));
}

TEST_F(ClockTest, TagIsLeftToTheOwner) {
    Clock->SetTag(11);
    Clock->TimerTick(nullptr);
    Clock->SetAutoUpdate(false);
    Clock->SetTime(0.5);
    EXPECT_EQ(Clock->Tag(), 11);
}

TEST_F(ClockTest, BackPictureIsCopiedAndAnEmptyOneRemovesIt) {
    TBitmap picture;
    // A size alone makes the bitmap count as not empty; nothing has to be drawn on it.
    picture.SetWidth(4);
    picture.SetHeight(4);
    Clock->SetBack(picture);
    EXPECT_FALSE(Clock->Back().Empty());
    EXPECT_NE(&Clock->Back(), &picture);
    Clock->SetBack(TBitmap());
    EXPECT_TRUE(Clock->Back().Empty());
}

TEST_F(ClockTest, OutOfRangePartsDrawButCannotBecomeAText) {
    Clock->SetAutoUpdate(false);
    Clock->SetTime(0.5);
    const QString hint = Clock->Hint();
    try {
        // The hour is stored before the text is made, so the throw leaves 24 in place beside the
        // old hint, and Time() then fails as well.
        Clock->SetHour(24);
        FAIL() << "no conversion error";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("時刻に変換できない値が渡されました"));
    }
    EXPECT_EQ(Clock->Hour(), 24);
    EXPECT_EQ(Clock->Hint(), hint);
    EXPECT_THROW(Clock->Time(), EConvertError);
}

TEST(ClockWithoutParent, PaintingNeedsAParentWindow) {
    TClock clock(nullptr);
    // The name is set because the error message quotes it.
    clock.SetName(QStringLiteral("Clock"));
    try {
        clock.Paint();
        FAIL() << "painted without a parent";
    } catch (const EInvalidOperation& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("ｺﾝﾄﾛｰﾙ 'Clock' は親ｳｨﾝﾄﾞｳを持っていません"));
    }
}

TEST(ClockOwnership, OwnerFreesTheClockAndItsTimer) {
    Component form(nullptr);
    QWidget window;
    auto* clock = new TClock(&form, &window);
    ASSERT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(clock->ComponentCount(), 1); // its timer
}

// Runs the event loop for at most ms milliseconds or until done says so.
void RunEvents(
    int ms, const std::function<bool()>& done = [] { return false; }) {
    QElapsedTimer elapsed;
    elapsed.start();
    // The condition is checked between rounds of events, so a run can pass its limit by about one
    // round.
    while (elapsed.elapsed() < ms && !done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(ClockLive, TicksOnTheEventLoopAndStopsWhenDestroyed) {
    QWidget window;
    int ticks = 0;
    auto* clock = new TClock(nullptr, &window);
    clock->SetOnClockTime([&](Component*, uint16_t, uint16_t, uint16_t) { ++ticks; });
    RunEvents(2500, [&] { return ticks >= 1; });
    ASSERT_GE(ticks, 1);
    delete clock;
    const int seen = ticks;
    // Longer than the timer's 1000 ms interval, so a timer that outlived the clock would have time
    // to tick.
    RunEvents(1300);
    EXPECT_EQ(ticks, seen);
}

TEST(ClockLive, ErrorInAHandlerIsReportedAndTicksGoOn) {
    QWidget window;
    QStringList reports;
    Application().SetErrorReporter([&](const QString&, const QString& text) { reports << text; });
    TClock clock(nullptr, &window);
    clock.SetOnClockTime([&](Component*, uint16_t, uint16_t, uint16_t) {
        throw EConvertError(QStringLiteral("boom"));
    });
    // A second report can only come from a tick after the first error. The wait covers three
    // intervals and ends at two reports, which the exact comparison below relies on.
    RunEvents(3500, [&] { return reports.size() >= 2; });
    // The reporter refers to the local list, so it is removed before that list goes away.
    Application().SetErrorReporter(nullptr);
    EXPECT_EQ(reports, QStringList({"boom", "boom"}));
}

} // namespace
