#pragma once

#include "platform/rtl/DateTime.h"

#include <QDateTime>
#include <algorithm>

// Stands in for the system clock and the steady clock while it lives; tests set and step the
// time by hand.
class FakeClock {
public:
    explicit FakeClock(QDateTime start) : FNow(std::move(start)) {
        platform::SetTimeSource([this] { return FNow; });
        platform::SetElapsedSource([this] { return FElapsed; });
    }
    ~FakeClock() {
        platform::ResetElapsedSource();
        platform::ResetTimeSource();
    }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    // The wall clock set to another time (by hand, by synchronisation, by summer time); the
    // steady clock stays.
    void Set(const QDateTime& now) { FNow = now; }
    const QDateTime& Now() const { return FNow; }
    // Time passing: both clocks run on by msecs.
    void Advance(qint64 msecs) {
        FNow = FNow.addMSecs(msecs);
        FElapsed += msecs;
    }
    // Time passing until the wall clock reads now; a now earlier than the clock is a clock set
    // back, which the steady clock does not follow.
    void RunTo(const QDateTime& now) {
        FElapsed += std::max<qint64>(FNow.msecsTo(now), 0);
        FNow = now;
    }

private:
    QDateTime FNow;
    qint64 FElapsed = 1000;
};
