#pragma once

#include "platform/rtl/Descriptor.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

// The seconds ahead whose tick would only show a picture prepared beforehand: each is shown at
// its second on a thread of its own, so the event loop sleeps through them.
struct QuietPlan {
    // The first second shown, in whole seconds since the epoch on the program's clock; the
    // others follow it one a second.
    int64_t FirstSecond = 0;
    // What each second shows, called on the quiet thread: it may touch only what it holds. An
    // empty one shows nothing new that second.
    std::vector<std::function<void()>> Shows;
    // The steady clock's reading (ElapsedMSecs) after which no second is quiet.
    std::optional<int64_t> ElapsedLimit;
    // Called on the main thread when the plan ends, however it ends, with how many seconds of
    // it were shown.
    std::function<void(int shown)> Ended;
};

// The thread that shows a plan's seconds. At the second after the last one, or at a second not
// met as planned (the clock was set, the steady limit passed, the thread woke late), the plan
// ends and HandBack is called, on the thread, for the event loop to tick from then on.
class QuietSeconds {
public:
    using HandBackFn = std::function<void(uint64_t plan)>;
    explicit QuietSeconds(HandBackFn handBack);
    ~QuietSeconds();
    QuietSeconds(const QuietSeconds&) = delete;
    QuietSeconds& operator=(const QuietSeconds&) = delete;

    // Starts showing the plan's seconds, in place of any plan before; answers its number.
    uint64_t Start(const QuietPlan& plan);
    // How a plan went: the seconds it showed, and whether it had ended itself, its next tick due
    // at once.
    struct Outcome {
        int Shown = 0;
        bool HandedBack = false;
    };
    // Ends the plan, after the show under way if one is.
    Outcome Stop();

private:
    // How far past its time a second may be waited for on the steady clock.
    static constexpr int LateMs = 50;

    void Run();
    // Waits until the program's clock reaches epochMs; false when the plan ends meanwhile.
    bool WaitUntil(std::unique_lock<std::mutex>& lock, int64_t epochMs, uint64_t plan);
    // Sleeps, the lock let go, until Wake or for ms (-1: no limit). A relative sleep, since a
    // clock the program is run under (a test's, libfaketime's) may be far from the kernel's.
    void Sleep(std::unique_lock<std::mutex>& lock, int ms);
    void Wake();
    // Whether second is the one the clocks read now.
    bool Due(int64_t second) const;

    HandBackFn FHandBack;
    std::mutex FLock;
    Descriptor FWakeFd;
    std::vector<std::function<void()>> FShows;
    int64_t FFirstSecond = 0;
    std::optional<int64_t> FElapsedLimit;
    uint64_t FPlan = 0;
    bool FRunning = false;
    bool FHandedBack = false;
    int FShown = 0;
    bool FQuit = false;
    std::thread FThread;
};

} // namespace platform
