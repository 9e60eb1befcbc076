// Runs the given number of clock ticks the way the program does each second: a clock that is not
// on screen samples the time and its handler draws the 32 by 32 icon face. Under callgrind
// (started with --instr-atstart=no) only the ticks are counted, not Qt's start-up.
#include "clock/Clock.h"

#include "FakeClock.h"

#include <QApplication>
#include <valgrind/callgrind.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int ticks = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100;
    FakeClock fake(QDateTime(QDate(2026, 12, 15), QTime(10, 10, 30)));
    QWidget form;
    TClock clock(nullptr, &form);
    clock.resize(32, 32);
    clock.SetMargin(0);
    clock.SetNumbering(false);
    clock.SetDotColor(platform::clBtnFace);
    clock.SetArmColor(platform::clWhite);
    clock.SetLongArmWidth(1);
    clock.SetShortArmWidth(3);
    platform::TBitmap icon;
    icon.SetWidth(32);
    icon.SetHeight(32);
    clock.SetOnClockTime(
        [&](platform::Component*, uint16_t, uint16_t, uint16_t) { clock.DrawClock(icon); });
    // The first minute draws the dial and works out the second hand's places that later ticks
    // keep, as a clock that has run a while has.
    clock.TimerTick(nullptr);
    for (int tick = 1; tick < 60; ++tick) {
        fake.Advance(1000);
        clock.TimerTick(nullptr);
    }
    CALLGRIND_START_INSTRUMENTATION;
    for (int tick = 0; tick < ticks; ++tick) {
        fake.Advance(1000);
        clock.TimerTick(nullptr);
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    return 0;
}
