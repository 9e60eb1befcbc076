#include "app/SingleInstance.h"

#include "platform/rtl/Descriptor.h"
#include "platform/rtl/Paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

const QByteArray ShowRequest = "show\n";
const QByteArray ShownReply = "shown\n";
constexpr int AnswerWaitMs = 3000;
constexpr int ClaimWaitMs = 10000;
constexpr int RetryMs = 100;

// The same file reached through another spelling or a linked folder names the same program.
QString CanonicalPath(const QString& path) {
    const QString folder = QFileInfo(ExtractFileDir(path)).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return folder + PathDelim + ExtractFileName(path);
}

// Short enough for a socket address wherever the runtime folder is.
QString RuntimeBase(const QString& settingsPath) {
    const QByteArray digest =
        QCryptographicHash::hash(CanonicalPath(settingsPath).toUtf8(), QCryptographicHash::Sha256);
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + PathDelim +
           QStringLiteral("Dorrik-") + QString::fromLatin1(digest.toHex().left(32));
}

// The address of the socket file, or nothing when its path does not fit one.
std::optional<sockaddr_un> Address(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    return address;
}

bool Connect(int socket, const sockaddr_un& address) {
    int result;
    do
        result = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (result < 0 && errno == EINTR);
    return result == 0;
}

// Whether the process at the other end runs as this user.
bool PeerIsThisUser(int socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

bool SendAll(int socket, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::send(socket, bytes.constData() + sent,
                                       static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        // A caller that does not take six bytes at once is not waited for.
        if (written <= 0)
            return false;
        sent += written;
    }
    return true;
}

} // namespace

// A later start's connection until it has asked: what it sent so far, and its socket, closed
// with it.
class SingleInstance::Caller : public QSocketNotifier {
public:
    Caller(int socket, QObject* parent) : QSocketNotifier(socket, QSocketNotifier::Read, parent) {}
    ~Caller() override {
        setEnabled(false);
        ::close(static_cast<int>(socket()));
    }
    Caller(const Caller&) = delete;
    Caller& operator=(const Caller&) = delete;

    // Tells the caller at once that nothing more comes, and goes once the event loop is back.
    void HangUp() {
        setEnabled(false);
        ::shutdown(static_cast<int>(socket()), SHUT_RDWR);
        deleteLater();
    }

    QByteArray Received;
};

SingleInstance::SingleInstance(const QString& settingsPath)
    : FSocketPath(RuntimeBase(settingsPath) + QStringLiteral(".socket")),
      FLockPath(RuntimeBase(settingsPath) + QStringLiteral(".lock")) {}

SingleInstance::~SingleInstance() {
    if (FListener < 0)
        return;
    FListening.reset();
    ::close(FListener);
    // Removed while the lock is still held, so that it never takes a later program's socket.
    ::unlink(QFile::encodeName(FSocketPath).constData());
}

SingleInstance::Role SingleInstance::Claim() {
    const QDeadlineTimer deadline(ClaimWaitMs);
    for (;;) {
        if (Lock())
            return Listen() ? Role::First : Role::NoAnswer;
        if (AskRunning())
            return Role::AskedRunning;
        if (deadline.hasExpired())
            return Role::NoAnswer;
        QThread::msleep(RetryMs);
    }
}

bool SingleInstance::Lock() {
    // The file stays when the program ends: removing it would let two starts lock two files.
    Descriptor file(::open(QFile::encodeName(FLockPath).constData(),
                           O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
    if (file.Get() < 0 || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    FLock.emplace(file.Release());
    return true;
}

bool SingleInstance::Listen() {
    const std::optional<sockaddr_un> address = Address(FSocketPath);
    if (!address)
        return false;
    Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.Get() < 0)
        return false;
    // Whatever socket is there was left by a program that no longer holds the lock.
    ::unlink(address->sun_path);
    if (::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) < 0)
        return false;
    // The user's alone; a caller that came in before this is still checked when it is taken.
    if (::chmod(address->sun_path, S_IRUSR | S_IWUSR) < 0 || ::listen(listener.Get(), 16) < 0) {
        ::unlink(address->sun_path);
        return false;
    }
    FListener = listener.Release();
    FListening = std::make_unique<QSocketNotifier>(FListener, QSocketNotifier::Read);
    QObject::connect(FListening.get(), &QSocketNotifier::activated, FListening.get(),
                     [this] { Accept(); });
    return true;
}

bool SingleInstance::AskRunning() const {
    const std::optional<sockaddr_un> address = Address(FSocketPath);
    if (!address)
        return false;
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0)
        return false;
    // A program too busy to take the call or to read is given up on as one that does not answer.
    const timeval wait{AnswerWaitMs / 1000, 0};
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (!Connect(socket.Get(), *address) || !PeerIsThisUser(socket.Get()) ||
        !SendAll(socket.Get(), ShowRequest))
        return false;
    const QDeadlineTimer deadline(AnswerWaitMs);
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() <= ShownReply.size()) {
        pollfd readable{socket.Get(), POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char buffer[16];
        const ssize_t read = ::recv(socket.Get(), buffer, sizeof buffer, 0);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return false;
        answer.append(buffer, read);
    }
    return answer.left(answer.indexOf('\n') + 1) == ShownReply;
}

void SingleInstance::Accept() {
    for (;;) {
        const int socket = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!PeerIsThisUser(socket)) {
            ::close(socket);
            continue;
        }
        auto* caller = new Caller(socket, &FCallers);
        QObject::connect(caller, &QSocketNotifier::activated, caller,
                         [this, caller] { Read(*caller); });
    }
}

void SingleInstance::Read(Caller& caller) {
    char buffer[64];
    const ssize_t read = ::recv(static_cast<int>(caller.socket()), buffer, sizeof buffer, 0);
    if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (read <= 0) {
        caller.HangUp();
        return;
    }
    caller.Received.append(buffer, read);
    const qsizetype end = caller.Received.indexOf('\n');
    if (end < 0) {
        // Not a start of this program: it would have sent its short request.
        if (caller.Received.size() > ShowRequest.size())
            caller.HangUp();
        return;
    }
    if (caller.Received.left(end + 1) == ShowRequest) {
        if (OnShow)
            OnShow();
        SendAll(static_cast<int>(caller.socket()), ShownReply);
    }
    caller.HangUp();
}
