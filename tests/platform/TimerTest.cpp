#include "platform/application/Timer.h"
#include "platform/application/Application.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <thread>

using namespace platform;

namespace {

struct DelayCase {
    qint64 msInSecond;
    int delay;
};

class AlignedDelay : public testing::TestWithParam<DelayCase> {};

TEST_P(AlignedDelay, AimsJustPastTheNextSecond) {
    const qint64 base = 1'765'000'000'000;
    EXPECT_EQ(TTimer::DelayToNextSecond(base + GetParam().msInSecond), GetParam().delay);
}

INSTANTIATE_TEST_SUITE_P(Values, AlignedDelay,
                         testing::Values(DelayCase{0, 2}, DelayCase{1, 1}, DelayCase{2, 1000},
                                         DelayCase{3, 999}, DelayCase{500, 502},
                                         DelayCase{999, 3}));

// Waits in the event loop as the program does: a loop of processEvents calls would spin a core
// beside the timer it watches.
void RunEventsFor(qint64 ms) {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

// Keeps a core busy with what no other work wants: an idle machine's other core is taken, but a
// build running beside the test keeps its share.
void SpinWhileIdle(const std::atomic<bool>& stop) {
    const sched_param lowest{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest);
    volatile unsigned long spin = 0;
    while (!stop)
        spin = spin + 1;
}

// Seconds of ticks to watch; the soak run sets a long time and loads the other core.
int WatchSeconds() {
    const QByteArray value = qgetenv("DORRIK_TIMER_WATCH_SECONDS");
    return value.isEmpty() ? 4 : value.toInt();
}

TEST(TimerOnTheEventLoop, FiresJustAfterEverySecondAndSkipsNone) {
    std::atomic<bool> stop = false;
    std::thread load;
    if (qEnvironmentVariableIsSet("DORRIK_TIMER_LOAD"))
        load = std::thread(SpinWhileIdle, std::cref(stop));
    std::vector<qint64> ticks;
    TTimer timer(nullptr);
    timer.SetOnTimer([&](TTimer*) { ticks.push_back(QDateTime::currentMSecsSinceEpoch()); });
    RunEventsFor(WatchSeconds() * 1000 + 500);
    timer.SetEnabled(false);
    stop = true;
    if (load.joinable())
        load.join();

    // Every second sampled once, none twice, in order: what the hands and the checks rely on.
    ASSERT_GE(ticks.size(), static_cast<size_t>(WatchSeconds()));
    for (size_t i = 1; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i] / 1000 - ticks[i - 1] / 1000, 1) << "tick " << i;
    // Never before the second, and close after it: within half a second the hand still shows its
    // second, which a process without real-time priority can count on even on a loaded machine.
    std::vector<qint64> lateness;
    for (const qint64 tick : ticks)
        lateness.push_back(tick % 1000);
    for (size_t i = 0; i < lateness.size(); ++i) {
        EXPECT_GE(lateness[i], TTimer::AlignSlackMs) << "tick " << i;
        EXPECT_LE(lateness[i], TTimer::AlignSlackMs + 500) << "tick " << i;
    }
    std::sort(lateness.begin(), lateness.end());
    const auto percentile = [&](size_t p) { return lateness[(lateness.size() - 1) * p / 100]; };
    std::printf("ticks %zu, ms after the second: median %lld, 90%% %lld, 99%% %lld, max %lld\n",
                lateness.size(), static_cast<long long>(percentile(50)),
                static_cast<long long>(percentile(90)), static_cast<long long>(percentile(99)),
                static_cast<long long>(lateness.back()));
}

TEST(TimerOnTheEventLoop, StoppedOrHandlerlessTimerDoesNotFire) {
    int fired = 0;
    TTimer timer(nullptr);
    timer.SetOnTimer([&](TTimer*) { ++fired; });
    timer.SetEnabled(false);
    TTimer silent(nullptr);
    RunEventsFor(1200);
    EXPECT_EQ(fired, 0);
}

TEST(TimerOnTheEventLoop, OtherIntervalsRunFreely) {
    int fired = 0;
    TTimer timer(nullptr);
    timer.SetInterval(100);
    timer.SetOnTimer([&](TTimer*) { ++fired; });
    RunEventsFor(550);
    EXPECT_GE(fired, 4);
    EXPECT_LE(fired, 6);
}

TEST(TimerOnTheEventLoop, HandlerErrorsAreReportedAndTicksGoOn) {
    QStringList reports;
    Application().SetTitle(QStringLiteral("Dorrik"));
    Application().SetErrorReporter(
        [&](const QString& title, const QString& text) { reports << title + ": " + text; });
    TTimer timer(nullptr);
    timer.SetInterval(100);
    timer.SetOnTimer([](TTimer*) { throw EConvertError(QStringLiteral("失敗")); });
    RunEventsFor(350);
    Application().SetErrorReporter(nullptr);
    ASSERT_GE(reports.size(), 2);
    EXPECT_EQ(reports[0], QStringLiteral("Dorrik: 失敗"));
}

TEST(TimerWithoutEventLoop, RaisesOutOfResources) {
    QString message;
    std::thread worker([&] {
        TTimer timer(nullptr);
        try {
            timer.SetOnTimer([](TTimer*) {});
        } catch (const EOutOfResources& error) {
            message = error.Message();
        }
    });
    worker.join();
    EXPECT_EQ(message, QStringLiteral("ﾀｲﾏｰを取得できません"));
}

} // namespace
