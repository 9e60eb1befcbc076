#include "platform/application/Timer.h"

#include "platform/application/Application.h"
#include "platform/rtl/Exceptions.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>

namespace platform {

namespace {

// The quiet thread's word that its plan ended and the event loop ticks from now on.
class HandBackEvent : public QEvent {
public:
    static QEvent::Type Kind() {
        static const auto kind = QEvent::Type(QEvent::registerEventType());
        return kind;
    }
    explicit HandBackEvent(uint64_t plan) : QEvent(Kind()), Plan(plan) {}
    const uint64_t Plan;
};

} // namespace

TTimer::TTimer(Component* owner) : Component(owner) {
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TTimer::Fire);
    Schedule();
}

TTimer::~TTimer() {
    if (!Quiet())
        return;
    FQuiet->Stop();
    QCoreApplication::instance()->removeEventFilter(this);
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
    if (Quiet())
        EndQuiet();
    FTimer.stop();
    if (!FEnabled || FInterval <= 0 || !FOnTimer)
        return;
    if (!QAbstractEventDispatcher::instance())
        throw EOutOfResources(QCoreApplication::translate("TTimer", "ﾀｲﾏｰを取得できません"));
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

void TTimer::PassQuietly(std::function<QuietPlan()> planner) {
    // Planned after the events this tick left behind, so what it handed on is done first.
    QMetaObject::invokeMethod(
        this, [this, planner = std::move(planner)] { BeginQuiet(planner()); },
        Qt::QueuedConnection);
}

void TTimer::BeginQuiet(QuietPlan plan) {
    if (plan.Shows.empty() || Quiet() || !FEnabled || FInterval != 1000 || !FOnTimer)
        return;
    if (!FQuiet) {
        try {
            FQuiet = std::make_unique<QuietSeconds>([this](uint64_t number) {
                QCoreApplication::postEvent(this, new HandBackEvent(number));
            });
        } catch (const std::exception&) {
            return; // ticks go on on the event loop
        }
        // Ended before the program's objects go, since the thread may be showing through them.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            if (Quiet())
                EndQuiet();
        });
    }
    FTimer.stop();
    FQuietEnded = std::move(plan.Ended);
    FQuietPlan = FQuiet->Start(plan);
    QCoreApplication::instance()->installEventFilter(this);
}

void TTimer::EndQuiet() {
    const QuietSeconds::Outcome outcome = FQuiet->Stop();
    FQuietPlan = 0;
    QCoreApplication::instance()->removeEventFilter(this);
    const std::function<void(int)> ended = std::move(FQuietEnded);
    FQuietEnded = nullptr;
    Schedule();
    // A plan that ended itself did so at a second that is to be ticked now; the tick comes
    // after the event under way, whichever event ended the plan here.
    if (outcome.HandedBack)
        FTimer.start(0);
    try {
        if (ended)
            ended(outcome.Shown);
    } catch (const std::exception& error) {
        Application().HandleException(error);
    }
}

bool TTimer::eventFilter(QObject* watched, QEvent* event) {
    // Whatever the main thread takes may change what the plan shows: the plan ends first.
    if (Quiet() && !(watched == this && event->type() == HandBackEvent::Kind()))
        EndQuiet();
    return QObject::eventFilter(watched, event);
}

bool TTimer::event(QEvent* event) {
    if (event->type() != HandBackEvent::Kind())
        return QObject::event(event);
    if (Quiet() && static_cast<HandBackEvent*>(event)->Plan == FQuietPlan)
        EndQuiet();
    return true;
}

} // namespace platform
