#include "app/Shutdown.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <vector>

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

// The handler interrupts code that may be about to read errno, and must never block however
// many signals arrive before the event loop reads them.
TEST(ShutdownSignals, KeepErrnoAndNeverBlockTheInterruptedCode) {
    int calls = 0;
    ShutdownSignals shutdown([&calls] { ++calls; });
    for (int i = 0; i < 5000; ++i) {
        errno = EDOM;
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EQ(errno, EDOM) << "after signal " << i;
    }
    QElapsedTimer waited;
    waited.start();
    while (calls == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1) << "the signals waiting together are answered once";
}

// Keeps a Quit from ending the test program once the filters installed after it have seen it.
class SwallowQuit : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Quit; }
};

// The end of the session reaches the program as Qt's quit; the program saves (quietly) before
// Qt closes any window, so that no window's close asks the user anything.
TEST(SessionEnd, TheQuitThatEndsTheProgramCallsOnQuitBeforeQtHandlesIt) {
    SwallowQuit swallow;
    qApp->installEventFilter(&swallow);
    std::vector<std::string> calls;
    {
        SessionEnd session([&calls] { calls.push_back("commit"); },
                           [&calls] { calls.push_back("quit"); });
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        QEvent other(QEvent::User);
        QCoreApplication::sendEvent(qApp, &other);
    }
    QEvent afterwards(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &afterwards);
    qApp->removeEventFilter(&swallow);
    EXPECT_EQ(calls, std::vector<std::string>{"quit"});
}

} // namespace
