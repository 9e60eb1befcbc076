#include "app/Shutdown.h"

#include "platform/rtl/Exceptions.h"

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 2> Signals = {SIGTERM, SIGINT};

// A signal handler may only write to a descriptor; the event loop reads the other end.
std::array<int, 2> signalPipe = {-1, -1};
std::array<struct sigaction, 2> previousActions;

void WriteSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

ShutdownSignals::ShutdownSignals(std::function<void()> onSignal) : FOnSignal(std::move(onSignal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe.data()) != 0)
        throw platform::EOutOfResources(QStringLiteral("シグナルを受け取れません"));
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
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
    if (FOnSignal)
        FOnSignal();
}
