#include "app/Shutdown.h"

#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 2> Signals = {SIGTERM, SIGINT};

// A signal handler may only write to a descriptor; the event loop reads the other end.
std::array<int, 2> signalPipe = {-1, -1};
std::array<struct sigaction, 2> previousActions;

// The interrupted code may be about to read errno. The write end never blocks: when signals
// come faster than the loop reads them, the bytes already waiting say enough.
void WriteSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::send(signalPipe[0], &byte, 1, MSG_DONTWAIT);
    errno = savedErrno;
}

} // namespace

ShutdownSignals::ShutdownSignals(std::function<void()> onSignal) : FOnSignal(std::move(onSignal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe.data()) != 0)
        throw platform::EOutOfResources(
            QCoreApplication::translate("ShutdownSignals", "シグナルを受け取れません"));
    FNotifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &ShutdownSignals::Received);
    struct sigaction action = {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Signals.size(); ++i)
        sigaction(Signals[i], &action, &previousActions[i]);
}

ShutdownSignals::~ShutdownSignals() {
    for (std::size_t i = 0; i < Signals.size(); ++i)
        sigaction(Signals[i], &previousActions[i], nullptr);
    delete FNotifier;
    for (int& end : signalPipe) {
        ::close(end);
        end = -1;
    }
}

void ShutdownSignals::Received() {
    // Every signal that arrived meanwhile asks for the same: one call answers them all.
    char bytes[256];
    while (::recv(signalPipe[1], bytes, sizeof bytes, MSG_DONTWAIT) == sizeof bytes) {
    }
    if (FOnSignal)
        FOnSignal();
}

SessionEnd::SessionEnd(std::function<void()> onCommitData, std::function<void()> onQuit)
    : FOnQuit(std::move(onQuit)) {
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [commit = std::move(onCommitData)](QSessionManager&) {
                if (commit)
                    commit();
            });
    qGuiApp->installEventFilter(this);
}

SessionEnd::~SessionEnd() {
    qGuiApp->removeEventFilter(this);
}

bool SessionEnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qGuiApp && event->type() == QEvent::Quit && FOnQuit)
        FOnQuit();
    return false;
}
