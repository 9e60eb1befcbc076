#pragma once

#include "platform/application/QuietSeconds.h"
#include "platform/component/Component.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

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
    ~TTimer() override;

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

    // Once this tick's own work is done, asks planner for seconds ahead that only show what it
    // prepares, and lets them pass on a thread of their own while the event loop sleeps (a
    // one-second timer only). The first event the main thread takes ends them, as does a second
    // not met as planned; the timer then ticks on from the next second, or from this one.
    void PassQuietly(std::function<QuietPlan()> planner);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Schedule();
    void Fire();
    bool Quiet() const { return FQuietPlan != 0; }
    void BeginQuiet(QuietPlan plan);
    void EndQuiet();

    bool FEnabled = true;
    int FInterval = 1000;
    TimerEvent FOnTimer;
    QTimer FTimer;
    std::unique_ptr<QuietSeconds> FQuiet;
    // The quiet plan running, 0 for none, and what to call when it ends.
    uint64_t FQuietPlan = 0;
    std::function<void(int)> FQuietEnded;
};

} // namespace platform
