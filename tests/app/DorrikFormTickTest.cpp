/*
 * Checks what the form does as time passes: chimes, the countdown, the fixed time, the icon with
 * its tip, and the quiet seconds it can plan ahead. TickAt sets the test clock and ticks the form;
 * what follows is read from the records in Sound, Boxes and Desktop. MakeFormAt gives every sound
 * slot its own file, so the file played tells which event fired. A plan of quiet seconds starts
 * from the last tick and ends before the next event or with the minute. Rules such as
 * FixedTimeDue, SecondOfDay and TickEvents are also tested without a form.
 */
#include "DorrikFormFixture.h"
#include "RecordingDesktop.h"

#include "platform/graphics/Colors.h"
#include "platform/rtl/DateTime.h"
#include "platform/sound/Sound.h"
#include "platform/windows/MessageBox.h"

#include <QPainter>
#include <cstring>
#include <gmock/gmock.h>

using namespace platform;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The four file names differ so that a recorded call shows which slot it came from.
const QByteArray AllSlots = "[Wave]\nWaveSelBtn1=\xA2/w/1.wav\xA3\nWaveSelBtn2=\xA2/w/2.wav\xA3\n"
                            "WaveSelBtn3=\xA2/w/3.wav\xA3\nWaveSelBtn4=\xA2/w/4.wav\xA3\n";

// Builds the call that a playing slot has to leave in Sound.Calls: Slot(3) is /w/3.wav, started
// with flags that do not wait for the sound to end.
RecordingSound::Call Slot(int n) {
    return {QStringLiteral("/w/%1.wav").arg(n), SND_ASYNC | SND_NOWAIT};
}

// Both the countdown and the fixed time open this box, so a test tells them apart by the slot that
// plays: 4 for the countdown, 3 for the fixed time.
const ScriptedMessageBox::Call TimeBox{0, QStringLiteral("時刻です"), QStringLiteral("Dorrik"),
                                       MB_OK};

// Makes the window the active one, as a click on it does, and lets it hear so.
void ActivateWindow(QWidget& window) {
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
    // checks still run and may fail as well.
    ASSERT_TRUE(window.isActiveWindow());
}

// The form with every slot holding a file, made at the given time of the test day.
class DorrikFormTick : public DorrikFormFixture {
protected:
    TDorrikForm& MakeFormAt(QTime time, const QByteArray& moreSettings = {}) {
        // The extra settings continue the [Wave] section that AllSlots leaves open, so keys of
        // that section need no heading, and keys of another one must bring their own.
        return StartAt(time, AllSlots + moreSettings);
    }

    std::string LastTip() const {
        const auto calls = Desktop.NotifyCalls();
        const char* tip = calls.back().Data.szTip;
        // The tip is an array of fixed size, and strnlen stops at its end should no zero byte come
        // before. A notify call must have been recorded already, since back() needs a list that is
        // not empty.
        return std::string(tip, strnlen(tip, sizeof calls.back().Data.szTip));
    }
};

struct ChimeCase {
    int Hour;
    bool Hourly;
    bool TwelveHourly;
    int Slot; // 0: nothing plays
};

class Chimes : public DorrikFormTick, public testing::WithParamInterface<ChimeCase> {};

TEST_P(Chimes, SoundAtTheHourChangeByPrecedence) {
    const ChimeCase c = GetParam();
    // Adding 23 before the remainder gives the hour before without going negative: 0 becomes 23.
    // The form starts in the last second of that hour, so the next tick crosses into c.Hour.
    TDorrikForm& form = MakeFormAt(QTime((c.Hour + 23) % 24, 59, 59));
    form.Time1Chk->SetChecked(c.Hourly);
    form.Time2Chk->SetChecked(c.TwelveHourly);
    // Hour 0 belongs to the next day. On the same day the tick would turn the clock back from
    // 23:59:59.
    TickAt(QTime(c.Hour, 0, 0), c.Hour == 0 ? 1 : 0);
    if (c.Slot)
        EXPECT_THAT(Sound.Calls, ElementsAre(Slot(c.Slot)));
    else
        EXPECT_THAT(Sound.Calls, IsEmpty());
    TickAt(QTime(c.Hour, 0, 1), c.Hour == 0 ? 1 : 0);
    EXPECT_EQ(Sound.Calls.size(), c.Slot ? 1u : 0u) << "only the change of the hour chimes";
    EXPECT_THAT(Boxes.Calls, IsEmpty());
}

// With both chimes on, noon plays slot 2 alone, so the twelve-hourly chime goes before the hourly
// one. With only the hourly one on, 12 and 0 sound like any other hour, with slot 1. With only the
// twelve-hourly one on, 13 stays silent.
INSTANTIATE_TEST_SUITE_P(Hours, Chimes,
                         testing::Values(ChimeCase{12, true, true, 2}, ChimeCase{13, true, true, 1},
                                         ChimeCase{13, false, true, 0},
                                         ChimeCase{12, true, false, 1},
                                         ChimeCase{0, false, true, 2}, ChimeCase{0, true, false, 1},
                                         ChimeCase{7, false, false, 0}));

class CountdownTimer : public DorrikFormTick, public testing::WithParamInterface<int> {};

TEST_P(CountdownTimer, FiresAtTheFirstTickPastItsDeadlineAndDisarms) {
    const int minutes = GetParam();
    TDorrikForm& form = MakeFormAt(QTime(10, 0, 0));
    form.TimerEdit->setText(QString::number(minutes));
    form.TimerChk->SetChecked(true);
    EXPECT_FALSE(form.TimerEdit->isEnabled());
    EXPECT_EQ(ControlColor(*form.TimerEdit), clBtnFace);
    EXPECT_TRUE(form.TimerSel->Checked());
    EXPECT_TRUE(form.TimerStart);

    const QTime deadline = QTime(10, 0, 0).addSecs(minutes * 60);
    // For 0 minutes the deadline is the moment of arming, and a second earlier would turn the
    // clock back, so the tick is made on the deadline itself. That case also shows that the timer
    // does not fire there but needs a later tick.
    TickAt(minutes ? deadline.addSecs(-1) : deadline);
    EXPECT_THAT(Sound.Calls, IsEmpty());
    EXPECT_TRUE(form.TimerChk->Checked());

    // With 1 minute the timer is armed at 10:00:00, still quiet at 10:00:59 and fires at 10:01:01.
    TickAt(deadline.addSecs(1));
    EXPECT_THAT(Sound.Calls, ElementsAre(Slot(4)));
    EXPECT_THAT(Boxes.Calls, ElementsAre(TimeBox));
    // Firing undoes what arming did to the check box, the menu item, the field and TimerStart. The
    // minutes stay in the caption, ready to be armed again.
    EXPECT_FALSE(form.TimerChk->Checked());
    EXPECT_FALSE(form.TimerSel->Checked());
    EXPECT_TRUE(form.TimerEdit->isEnabled());
    EXPECT_EQ(ControlColor(*form.TimerEdit), clWindow);
    EXPECT_FALSE(form.TimerStart);
    EXPECT_EQ(form.TimerSel->Caption(), QStringLiteral("ﾀｲﾏｰ(&T) : %1 分後").arg(minutes));

    TickAt(deadline.addSecs(2));
    EXPECT_EQ(Boxes.Calls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Minutes, CountdownTimer, testing::Values(0, 1, 90));

// The wall clock jumps while a 20-minute timer armed at 02:50 runs: summer time begins or ends,
// or the clock is set by hand. The timer still ends 20 minutes after it was armed.
class CountdownTimerAcrossAClockJump : public DorrikFormTick,
                                       public testing::WithParamInterface<int> {};

TEST_P(CountdownTimerAcrossAClockJump, EndsAfterTheMinutesGoneByNotTheClocks) {
    const int jumpMinutes = GetParam();
    TDorrikForm& form = MakeFormAt(QTime(2, 50, 0));
    form.TimerEdit->setText(QStringLiteral("20"));
    form.TimerChk->SetChecked(true);

    TickAt(QTime(2, 55, 0));
    // Time.Set moves only the wall clock, while a tick lets the time between pass as well. The
    // five minutes before the jump and the fifteen after it therefore make up the twenty, whatever
    // the clock shows.
    Time.Set(Time.Now().addSecs(jumpMinutes * 60));
    // With -60 the clock reads 01:55 after the jump and the timer ends just after 02:10, which on
    // the wall clock is before it was armed at 02:50. A deadline kept in wall clock time would
    // come an hour late.
    const QTime jumped = QTime(2, 55, 0).addSecs(jumpMinutes * 60);
    // Each minute gone by after the jump, up to a second before the twenty minutes are full.
    for (int minute = 1; minute < 15; ++minute)
        TickAt(jumped.addSecs(minute * 60));
    TickAt(jumped.addSecs(15 * 60 - 1));
    EXPECT_THAT(Sound.Calls, IsEmpty()) << "the clock moved by " << jumpMinutes << " minutes";
    EXPECT_TRUE(form.TimerChk->Checked());

    TickAt(jumped.addSecs(15 * 60 + 1));
    EXPECT_THAT(Sound.Calls, ElementsAre(Slot(4)));
    EXPECT_THAT(Boxes.Calls, ElementsAre(TimeBox));
}

INSTANTIATE_TEST_SUITE_P(Jumps, CountdownTimerAcrossAClockJump, testing::Values(60, -60, 30, -19),
                         [](const testing::TestParamInfo<int>& jump) {
                             // Names of tests may not hold a minus sign, so the direction becomes
                             // a word: -19 gives Back19 and 60 gives Forward60.
                             return (jump.param < 0 ? "Back" : "Forward") +
                                    std::to_string(std::abs(jump.param));
                         });

struct MinutesText {
    const char* Typed;
    const char* Armed;
};

class TimerText : public DorrikFormTick, public testing::WithParamInterface<MinutesText> {};

TEST_P(TimerText, IsPlainDecimalOnceArmed) {
    TDorrikForm& form = MakeFormAt(QTime(10, 0, 0));
    form.TimerEdit->setText(QString::fromUtf8(GetParam().Typed));
    form.TimerChk->SetChecked(true);
    // Arming writes the number it understood back into the field, so the field and the caption
    // show the minutes that really count.
    EXPECT_EQ(form.TimerEdit->text(), QString::fromUtf8(GetParam().Armed));
    EXPECT_EQ(form.TimerSel->Caption(), QStringLiteral("ﾀｲﾏｰ(&T) : ") +
                                            QString::fromUtf8(GetParam().Armed) +
                                            QStringLiteral(" 分後"));
}

// A negative number and a text that is no number both arm as 0, and leading zeros are dropped.
INSTANTIATE_TEST_SUITE_P(Texts, TimerText,
                         testing::Values(MinutesText{"-5", "0"}, MinutesText{"abc", "0"},
                                         MinutesText{"007", "7"}));

TEST_F(DorrikFormTick, ArmingAgainRestartsTheCount) {
    TDorrikForm& form = MakeFormAt(QTime(10, 0, 0));
    form.TimerEdit->setText(QStringLiteral("1"));
    form.TimerChk->SetChecked(true);
    TickAt(QTime(10, 0, 30));
    form.TimerChk->SetChecked(false);
    form.TimerChk->SetChecked(true);
    // Armed anew at 10:00:30, the minute ends at 10:01:30. This tick is already past the first
    // deadline of 10:01:00, so silence here proves that the old count is gone.
    TickAt(QTime(10, 1, 20));
    EXPECT_THAT(Boxes.Calls, IsEmpty());
    TickAt(QTime(10, 1, 31));
    EXPECT_THAT(Boxes.Calls, ElementsAre(TimeBox));
}

// 08:00:00 is stored as 0.333333333333333, which is not the clock's value bit for bit.
const QByteArray FixedEight = "AlermChk=1\nAlerm=0.333333333333333\nTime1Chk=1\n";

TEST_F(DorrikFormTick, TheFixedTimeFromTheFileFiresOnceADayInsteadOfTheChime) {
    MakeFormAt(QTime(7, 59, 59), FixedEight);
    TickAt(QTime(8, 0, 0));
    // The hourly chime is on as well and the hour changes in this very tick. A single sound from
    // slot 3 means that the fixed time takes the chime's place.
    EXPECT_THAT(Sound.Calls, ElementsAre(Slot(3)));
    EXPECT_THAT(Boxes.Calls, ElementsAre(TimeBox));
    TickAt(QTime(8, 0, 0)); // a second tick in the same second
    TickAt(QTime(8, 0, 1));
    EXPECT_EQ(Boxes.Calls.size(), 1u);

    // The second argument moves the tick to the next day, one second before the fixed time, so
    // that it is reached again in an ordinary step.
    TickAt(QTime(7, 59, 59), 1);
    // The tick before also changed the hour, from 8 to 7, and may have chimed. Emptying the record
    // leaves only what the fixed time plays.
    Sound.Calls.clear();
    TickAt(QTime(8, 0, 0), 1);
    EXPECT_THAT(Sound.Calls, ElementsAre(Slot(3)));
    EXPECT_EQ(Boxes.Calls.size(), 2u);
}

TEST_F(DorrikFormTick, ATypedFixedTimeFiresWithItsSlotAndBox) {
    TDorrikForm& form = MakeFormAt(QTime(7, 29, 0));
    form.AlermEdit->setText(QStringLiteral("07:30:00"));
    // The text goes in before arming, because an armed fixed time locks its field.
    form.AlermChk->SetChecked(true);
    TickAt(QTime(7, 29, 59));
    EXPECT_THAT(Boxes.Calls, IsEmpty());
    TickAt(QTime(7, 30, 0));
    EXPECT_THAT(Sound.Calls, ElementsAre(Slot(3)));
    EXPECT_THAT(Boxes.Calls, ElementsAre(TimeBox));
    form.AlermChk->SetChecked(false);
    TickAt(QTime(7, 30, 0), 1);
    EXPECT_EQ(Boxes.Calls.size(), 1u) << "a disarmed fixed time stays quiet";
}

struct LateTick {
    QTime Before;
    QTime After;
    bool Fires;
};

class FixedTimeTicks : public DorrikFormTick, public testing::WithParamInterface<LateTick> {};

TEST_P(FixedTimeTicks, ALateTickStillFiresAJumpDoesNot) {
    MakeFormAt(GetParam().Before, FixedEight);
    // Gives the form a previous second to measure from, so that the next tick is judged by the
    // step between the two.
    TickAt(GetParam().Before);
    TickAt(GetParam().After);
    EXPECT_EQ(Boxes.Calls.size(), GetParam().Fires ? 1u : 0u);
}

// Steps of 4 and 5 seconds over 08:00:00 count as late ticks and fire. Steps of 20 seconds and of
// five hours count as jumps and do not, and neither does a clock turned back from 08:00:05.
INSTANTIATE_TEST_SUITE_P(Ticks, FixedTimeTicks,
                         testing::Values(LateTick{QTime(7, 59, 58), QTime(8, 0, 2), true},
                                         LateTick{QTime(7, 59, 59), QTime(8, 0, 4), true},
                                         LateTick{QTime(7, 59, 50), QTime(8, 0, 10), false},
                                         LateTick{QTime(3, 0, 0), QTime(8, 0, 30), false},
                                         LateTick{QTime(8, 0, 5), QTime(7, 59, 59), false}));

// Alarm, Current and Previous are seconds of the day. Previous is empty when no second was checked
// before.
struct DueCase {
    int Alarm;
    int Current;
    std::optional<int> Previous;
    bool Due;
};

class FixedTimeRule : public testing::TestWithParam<DueCase> {};

TEST_P(FixedTimeRule, IsDueOnceWhenItsSecondIsReached) {
    EXPECT_EQ(FixedTimeDue(GetParam().Alarm, GetParam().Current, GetParam().Previous),
              GetParam().Due);
}

// The step from 98 to 103 is 5 seconds and still fires, while 99 to 105 is 6 and does not. Steps
// are counted across midnight: 86398 to 2 is 4 seconds and passes 0. Without a previous second
// only an exact hit is due, so 102 comes too late for 100. A Previous equal to the alarm means
// that it has had its turn.
INSTANTIATE_TEST_SUITE_P(Seconds, FixedTimeRule,
                         testing::Values(DueCase{100, 100, std::nullopt, true},
                                         DueCase{100, 100, 99, true}, DueCase{100, 100, 100, false},
                                         DueCase{100, 101, 100, false}, DueCase{100, 103, 98, true},
                                         DueCase{100, 105, 99, false},
                                         DueCase{100, 102, std::nullopt, false},
                                         DueCase{0, 2, 86398, true}, DueCase{86399, 1, 86398, true},
                                         DueCase{100, 90, 103, false}));

TEST(SecondOfDay, TakesTheNearestMillisecondThenTheWholeSecond) {
    // The stored fraction lies a hair below a third of a day, so cutting it straight to seconds
    // would give 28799. Rounding to the millisecond first brings back 28800.
    EXPECT_EQ(SecondOfDay(0.333333333333333), 8 * 3600);
    // After the millisecond the second is cut and not rounded, since rounding up would give 86400,
    // which is no second of a day.
    EXPECT_EQ(SecondOfDay(EncodeTime(23, 59, 59, 999)), 86399);
    // The date part is dropped: 7 * 3600 + 30 * 60 + 1 = 27001.
    EXPECT_EQ(SecondOfDay(EncodeDate(2024, 1, 3) + EncodeTime(7, 30, 1, 0)), 27001);
}

TEST_F(DorrikFormTick, TheIconIsAddedAtLoadingBeforeTheFirstTick) {
    MakeFormAt(QTime(10, 0, 0));
    EXPECT_THAT(Desktop.Log(), testing::Contains("NIM_ADD(ok)"));
    // No tick has run yet, so the area is given the form's own icon and an empty tip instead of a
    // clock face and a time.
    EXPECT_EQ(Desktop.NotifyCalls().back().Data.hIcon, Form->Icon().Handle());
    EXPECT_EQ(LastTip(), "");
}

TEST_F(DorrikFormTick, TheTipAndTitleComeFromEveryTick) {
    MakeFormAt(QTime(9, 5, 3));
    TickAt(QTime(9, 5, 3));
    // The tip carries date and weekday as well, while the application's title is the bare time
    // that the clock also has as its hint.
    EXPECT_EQ(LastTip(), "2024/01/03(Wed) 09:05:03");
    EXPECT_EQ(Application().Title(), Form->Clock->Hint());
    EXPECT_EQ(Application().Title(), TimeToStr(EncodeTime(9, 5, 3, 0)));
}

TEST_F(DorrikFormTick, ANestedTickInsideAnOpenBoxStillUpdatesIconAndTip) {
    TDorrikForm& form = MakeFormAt(QTime(10, 0, 0));
    // The field still holds 0 minutes, so the timer is past its deadline at the very next second
    // and opens the box that this test needs.
    form.TimerChk->SetChecked(true);
    HICON outer = 0;
    // Runs while the box is open, that is inside the outer tick. An open message box lets timers
    // go on, so a tick can come in before the first one has ended.
    Boxes.WhileShown = [&] {
        outer = form.TaskBar->Icon()->Handle();
        // The outer tick's own time is already shown here, so icon and tip are brought up to date
        // before the events are checked. Otherwise they would lag until the user closes the box.
        EXPECT_EQ(LastTip(), "2024/01/03(Wed) 10:00:01");
        TickAt(QTime(10, 0, 7));
        EXPECT_EQ(LastTip(), "2024/01/03(Wed) 10:00:07");
        EXPECT_NE(form.TaskBar->Icon()->Handle(), outer);
        EXPECT_EQ(Application().Title(), form.Clock->Hint());
    };
    TickAt(QTime(10, 0, 1));
    EXPECT_EQ(Boxes.Calls.size(), 1u) << "the nested tick opens no second box";
    // Also proves that the code in WhileShown ran at all, because outer starts as 0.
    EXPECT_NE(outer, 0u);
}

// Counts the icon's opaque pixels by colour; every other pixel must be fully transparent.
struct IconPixels {
    int White = 0;
    int Red = 0;
    int Other = 0;
};

// The caller says which colour the hands have, and pixels of that colour are counted in White
// whatever it is. Red is fixed, as the second hand's colour does not follow the other hands.
IconPixels Count(const QImage& icon, QRgb hands) {
    IconPixels pixels;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb pixel = icon.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            // Colours made by qRgb are fully opaque, so a half transparent pixel, such as a
            // smoothed edge would leave, matches neither test and lands in Other.
            if (pixel == hands)
                ++pixels.White;
            else if (pixel == qRgb(255, 0, 0))
                ++pixels.Red;
            else
                ++pixels.Other;
        }
    return pixels;
}

TEST_F(DorrikFormTick, TheIconShowsOnlyTheHands) {
    TDorrikForm& form = MakeFormAt(QTime(10, 8, 37));
    TickAt(QTime(10, 8, 37));
    const QImage shown = form.TaskBar->Icon()->Image();
    EXPECT_EQ(shown.size(), QSize(32, 32));
    const IconPixels all = Count(shown, qRgb(255, 255, 255));
    EXPECT_GT(all.White, 0);
    EXPECT_GT(all.Red, 0);
    EXPECT_EQ(all.Other, 0);
    // The application's icon must be the same picture as the one in the area, not one drawn for
    // itself.
    EXPECT_EQ(Application().Icon().Image(), shown);

    form.Clock->SetShowSecondArm(false);
    TickAt(QTime(10, 8, 38));
    // With the second hand hidden no red is left, so the red pixels come from that hand alone.
    EXPECT_EQ(Count(form.TaskBar->Icon()->Image(), qRgb(255, 255, 255)).Red, 0);

    form.Clock->SetArmColor(ColorToRGB(clBtnFace));
    form.Clock->SetShowSecondArm(true);
    TickAt(QTime(10, 8, 39));
    const IconPixels faceColoured = Count(form.TaskBar->Icon()->Image(), qRgb(255, 255, 255));
    // Hands in the colour of a button's face leave no opaque pixel: they are neither White nor
    // Other. That colour becomes transparent in the icon, so only the red second hand remains.
    EXPECT_EQ(faceColoured.White, 0);
    EXPECT_EQ(faceColoured.Other, 0);
    EXPECT_GT(faceColoured.Red, 0);
}

// With the second hand hidden nothing changes within a minute: the faces are not made anew, so
// the area is given the same pictures and has nothing to send.
TEST_F(DorrikFormTick, WithTheSecondHandHiddenAFaceIsMadeOnceAMinute) {
    TDorrikForm& form = MakeFormAt(QTime(10, 8, 37));
    // Two sizes are told, so every tick gives two pictures, and the keys below are in the order of
    // these sizes.
    Desktop.SetIconSizes({QSize(16, 16), QSize(22, 30)});
    // The cache key of a QImage stays the same as long as copies share the same unchanged pixels.
    // Equal keys therefore prove that the picture was used again, where equal pixels could also
    // come from drawing it twice.
    const auto faces = [this, &form](QTime at) {
        TickAt(at);
        std::vector<qint64> keys;
        for (const QImage& face : form.TaskBar->Icon()->Images())
            keys.push_back(face.cacheKey());
        return keys;
    };
    form.Clock->SetShowSecondArm(false);
    const std::vector<qint64> first = faces(QTime(10, 8, 38));
    EXPECT_EQ(faces(QTime(10, 8, 39)), first);
    EXPECT_EQ(faces(QTime(10, 8, 59)), first);
    // The minute hand moves at 10:09:00. Each size is compared by itself, because unequal lists
    // would already result from one new picture.
    const std::vector<qint64> nextMinute = faces(QTime(10, 9, 0));
    EXPECT_NE(nextMinute[0], first[0]);
    EXPECT_NE(nextMinute[1], first[1]);
    form.Clock->SetShowSecondArm(true);
    const std::vector<qint64> withHand = faces(QTime(10, 9, 1));
    // With the second hand back, the pictures have to be new each second, so the reuse must depend
    // on whether that hand shows.
    EXPECT_NE(faces(QTime(10, 9, 2)), withHand);
}

TEST_F(DorrikFormTick, TheFaceIsDrawnAtTheSizeTheAreaShowsIt) {
    TDorrikForm& form = MakeFormAt(QTime(10, 8, 37));
    const auto square = [](std::initializer_list<int> sides) {
        std::vector<QSize> sizes;
        for (const int side : sides)
            sizes.emplace_back(side, side);
        return sizes;
    };
    // The sizes the area tells, and the faces drawn: without an area, the window icon's sizes.
    const std::pair<std::vector<QSize>, std::vector<QSize>> cases[] = {
        {{QSize(22, 30)}, {QSize(22, 30)}},
        {square({16}), square({16})},
        {square({48}), square({48})},
        {square({32, 16, 22, 64}), square({32, 16, 22, 64})},
        {{}, square({32, 16, 24, 48, 64})}};
    for (const auto& [told, sizes] : cases) {
        Desktop.SetIconSizes(told);
        // Every round ticks at the same second, so new pictures here can only come from the
        // changed sizes. Reuse within a minute must not hold on to faces of the old sizes.
        TickAt(QTime(10, 8, 38));
        const std::vector<QImage> shown = form.TaskBar->Icon()->Images();
        ASSERT_EQ(shown.size(), sizes.size());
        // The pictures come in the order in which the area told its sizes, not sorted: the fourth
        // case has 32 before 16.
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const QSize size = sizes[i];
            EXPECT_EQ(shown[i].size(), size);
            const IconPixels pixels = Count(shown[i], qRgb(255, 255, 255));
            EXPECT_GT(pixels.White, 0) << size.width() << "x" << size.height();
            EXPECT_GT(pixels.Red, 0) << size.width() << "x" << size.height();
            // No blended pixel at any size: a picture scaled from another size would usually show
            // some along the hands.
            EXPECT_EQ(pixels.Other, 0) << size.width() << "x" << size.height();
        }
    }
}

// A clock face stays round in a slot that is not square: the largest square that fits, centred,
// the rest see-through.
TEST_F(DorrikFormTick, InASlotThatIsNotSquareTheFaceIsTheLargestSquareCentred) {
    TDorrikForm& form = MakeFormAt(QTime(10, 8, 37));
    // The corner is half of what the longer side has left over: (30 - 22) / 2 = 4. For 24 by 29
    // the spare 5 gives 2, with the half pixel dropped, so the lower margin is one pixel larger.
    const struct {
        QSize Slot;
        QPoint Corner;
        int Side;
    } cases[] = {{QSize(22, 30), QPoint(0, 4), 22},
                 {QSize(30, 22), QPoint(4, 0), 22},
                 {QSize(24, 29), QPoint(0, 2), 24}};
    for (const auto& c : cases) {
        // Draws the face in a square slot of the expected side first. Pasted at the expected
        // corner of an empty picture, it shows what the oblong slot must look like pixel by pixel.
        Desktop.SetIconSizes({QSize(c.Side, c.Side)});
        TickAt(QTime(10, 8, 38));
        const QImage square = form.TaskBar->Icon()->Images().at(0);
        Desktop.SetIconSizes({c.Slot});
        TickAt(QTime(10, 8, 38));
        const QImage shown = form.TaskBar->Icon()->Images().at(0);
        ASSERT_EQ(shown.size(), c.Slot);
        QImage expected(c.Slot, QImage::Format_ARGB32);
        expected.fill(Qt::transparent);
        // The painter is a temporary and ends with this statement, so the picture is finished
        // before it is compared.
        QPainter(&expected).drawImage(c.Corner, square);
        // Both sides are brought to the same format, so that only the pixels decide and not how
        // they are stored.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), expected)
            << c.Slot.width() << "x" << c.Slot.height();
    }
}

TEST_F(DorrikFormTick, AFailedDrawingSkipsTheChecksOfThatTickOnly) {
    TDorrikForm& form = MakeFormAt(QTime(11, 59, 59));
    form.Time1Chk->SetChecked(true);
    form.Clock->setParent(nullptr); // drawing the face now fails
    EXPECT_ANY_THROW(TickAt(QTime(12, 0, 0)));
    // Gives the clock back to the form, which is its parent and deletes it, and lets the drawing
    // work again.
    form.Clock->setParent(&form);
    // The exception left the tick before its checks, so the chime for 12:00:00 has not played yet.
    EXPECT_THAT(Sound.Calls, IsEmpty());
    TickAt(QTime(12, 0, 1));
    // The chime comes a second late instead of being lost: the failed tick did not note the new
    // hour, so this one still sees it change from 11 to 12.
    EXPECT_THAT(Sound.Calls, ElementsAre(Slot(1)));
}

// Counts the window icons a widget is given.
class IconChanges : public QObject {
public:
    // Counting starts with the construction, so icons given to the widget earlier are not seen.
    explicit IconChanges(QWidget& widget) { widget.installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Adds 1 for an icon change and 0 for any other event, and false below lets the widget
        // handle each event itself.
        Count += event->type() == QEvent::WindowIconChange;
        return false;
    }
};

TEST_F(DorrikFormTick, TheSettingsWindowKeepsItsIconInsteadOfGettingANewOneEverySecond) {
    TDorrikForm& form = MakeFormAt(QTime(10, 0, 0));
    TickAt(QTime(10, 0, 1));
    // Made after the first tick, so that an icon set during the start does not count.
    const IconChanges changes(form);
    TickAt(QTime(10, 0, 2));
    TickAt(QTime(10, 0, 3));
    EXPECT_EQ(changes.Count, 0);
    // A minimized window is what the user sees of the program, so from here on the ticks give it
    // the clock's face.
    form.setWindowState(Qt::WindowMinimized);
    TickAt(QTime(10, 0, 4));
    EXPECT_EQ(form.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
              Application().Icon().Image().convertToFormat(QImage::Format_ARGB32));
    // Restoring brings the form's own icon back at once, with no tick in between.
    form.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(form.windowIcon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
              form.Icon().Image().convertToFormat(QImage::Format_ARGB32));
}

TEST_F(DorrikFormTick, TheMinimizedWindowShowsTheClockAndRestoresAsTheSettingsWindow) {
    // Without a notification area the window itself has to show the clock, so its title and icon
    // switch between two roles: the time while it is minimized or not in use, and the settings
    // window while it is active.
    DesktopShell.Set(QStringLiteral("progman.exe"));
    TDorrikForm& form = MakeFormAt(QTime(10, 0, 0));
    form.ShowAtStart();
    EXPECT_TRUE(form.isMinimized());
    TickAt(QTime(10, 0, 1));
    EXPECT_EQ(form.windowTitle(), TimeToStr(EncodeTime(10, 0, 1, 0)));
    EXPECT_EQ(form.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32),
              Application().Icon().Image().convertToFormat(QImage::Format_ARGB32));
    // Open but not in use, as a desktop that does not minimize leaves it, it still stands for
    // the program.
    form.setWindowState(Qt::WindowNoState);
    TickAt(QTime(10, 0, 2));
    EXPECT_EQ(form.windowTitle(), TimeToStr(EncodeTime(10, 0, 2, 0)));
    // In use, it is the settings window.
    ActivateWindow(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Dorrik [設定]"));
    TickAt(QTime(10, 0, 3));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Dorrik [設定]"));
    // Closing only minimizes here. The title turns back to the time at once, and as no tick comes
    // in between it is that of the last one, 10:00:03.
    form.CloseBtnClick(form.CloseBtn);
    EXPECT_TRUE(form.isMinimized());
    EXPECT_EQ(form.windowTitle(), TimeToStr(EncodeTime(10, 0, 3, 0)));
}

TEST_F(DorrikFormTick, WithANotificationAreaTheOpenWindowIsAlwaysTheSettingsWindow) {
    TDorrikForm& form = MakeFormAt(QTime(10, 0, 0));
    form.show();
    TickAt(QTime(10, 0, 1));
    // Open but not active is the state in which the window would show the time on a desktop
    // without an area. Here the icon does that, so the title stays.
    EXPECT_FALSE(form.isActiveWindow());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Dorrik [設定]"));
}

} // namespace

namespace {

// The form with its icon in a tray that takes prepared pictures, ticked once at the given time.
class QuietSecondsAfterTick : public DorrikFormTick {
protected:
    TDorrikForm& TrayFormAt(QTime time, const char* alarm = nullptr) {
        // Quiet seconds need both the sizes told and an area that takes prepared pictures, so both
        // are set before the form starts.
        Desktop.SetIconSizes({QSize(24, 24)});
        Desktop.SetPicturesPrepared(true);
        TDorrikForm& form = MakeFormAt(time);
        if (alarm) {
            form.AlermEdit->setText(QString::fromLatin1(alarm));
            form.AlermChk->SetChecked(true);
        }
        // The plan continues from the second last ticked. Without this tick there would be no
        // shown second for it to start from.
        TickAt(time);
        return form;
    }
};

struct PlanCase {
    const char* Name;
    QTime Now;
    const char* Alarm; // armed at this time, or none
    int Quiet;
};

class QuietPlanLength : public QuietSecondsAfterTick,
                        public testing::WithParamInterface<PlanCase> {};

TEST_P(QuietPlanLength, RunsToTheMinutesEndAndStopsShortOfTheFixedTime) {
    const PlanCase c = GetParam();
    TDorrikForm& form = TrayFormAt(c.Now, c.Alarm);
    const QuietPlan plan = form.PlanQuietSeconds();
    EXPECT_EQ(plan.Shows.size(), size_t(c.Quiet));
    if (c.Quiet) {
        // The second of the tick itself is already on show, so the plan begins with the one after
        // it, given in seconds since the epoch.
        EXPECT_EQ(plan.FirstSecond, QDateTime(Day, c.Now).toSecsSinceEpoch() + 1);
    }
    // The limit belongs to events on the steady clock. A fixed time shortens Shows instead, and no
    // countdown is armed here.
    EXPECT_FALSE(plan.ElapsedLimit);
}

// The plan runs to second 59 of the current minute: from 10:00:10 that is 59 - 10 = 49. A fixed
// time at 10:00:20 leaves 11 to 19, which are 9 seconds, as its own second needs a real tick. A
// fixed time at the current second, before it or in a later minute does not shorten the plan.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuietPlanLength,
    testing::Values(PlanCase{"WholeMinute", QTime(10, 0, 0), nullptr, 59},
                    PlanCase{"SecondToLast", QTime(10, 0, 58), nullptr, 1},
                    PlanCase{"LastSecond", QTime(10, 0, 59), nullptr, 0},
                    PlanCase{"FixedTimeAhead", QTime(10, 0, 10), "10:00:20", 9},
                    PlanCase{"FixedTimeNext", QTime(10, 0, 10), "10:00:11", 0},
                    PlanCase{"FixedTimeNow", QTime(10, 0, 10), "10:00:10", 49},
                    PlanCase{"FixedTimePassed", QTime(10, 0, 10), "10:00:05", 49},
                    PlanCase{"FixedTimeNextMinute", QTime(10, 0, 10), "10:01:05", 49},
                    PlanCase{"FixedTimeBeforeMidnight", QTime(23, 59, 30), "23:59:45", 14}),
    [](const testing::TestParamInfo<PlanCase>& plan) { return std::string(plan.param.Name); });

TEST_F(QuietSecondsAfterTick, NoneWhileTheWindowIsOpenTheAreaCannotShowThemOrTheTickHasPassed) {
    TDorrikForm& form = TrayFormAt(QTime(10, 0, 0));
    form.show();
    EXPECT_TRUE(form.PlanQuietSeconds().Shows.empty()) << "window open";
    // Each condition is put back before the next is broken, so every empty plan has a single
    // cause.
    form.hide();
    Desktop.SetPicturesPrepared(false);
    EXPECT_TRUE(form.PlanQuietSeconds().Shows.empty()) << "no prepared pictures";
    Desktop.SetPicturesPrepared(true);
    Desktop.SetIconSizes({});
    EXPECT_TRUE(form.PlanQuietSeconds().Shows.empty()) << "no sizes told";
    Desktop.SetIconSizes({QSize(24, 24)});
    // Moves the clock on without a tick. The second shown is no longer the present one, so a plan
    // made from it would start in the past.
    Time.RunTo(QDateTime(Day, QTime(10, 0, 1)));
    EXPECT_TRUE(form.PlanQuietSeconds().Shows.empty()) << "a second after the tick's";
}

TEST_F(QuietSecondsAfterTick, TheCountdownBoundsThemOnTheSteadyClock) {
    TDorrikForm& form = TrayFormAt(QTime(10, 0, 0));
    form.TimerEdit->setText(QStringLiteral("3"));
    form.TimerChk->SetChecked(true);
    const QuietPlan plan = form.PlanQuietSeconds();
    // Stops the test when no limit is given, since the next line reads the optional's value.
    ASSERT_TRUE(plan.ElapsedLimit);
    // Steady time is in milliseconds, so 3 minutes add 180000 to the start. Unlike a fixed time,
    // the countdown hands the plan a limit that still holds if the wall clock is set.
    EXPECT_EQ(*plan.ElapsedLimit, *form.TimerStart + 3 * 60 * 1000);
}

// An event added to those the tick checks is heard at its second, and the seconds before it that
// only move the hand end short of it: on the wall clock, and on the steady clock.
TEST_F(QuietSecondsAfterTick, AnEventAddedIsHeardByTheTickAndTheQuietSecondsEndBeforeIt) {
    TDorrikForm& form = TrayFormAt(QTime(10, 0, 10));
    std::vector<QString> heard;
    // Second counts from midnight, so 10 * 3600 + 20 is 10:00:20. DueAt is asked about a moment of
    // the wall clock, DueAfter gives a point on the steady one.
    form.TimeEvents.Add({.DueAt = [](const CheckMoment& at) { return at.Second == 10 * 3600 + 20; },
                         .Run = [&heard] { heard.push_back(QStringLiteral("10:00:20")); },
                         .Alarm = true});
    // The last tick was at 10:00:10, so 25000 ms later corresponds to 10:00:35, and the tick at
    // 10:00:36 is the first one past it.
    const int64_t steadyDue = ElapsedMSecs() + 25'000;
    form.TimeEvents.Add({.DueAfter = [steadyDue] { return std::optional<int64_t>(steadyDue); },
                         .Run = [&heard] { heard.push_back(QStringLiteral("steady")); }});
    const QuietPlan plan = form.PlanQuietSeconds();
    // Seconds 11 to 19 are left before the event at 10:00:20. The steady event does not lower this
    // count and appears as ElapsedLimit instead.
    EXPECT_EQ(plan.Shows.size(), 9u);
    EXPECT_EQ(plan.ElapsedLimit, steadyDue);
    TickAt(QTime(10, 0, 19));
    EXPECT_THAT(heard, IsEmpty());
    TickAt(QTime(10, 0, 20));
    EXPECT_THAT(heard, ElementsAre(QStringLiteral("10:00:20")));
    TickAt(QTime(10, 0, 36));
    EXPECT_THAT(heard, ElementsAre(QStringLiteral("10:00:20"), QStringLiteral("steady")));
}

TEST(TickEvents, QuietSecondsEndBeforeTheFirstSecondThatHoldsAnEvent) {
    TickEvents events;
    // Without Run the event can only be asked when it is due, which is all that counting quiet
    // seconds needs.
    events.Add({.DueAt = [](const CheckMoment& at) { return at.HourChanged(); }});
    const int beforeMidnight = 24 * 3600 - 10;
    // From 23:59:50 the quiet seconds are 51 to 59, nine in all. The second after them is 0 of the
    // next day and not 86400, so the count has to wrap there to see the hour change.
    EXPECT_EQ(events.QuietSecondsAfter(beforeMidnight, 30), 9) << "the date turns at 00:00:00";
    EXPECT_EQ(events.QuietSecondsAfter(10 * 3600, 59), 59) << "within an hour";
    EXPECT_EQ(events.QuietSecondsAfter(10 * 3600 + 3599, 59), 0) << "the hour turns next";
}

TEST(TickEvents, DueInOrderUpToTheFirstAlarm) {
    std::vector<int> ran;
    TickEvents events;
    const auto add = [&](int n, bool due, bool alarm) {
        events.Add({.DueAt = [due](const CheckMoment&) { return due; },
                    .Run = [&ran, n] { ran.push_back(n); },
                    .Alarm = alarm});
    };
    add(1, true, false);
    add(2, false, true);
    add(3, true, true);
    add(4, true, true);
    add(5, true, false);
    // Event 2 is an alarm but not due, so it does not end the list. Event 3 is the first alarm
    // that is due and the last one taken, which leaves out the alarm 4 and also the plain event 5.
    for (const TickEvent* event : events.Due({.Second = 0}))
        event->Run();
    EXPECT_THAT(ran, ElementsAre(1, 3));
}

// With the second hand hidden the quiet seconds of a minute put nothing: the face does not change.
TEST_F(QuietSecondsAfterTick, WithTheSecondHandHiddenTheyPutNothing) {
    TDorrikForm& form = TrayFormAt(QTime(10, 0, 55));
    form.Clock->SetShowSecondArm(false);
    // Ticks the same second once more, so that the face without the second hand is the one on show
    // when the plan is made.
    TickAt(QTime(10, 0, 55));
    const QuietPlan plan = form.PlanQuietSeconds();
    ASSERT_EQ(plan.Shows.size(), 4u) << "the seconds still pass quietly";
    // The entries are there but empty, so their number still tells how many seconds pass. Whoever
    // runs a plan has to test each entry before calling it.
    for (const std::function<void()>& show : plan.Shows)
        EXPECT_FALSE(show);
    EXPECT_TRUE(Desktop.PreparedShown().empty());
}

TEST_F(QuietSecondsAfterTick, EachShowsWhatTheTickOfItsSecondShows) {
    TDorrikForm& form = TrayFormAt(QTime(10, 0, 55));
    const QuietPlan plan = form.PlanQuietSeconds();
    ASSERT_EQ(plan.Shows.size(), 4u);
    // Running the entries hands the prepared pictures to the desktop's record, in the order of
    // seconds 56 to 59.
    for (const std::function<void()>& show : plan.Shows)
        show();
    const std::vector<std::vector<QImage>> shown = Desktop.PreparedShown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_NE(shown[0], shown[1]) << "the second hand moves";
    for (int i = 0; i < 4; ++i) {
        // Entry i belongs to 10:00:56 + i. A real tick at that second must give the same pictures
        // in every size, so that the user cannot tell a prepared second from a ticked one.
        TickAt(QTime(10, 0, 56 + i));
        EXPECT_EQ(shown[size_t(i)], form.TaskBar->Icon()->Images()) << "second " << 56 + i;
    }
}

TEST_F(QuietSecondsAfterTick, TheirEndShowsTheLastOneShownAndTheFixedTimeIsCheckedFromIt) {
    TDorrikForm& form = TrayFormAt(QTime(7, 29, 50), "07:29:58");
    QuietPlan plan = form.PlanQuietSeconds();
    // The fixed time at 07:29:58 ends the plan early: seconds 51 to 57 are left, which makes 7.
    ASSERT_EQ(plan.Shows.size(), 7u);
    Time.RunTo(QDateTime(Day, QTime(7, 29, 57)));
    // Ended is given the number of seconds that were shown, here all 7. The form then catches up
    // on the tip and title of the last one, 07:29:57, which the pictures alone did not change.
    plan.Ended(7);
    EXPECT_EQ(LastTip(), "2024/01/03(Wed) 07:29:57");
    EXPECT_EQ(Application().Title(), TimeToStr(EncodeTime(7, 29, 57, 0)));
    EXPECT_THAT(Boxes.Calls, IsEmpty());
    // A tick three seconds late still finds the fixed time passed since the last second shown.
    TickAt(QTime(7, 30, 0));
    // From 07:29:57 the step is 3 seconds and passes the fixed time. Measured from the last real
    // tick at 07:29:50 it would be 10 seconds, which counts as a jump, and the alarm would stay
    // silent.
    EXPECT_THAT(Sound.Calls, ElementsAre(Slot(3)));
    EXPECT_THAT(Boxes.Calls, ElementsAre(TimeBox));
}

} // namespace
