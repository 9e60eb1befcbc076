#pragma once

#include "platform/component/Component.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace platform {

// A periodic timer on the main thread's event loop. A one-second interval fires just after each
// wall-clock second boundary, re-aligned at every tick, so no second is sampled twice or
// skipped and a jump of the clock (a resume, a new time) is caught up at the next tick.
// Errors from the handler go to the application's error report and the timer goes on.
class TTimer : public QObject, public Component {
    Q_OBJECT
public:
    // How long after the second boundary an aligned tick is due.
    static constexpr int AlignSlackMs = 2;

    explicit TTimer(Component* owner);

    bool Enabled() const { return FEnabled; }
    // Raises EOutOfResources when the thread has no event loop to deliver ticks.
    void SetEnabled(bool enabled);
    int Interval() const { return FInterval; }
    void SetInterval(int interval);
    using TimerEvent = std::function<void(TTimer*)>;
    const TimerEvent& OnTimer() const { return FOnTimer; }
    // Ticks only run while a handler is set.
    void SetOnTimer(TimerEvent handler);

    // Milliseconds from epochMs until the next aligned tick.
    static int DelayToNextSecond(qint64 epochMs);

private:
    void Schedule();
    void Fire();

    bool FEnabled = true;
    int FInterval = 1000;
    TimerEvent FOnTimer;
    QTimer FTimer;
};

} // namespace platform
