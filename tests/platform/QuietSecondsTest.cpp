#include "platform/application/QuietSeconds.h"
#include "platform/application/Timer.h"
#include "platform/rtl/DateTime.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// On the program's clock, which a test may set.
int64_t SecondNow() {
    return CurrentMSecsSinceEpoch() / 1000;
}

int64_t RealSecondNow() {
    return QDateTime::currentMSecsSinceEpoch() / 1000;
}

// A one-second timer whose first tick hands the seconds after it to a plan, and what came of
// it: the seconds the timer ticked at on the main thread, the seconds each show ran at and on
// which thread, and the plan's end.
class QuietTimer : public testing::Test {
protected:
    struct Shown {
        int64_t Second;
        std::thread::id Thread;
    };

    void TearDown() override {
        ResetTimeSource();
        ResetElapsedSource();
    }

    // Ticks for ms; the first tick asks for a plan of shows seconds, adjusted by change.
    void Run(int shows, qint64 ms, const std::function<void(QuietPlan&)>& change = nullptr) {
        TTimer timer(nullptr);
        timer.SetOnTimer([&](TTimer*) {
            Ticks.push_back(RealSecondNow());
            if (Ticks.size() != 1)
                return;
            timer.PassQuietly([&, shows] {
                QuietPlan plan;
                plan.FirstSecond = Ticks.front() + 1;
                for (int i = 0; i < shows; ++i)
                    plan.Shows.push_back([this] {
                        const std::lock_guard lock(ShowsLock);
                        Shows.push_back({SecondNow(), std::this_thread::get_id()});
                    });
                plan.Ended = [this](int shown) {
                    Ended.push_back(shown);
                    TicksBeforeEnd = Ticks.size();
                };
                if (change)
                    change(plan);
                return plan;
            });
        });
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
        loop.exec();
    }

    std::vector<int64_t> Ticks;
    std::mutex ShowsLock;
    std::vector<Shown> Shows;
    std::vector<int> Ended;
    size_t TicksBeforeEnd = 0;
};

TEST_F(QuietTimer, ShowsEachSecondOffTheMainThreadAndTicksAgainAfterTheLast) {
    Run(2, 4500);
    ASSERT_GE(Ticks.size(), 2u);
    ASSERT_EQ(Shows.size(), 2u);
    for (size_t i = 0; i < Shows.size(); ++i) {
        EXPECT_EQ(Shows[i].Second, Ticks[0] + 1 + int64_t(i));
        EXPECT_NE(Shows[i].Thread, std::this_thread::get_id());
    }
    // The event loop slept through the shown seconds and ticked at the next one.
    EXPECT_EQ(Ticks[1], Ticks[0] + 3);
    EXPECT_EQ(Ended, std::vector<int>{2});
    EXPECT_EQ(TicksBeforeEnd, 1u);
}

// A second with nothing new to show passes all the same and counts as shown.
TEST_F(QuietTimer, AnEmptyShowPassesItsSecond) {
    Run(3, 5500, [](QuietPlan& plan) { plan.Shows[1] = nullptr; });
    ASSERT_EQ(Shows.size(), 2u);
    EXPECT_EQ(Shows[0].Second, Ticks[0] + 1);
    EXPECT_EQ(Shows[1].Second, Ticks[0] + 3);
    EXPECT_EQ(Ended, std::vector<int>{3});
}

TEST_F(QuietTimer, AnEventOnTheMainThreadEndsThePlanAndTheTimerTicksOn) {
    // A timer of no interest to the quiet one, going off within the plan's first two seconds.
    QObject target;
    QTimer::singleShot(std::chrono::milliseconds(2500), &target, [] {});
    Run(10, 4800);
    ASSERT_EQ(Ended.size(), 1u);
    EXPECT_GE(Ended[0], 1);
    EXPECT_LE(Ended[0], 2);
    EXPECT_EQ(Shows.size(), size_t(Ended[0]));
    // Ticking again from the second after the event, with no show after the end.
    ASSERT_GE(Ticks.size(), 2u);
    EXPECT_EQ(Ticks[1], Ticks[0] + Ended[0] + 1);
}

struct UnmetCase {
    const char* Name;
    std::function<void(QuietPlan&)> Change;
};

class UnmetSecond : public QuietTimer, public testing::WithParamInterface<UnmetCase> {};

TEST_P(UnmetSecond, EndsThePlanThereAndTicksAtOnce) {
    Run(5, 2600, GetParam().Change);
    EXPECT_TRUE(Shows.empty());
    EXPECT_EQ(Ended, std::vector<int>{0});
    // The tick the plan gave back comes in the second it was due, not a second later.
    ASSERT_GE(Ticks.size(), 2u);
    EXPECT_LE(Ticks[1] - Ticks[0], 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnmetSecond,
    testing::Values(UnmetCase{"ClockSetForward",
                              [](QuietPlan&) {
                                  SetTimeSource(
                                      [] { return QDateTime::currentDateTime().addSecs(3600); });
                              }},
                    UnmetCase{"ClockSetBack",
                              [](QuietPlan&) {
                                  SetTimeSource(
                                      [] { return QDateTime::currentDateTime().addSecs(-3600); });
                              }},
                    UnmetCase{"SteadyLimitPassed",
                              [](QuietPlan& plan) { plan.ElapsedLimit = ElapsedMSecs() + 300; }}),
    [](const testing::TestParamInfo<UnmetCase>& unmet) { return std::string(unmet.param.Name); });

} // namespace
