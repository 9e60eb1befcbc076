#include "app/Shutdown.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace {

class ShutdownSignalTest : public testing::TestWithParam<int> {};

TEST_P(ShutdownSignalTest, ArrivesOnTheEventLoop) {
    int calls = 0;
    ShutdownSignals shutdown([&calls] { ++calls; });
    ASSERT_EQ(std::raise(GetParam()), 0);
    EXPECT_EQ(calls, 0) << "nothing runs inside the signal handler";
    QElapsedTimer waited;
    waited.start();
    while (calls == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, ShutdownSignalTest, testing::Values(SIGTERM, SIGINT));

} // namespace
