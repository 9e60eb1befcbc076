#include "platform/application/Timer.h"

#include "platform/application/Application.h"
#include "platform/rtl/Exceptions.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>

namespace platform {

TTimer::TTimer(Component* owner) : Component(owner) {
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TTimer::Fire);
    Schedule();
}

void TTimer::SetEnabled(bool enabled) {
    FEnabled = enabled;
    Schedule();
}

void TTimer::SetOnTimer(TimerEvent handler) {
    FOnTimer = std::move(handler);
    Schedule();
}

void TTimer::SetInterval(int interval) {
    FInterval = interval;
    Schedule();
}

int TTimer::DelayToNextSecond(qint64 epochMs) {
    const qint64 sinceBoundary = ((epochMs - AlignSlackMs) % 1000 + 1000) % 1000;
    return static_cast<int>(1000 - sinceBoundary);
}

void TTimer::Schedule() {
    FTimer.stop();
    if (!FEnabled || FInterval <= 0 || !FOnTimer)
        return;
    if (!QAbstractEventDispatcher::instance())
        throw EOutOfResources(QStringLiteral("ﾀｲﾏｰを取得できません"));
    const int delay =
        FInterval == 1000 ? DelayToNextSecond(QDateTime::currentMSecsSinceEpoch()) : FInterval;
    FTimer.start(delay);
}

void TTimer::Fire() {
    // The next tick is planned first, so ticks go on while the handler runs a modal loop.
    Schedule();
    try {
        if (FOnTimer)
            FOnTimer(this);
    } catch (const std::exception& error) {
        Application().HandleException(error);
    }
}

} // namespace platform
