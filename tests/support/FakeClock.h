#pragma once

#include "platform/rtl/DateTime.h"

#include <QDateTime>

// Stands in for the system clock while it lives; tests set and step the time by hand.
class FakeClock {
public:
    explicit FakeClock(QDateTime start) : FNow(std::move(start)) {
        platform::SetTimeSource([this] { return FNow; });
    }
    ~FakeClock() { platform::ResetTimeSource(); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(const QDateTime& now) { FNow = now; }
    void Advance(qint64 msecs) { FNow = FNow.addMSecs(msecs); }

private:
    QDateTime FNow;
};
