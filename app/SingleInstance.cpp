#include "app/SingleInstance.h"

#include "platform/profile/AtomicFile.h"
#include "platform/rtl/Descriptor.h"
#include "platform/rtl/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The same file reached through another spelling or a linked folder names the same program.
QString CanonicalPath(const QString& path) {
    const QString folder = QFileInfo(ExtractFileDir(path)).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return folder + PathDelim + ExtractFileName(path);
}

// The user's runtime folder when no one else can reach into it; nothing otherwise (not set, or a
// folder another user made or can enter).
std::optional<QString> PrivateRuntimeFolder() {
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!folder.startsWith('/') || ::lstat(folder.constData(), &info) != 0 ||
        !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return std::nullopt;
    return QFile::decodeName(folder);
}

// Named after the file, so that a socket a killed program left is the next one's to take over;
// short enough for a socket address wherever the runtime folder is.
QString SocketName(const QString& settingsPath) {
    const QByteArray digest =
        QCryptographicHash::hash(CanonicalPath(settingsPath).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("Dorrik-") + QString::fromLatin1(digest.toHex().left(32)) +
           QStringLiteral(".socket");
}

// The folder for the socket where the runtime folder is not the user's alone, and the socket's
// name in it.
QByteArray SocketFolderTemplate() {
    return QFile::encodeName(QDir::tempPath()) + "/Dorrik-XXXXXX";
}
const QByteArray SocketInFolder = "/socket";

// What a killed program left in the temporary folder: the socket it named in the lock file, and
// the folder made for it. Only a socket in such a folder of this user's own is taken away.
void RemoveLeftSocket(const QString& lockPath) {
    std::error_code error;
    const std::optional<QByteArray> published = ReadRegularFile(lockPath, error);
    if (!published || !published->endsWith(SocketInFolder + '\n'))
        return;
    const QByteArray socket = published->chopped(1);
    const QByteArray folder = socket.chopped(SocketInFolder.size());
    const QByteArray pattern = SocketFolderTemplate();
    const qsizetype unique = pattern.size() - pattern.indexOf("XXXXXX");
    struct stat folderInfo {};
    struct stat socketInfo {};
    if (folder.size() != pattern.size() || !folder.startsWith(pattern.chopped(unique)) ||
        folder.last(unique).contains('/') || ::lstat(folder.constData(), &folderInfo) != 0 ||
        !S_ISDIR(folderInfo.st_mode) || folderInfo.st_uid != ::geteuid() ||
        (folderInfo.st_mode & 077) != 0 || ::lstat(socket.constData(), &socketInfo) != 0 ||
        !S_ISSOCK(socketInfo.st_mode))
        return;
    ::unlink(socket.constData());
    ::rmdir(folder.constData());
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
    : FSettingsFile(FileBehindLinks(settingsPath)),
      FLockPath(FSettingsFile + QStringLiteral(".lock")) {
    if (const std::optional<QString> runtime = PrivateRuntimeFolder())
        FSocketPath = *runtime + PathDelim + SocketName(FSettingsFile);
}

SingleInstance::~SingleInstance() {
    if (FListener >= 0) {
        FListening.reset();
        ::close(FListener);
        // Removed while the lock is still held, so that it never takes a later program's socket.
        ::unlink(QFile::encodeName(FSocketPath).constData());
        if (!FSocketFolder.isEmpty())
            ::rmdir(QFile::encodeName(FSocketFolder).constData());
    }
    if (FLock && !FLockInSettings) {
        // A file put in its place meanwhile is not this program's to remove.
        const QByteArray path = QFile::encodeName(FLockPath);
        struct stat held {};
        struct stat onDisk {};
        if (::fstat(FLock->Get(), &held) == 0 && ::lstat(path.constData(), &onDisk) == 0 &&
            SameFile(held, onDisk))
            ::unlink(path.constData());
    }
}

SingleInstance::Role SingleInstance::Claim() {
    const QDeadlineTimer deadline(ClaimWaitMs);
    for (;;) {
        switch (TakeLock()) {
        case Lock::Taken:
            RemoveLeftSocket(FLockPath);
            return Listen() && Publish() ? Role::First : Role::Failed;
        case Lock::Failed:
            return Role::Failed;
        case Lock::Held:
            break;
        }
        if (AskRunning())
            return Role::AskedRunning;
        if (deadline.hasExpired()) {
            FProblem =
                QCoreApplication::translate(
                    "SingleInstance", "another start on the same settings neither runs nor lets "
                                      "this one run (%1).")
                    .arg(FLockPath);
            return Role::NoAnswer;
        }
        QThread::msleep(RetryMs);
    }
}

bool SingleInstance::Fail(const QString& problem) {
    FProblem = problem;
    return false;
}

SingleInstance::Lock SingleInstance::TakeLock() {
    QByteArray path = QFile::encodeName(FLockPath);
    int opened = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                        S_IRUSR | S_IWUSR);
    const int lockFileError = errno;
    // A folder that takes no new file has its settings file saved in place, which so stays the
    // same file while the program runs: the settings file holds the lock itself. The socket is then
    // found where a start in the same environment looks, the runtime folder.
    FLockInSettings =
        opened < 0 && (lockFileError == EACCES || lockFileError == EROFS || lockFileError == EPERM);
    if (FLockInSettings) {
        path = QFile::encodeName(FSettingsFile);
        opened = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    }
    Descriptor file(opened);
    struct stat held {};
    if (file.Get() < 0 || ::fstat(file.Get(), &held) != 0 || !S_ISREG(held.st_mode)) {
        const int error = file.Get() >= 0 ? EINVAL : FLockInSettings ? lockFileError : errno;
        Fail(QCoreApplication::translate(
                 "SingleInstance",
                 "cannot start: the lock of the settings, %1, cannot be made (%2).")
                 .arg(FLockPath, Reason(error)));
        return Lock::Failed;
    }
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
        return Lock::Held;
    // A program that ended just now may have removed the file this start opened: a lock on it
    // would be no one's. The next round opens the file on disk.
    struct stat onDisk {};
    if (::lstat(path.constData(), &onDisk) != 0 || !SameFile(held, onDisk))
        return Lock::Held;
    FLock.emplace(file.Release());
    return Lock::Taken;
}

bool SingleInstance::Listen() {
    if (FSocketPath.isEmpty()) {
        QByteArray folder = SocketFolderTemplate();
        if (!::mkdtemp(folder.data()))
            return Fail(QCoreApplication::translate(
                            "SingleInstance", "cannot start: no folder for the socket in %1 (%2).")
                            .arg(QDir::tempPath(), Reason(errno)));
        FSocketFolder = QFile::decodeName(folder);
        FSocketPath = QFile::decodeName(folder + SocketInFolder);
    }
    const auto failed = [this](int error) {
        if (!FSocketFolder.isEmpty())
            ::rmdir(QFile::encodeName(FSocketFolder).constData());
        return Fail(QCoreApplication::translate(
                        "SingleInstance", "cannot start: no socket for later starts at %1 (%2).")
                        .arg(FSocketPath, Reason(error)));
    };
    const std::optional<sockaddr_un> address = Address(FSocketPath);
    if (!address)
        return failed(ENAMETOOLONG);
    Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.Get() < 0)
        return failed(errno);
    // Whatever socket is there was left by a program that no longer holds the lock.
    ::unlink(address->sun_path);
    if (::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) < 0)
        return failed(errno);
    // The user's alone; a caller that came in before this is still checked when it is taken.
    if (::chmod(address->sun_path, S_IRUSR | S_IWUSR) < 0 || ::listen(listener.Get(), 16) < 0) {
        const int error = errno;
        ::unlink(address->sun_path);
        return failed(error);
    }
    FListener = listener.Release();
    FListening = std::make_unique<QSocketNotifier>(FListener, QSocketNotifier::Read);
    QObject::connect(FListening.get(), &QSocketNotifier::activated, FListening.get(),
                     [this] { Accept(); });
    return true;
}

bool SingleInstance::Publish() {
    if (FLockInSettings)
        return true;
    const QByteArray line = QFile::encodeName(FSocketPath) + '\n';
    const int lock = FLock->Get();
    if (::ftruncate(lock, 0) == 0) {
        const ssize_t written = ::pwrite(lock, line.constData(), line.size(), 0);
        if (written == line.size())
            return true;
        if (written >= 0)
            errno = ENOSPC; // the rest did not fit
    }
    return Fail(
        QCoreApplication::translate(
            "SingleInstance", "cannot start: the lock of the settings, %1, cannot be written (%2).")
            .arg(FLockPath, Reason(errno)));
}

bool SingleInstance::AskRunning() const {
    QString socketPath = FSocketPath;
    if (!FLockInSettings) {
        std::error_code error;
        const std::optional<QByteArray> published = ReadRegularFile(FLockPath, error);
        // Empty while the running program is still starting.
        if (!published || !published->endsWith('\n'))
            return false;
        socketPath = QFile::decodeName(published->chopped(1));
    }
    const std::optional<sockaddr_un> address = Address(socketPath);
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
