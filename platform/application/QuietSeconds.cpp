/*
 * Calls a plan's shows at successive seconds of the program's clock, on a thread that the first
 * Start creates and later plans reuse. FLock guards the plan, and the thread holds it except while
 * asleep, so a show runs under the lock and Stop waits for it to finish. Start, Stop and the
 * destructor change the state first and then signal the eventfd, which cuts the sleep short so the
 * thread looks again.
 */
#include "platform/application/QuietSeconds.h"

#include "platform/application/Timer.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>

namespace platform {

QuietSeconds::QuietSeconds(HandBackFn handBack)
    : FHandBack(std::move(handBack)), FWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (FWakeFd.Get() < 0)
        throw EOutOfResources(QCoreApplication::translate("TTimer", "ﾀｲﾏｰを取得できません"));
}

QuietSeconds::~QuietSeconds() {
    {
        const std::lock_guard lock(FLock);
        FQuit = true;
    }
    Wake();
    if (FThread.joinable())
        FThread.join();
}

uint64_t QuietSeconds::Start(const QuietPlan& plan) {
    uint64_t number = 0;
    {
        const std::lock_guard lock(FLock);
        FShows = plan.Shows;
        FFirstSecond = plan.FirstSecond;
        FElapsedLimit = plan.ElapsedLimit;
        FShown = 0;
        FRunning = true;
        FHandedBack = false;
        // Numbers start at 1, so a caller can keep 0 for no plan. A new number also makes a wait
        // begun for the earlier plan return false, though FRunning is true again.
        number = ++FPlan;
        if (!FThread.joinable())
            FThread = std::thread(&QuietSeconds::Run, this);
    }
    Wake();
    return number;
}

QuietSeconds::Outcome QuietSeconds::Stop() {
    Outcome outcome;
    {
        const std::lock_guard lock(FLock);
        outcome = {FShown, FHandedBack};
        FRunning = false;
        FHandedBack = false;
        // What the shows hold goes with the plan, here on the thread that made it.
        FShows.clear();
    }
    Wake();
    return outcome;
}

void QuietSeconds::Run() {
    std::unique_lock lock(FLock);
    for (;;) {
        while (!FQuit && !FRunning)
            Sleep(lock, -1);
        if (FQuit)
            return;
        const uint64_t plan = FPlan;
        for (size_t i = 0;; ++i) {
            const int64_t second = FFirstSecond + int64_t(i);
            if (!WaitUntil(lock, second * 1000 + TTimer::AlignSlackMs, plan))
                break;
            // With FirstSecond 100 and three shows, seconds 100 to 102 are shown and 103 hands
            // back.
            if (i == FShows.size() || !Due(second)) {
                FRunning = false;
                FHandedBack = true;
                // Called with the lock held, so the callback must not call Start or Stop itself:
                // that would lock FLock twice on one thread.
                FHandBack(plan);
                break;
            }
            if (FShows[i])
                FShows[i]();
            ++FShown;
        }
    }
}

bool QuietSeconds::WaitUntil(std::unique_lock<std::mutex>& lock, int64_t epochMs, uint64_t plan) {
    // No planned second is more than a second away: one not come by then on the steady clock
    // (the program's clock was set back) is found unmet instead of holding the ticks back.
    using std::chrono::steady_clock;
    const int64_t start = CurrentMSecsSinceEpoch();
    // A target 400 ms ahead gives a limit of 450 ms, one an hour ahead 1050 ms.
    const steady_clock::time_point latest =
        steady_clock::now() +
        std::chrono::milliseconds(std::clamp<int64_t>(epochMs - start, 0, 1000) + LateMs);
    for (;;) {
        if (FQuit || !FRunning || FPlan != plan)
            return false;
        const int64_t now = CurrentMSecsSinceEpoch();
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(latest - steady_clock::now());
        if (now >= epochMs || left.count() <= 0)
            return true;
        Sleep(lock, int(std::min<int64_t>(epochMs - now, left.count())));
    }
}

void QuietSeconds::Sleep(std::unique_lock<std::mutex>& lock, int ms) {
    lock.unlock();
    pollfd wake{FWakeFd.Get(), POLLIN, 0};
    // A Wake between the unlock and this poll is not lost: the count stays above zero until read,
    // so poll returns at once.
    if (poll(&wake, 1, ms) > 0) {
        eventfd_t count = 0;
        eventfd_read(FWakeFd.Get(), &count);
    }
    lock.lock();
}

void QuietSeconds::Wake() {
    eventfd_write(FWakeFd.Get(), 1);
}

bool QuietSeconds::Due(int64_t second) const {
    // The division drops the milliseconds: 100002 is still second 100, 101000 is not.
    return CurrentMSecsSinceEpoch() / 1000 == second &&
           (!FElapsedLimit || ElapsedMSecs() <= *FElapsedLimit);
}

} // namespace platform
