/*
 * Checks that one settings file admits one running program. Claim takes a lock for the file; the
 * winner listens on a socket, and a later claimer asks it through that socket to run OnShow and
 * gets AskedRunning. The fixture gives each test its own runtime and settings folders and plays
 * the later start in a thread, while the test's thread runs the event loop on which the first
 * instance answers. Other tests supply leftovers of killed programs, folders that refuse a lock,
 * wrong requests and a caller with another user id. XDG_RUNTIME_DIR belongs to the whole process,
 * so tests that change it set it back.
 */
#include "app/SingleInstance.h"

#include "ClosedFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Role = SingleInstance::Role;

// What a caller gets: the bytes the first program sent before it hung up.
constexpr int NoConnection = -1;
// Both codes are negative, so neither can be taken for a count of bytes, which may be zero.
constexpr int NoHangUp = -2;

// Sends request to the socket and counts what comes back until the other end hangs up. System
// calls only, so that a forked child may use it too.
int Exchange(const char* socketPath, const char* request) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy stops one byte short of the end, so the path stays
    // null-terminated.
    std::strncpy(address.sun_path, socketPath, sizeof address.sun_path - 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        ::close(socket);
        return NoConnection;
    }
    ::send(socket, request, std::strlen(request), MSG_NOSIGNAL);
    int received = 0;
    for (;;) {
        pollfd readable{socket, POLLIN, 0};
        // The five seconds apply to each wait, not to the whole exchange. Silence for that long
        // counts as no hang-up.
        if (::poll(&readable, 1, 5000) != 1) {
            ::close(socket);
            return NoHangUp;
        }
        char buffer[64];
        const ssize_t read = ::recv(socket, buffer, sizeof buffer, 0);
        // A hang-up with the request unread resets the connection.
        if (read == 0 || (read < 0 && errno == ECONNRESET)) {
            ::close(socket);
            return received;
        }
        if (read < 0) {
            ::close(socket);
            return NoHangUp;
        }
        received += static_cast<int>(read);
    }
}

// A runtime folder of its own and a settings folder; the first program is served here while a
// later start runs in a thread, as another process would.
class SingleInstanceTest : public testing::Test {
protected:
    // The old value is read in the initializer, before the body replaces it, and the destructor
    // puts it back. The folder is limited to its owner because a runtime folder that others can
    // enter is one of the special cases tested below.
    SingleInstanceTest() : FRuntimeBefore(qgetenv("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(FRuntime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FRuntime.path()));
    }
    ~SingleInstanceTest() override { qputenv("XDG_RUNTIME_DIR", FRuntimeBefore); }

    // Makes the folder but not the settings file. Calling it again with the same name is harmless
    // and gives the same path, which is how a test names one file for two starts.
    QString Settings(const QString& folder) const {
        QDir().mkpath(FSettings.filePath(folder));
        return FSettings.filePath(folder) + QStringLiteral("/Dorrik.ini");
    }

    // Claims from another thread and returns the role. The instance ends with the thread's
    // function, so a claim that came out as First is given up again at once. The loop must keep
    // processing events: the first instance lives in the calling thread and could not answer if
    // that thread only waited.
    static Role ClaimElsewhere(const QString& settingsPath) {
        std::future<Role> later = std::async(std::launch::async, [settingsPath] {
            SingleInstance instance(settingsPath);
            return instance.Claim();
        });
        const QDeadlineTimer deadline(30000);
        while (later.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            EXPECT_FALSE(deadline.hasExpired());
            QCoreApplication::processEvents();
        }
        return later.get();
    }

    QTemporaryDir FRuntime;
    QTemporaryDir FSettings;

private:
    QByteArray FRuntimeBefore;
};

TEST_F(SingleInstanceTest, ALaterStartOnTheSameFileAsksTheFirstToShowItself) {
    SingleInstance first(Settings(QStringLiteral("a")));
    int shown = 0;
    first.OnShow = [&shown] { ++shown; };
    ASSERT_EQ(first.Claim(), Role::First);
    EXPECT_TRUE(first.SocketPath().startsWith(FRuntime.path() + u'/'));

    EXPECT_EQ(ClaimElsewhere(Settings(QStringLiteral("a"))), Role::AskedRunning);
    EXPECT_EQ(shown, 1);
    // The same file through a linked folder.
    ASSERT_TRUE(QFile::link(FSettings.filePath(QStringLiteral("a")),
                            FSettings.filePath(QStringLiteral("link"))));
    // This path differs from the first one both by the link and by the "./", so comparing the text
    // of the paths would not find them equal.
    EXPECT_EQ(ClaimElsewhere(FSettings.path() + QStringLiteral("/link/./Dorrik.ini")),
              Role::AskedRunning);
    EXPECT_EQ(shown, 2);
}

TEST_F(SingleInstanceTest, TheLockIsBesideTheFileThatLinksLeadTo) {
    const QString real = Settings(QStringLiteral("real"));
    const QString link = FSettings.filePath(QStringLiteral("link.ini"));
    // The link leads to a file that does not exist yet, since Settings makes only the folder. The
    // lock must still go beside the target and not beside the link.
    ASSERT_TRUE(QFile::link(real, link));
    SingleInstance first(link);
    ASSERT_EQ(first.Claim(), Role::First);
    EXPECT_EQ(first.LockPath(), real + QStringLiteral(".lock"));
    EXPECT_TRUE(QFileInfo(first.LockPath()).isFile());
    EXPECT_EQ(ClaimElsewhere(real), Role::AskedRunning);
}

// The later start sees no runtime folder, or one that is not the user's alone, or the other way
// round: whatever each sees, the two meet at the lock of their file.
TEST_F(SingleInstanceTest, StartsInAnyEnvironmentMeetAtTheLockOfTheirFile) {
    QTemporaryDir other;
    const QByteArray open = QFile::encodeName(other.filePath(QStringLiteral("open")));
    const QByteArray theirs = QFile::encodeName(other.filePath(QStringLiteral("theirs")));
    ASSERT_EQ(::mkdir(open.constData(), 0700), 0);
    // The mode given to mkdir is cut by the umask, 0777 becoming 0755 under 022, so the open
    // folder gets its mode from chmod.
    ASSERT_EQ(::chmod(open.constData(), 0777), 0);
    ASSERT_EQ(::mkdir(theirs.constData(), 0700), 0);
    constexpr uid_t Nobody = 65534;
    // Giving a folder to another user takes root. Without it the last case is left out, while the
    // other three still run.
    const bool canGive = ::geteuid() == 0 && ::chown(theirs.constData(), Nobody, Nobody) == 0;
    const QByteArray mine = QFile::encodeName(FRuntime.path());
    const struct {
        const char* what;
        std::optional<QByteArray> first;
        std::optional<QByteArray> later;
    } cases[] = {
        {"none for the later start", mine, std::nullopt},
        {"none for the first", std::nullopt, mine},
        {"one others can enter for the first", open, mine},
        {"another user's for the later start", mine, theirs},
    };
    for (const auto& runtime : cases) {
        // An empty optional is not equal to any folder, so the case without a folder for the later
        // start is not skipped here.
        if (runtime.later == theirs && !canGive)
            continue;
        const auto use = [](const std::optional<QByteArray>& folder) {
            if (folder)
                qputenv("XDG_RUNTIME_DIR", *folder);
            else
                qunsetenv("XDG_RUNTIME_DIR");
        };
        use(runtime.first);
        SingleInstance first(Settings(QStringLiteral("a")));
        int shown = 0;
        first.OnShow = [&shown] { ++shown; };
        ASSERT_EQ(first.Claim(), Role::First) << runtime.what;
        // The variable is shared by both starts, so it may change only after the first claim has
        // returned and before the later one begins.
        use(runtime.later);
        EXPECT_EQ(ClaimElsewhere(Settings(QStringLiteral("a"))), Role::AskedRunning)
            << runtime.what;
        EXPECT_EQ(shown, 1) << runtime.what;
    }
    qputenv("XDG_RUNTIME_DIR", mine);
}

// The lock file, the socket and a socket folder of the program's own go with the program.
TEST_F(SingleInstanceTest, NothingIsLeftOnceTheProgramEnds) {
    // The second round runs without a runtime folder. The socket then lies in a folder made for it
    // elsewhere, and that folder has to go as well.
    for (const bool runtime : {true, false}) {
        if (!runtime)
            qunsetenv("XDG_RUNTIME_DIR");
        // Copies of the paths outlive the instance, so they can be checked after its destructor
        // has run.
        QString lock;
        QString socket;
        {
            SingleInstance first(Settings(QStringLiteral("a")));
            ASSERT_EQ(first.Claim(), Role::First);
            lock = first.LockPath();
            socket = first.SocketPath();
            EXPECT_TRUE(QFileInfo::exists(lock));
            EXPECT_TRUE(QFileInfo::exists(socket));
            EXPECT_EQ(socket.startsWith(FRuntime.path() + u'/'), runtime) << socket.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(lock)) << runtime;
        EXPECT_FALSE(QFileInfo::exists(socket)) << runtime;
        if (!runtime) {
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(socket).path())) << socket.toStdString();
        }
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FRuntime.path()));
    // Hidden entries are listed too, so that a leftover whose name starts with a dot would be
    // noticed.
    EXPECT_EQ(QDir(FSettings.filePath(QStringLiteral("a")))
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList());
}

// Without a runtime folder, the socket of a killed program stays in a folder of its own in the
// temporary folder until the next start on the same file takes it away.
TEST_F(SingleInstanceTest, TheNextStartTakesAwayTheSocketFolderAKilledProgramLeft) {
    qunsetenv("XDG_RUNTIME_DIR");
    const QString settings = Settings(QStringLiteral("a"));
    // mkdtemp writes the chosen name over the six X characters, so from then on this array holds
    // the real folder.
    QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/Dorrik-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const QByteArray socketPath = folder + "/socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
    // bind creates the socket's file, and closing the descriptor does not remove it. What remains
    // is a path on which nobody listens, as after a kill.
    const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(left);
    QFile lock(settings + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // The lock file names the socket on a line of its own. That is how the next start finds a
    // folder whose name was random.
    lock.write(socketPath + '\n');
    lock.close();

    SingleInstance next(settings);
    EXPECT_EQ(next.Claim(), Role::First);
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(folder)));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FRuntime.path()));
}

// Where the settings are saved in place, in a folder that takes no new file, the settings file
// itself holds the lock: a later start still asks the first, and the file stays as it was.
TEST_F(SingleInstanceTest, InAFolderThatTakesNoNewFileTheSettingsFileHoldsTheLock) {
    const QString settings = Settings(QStringLiteral("closed"));
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Config]\nLeft=5\n");
    file.close();
    // The settings file has to be written before this, while the folder still takes new files.
    const FolderClosedToNewFiles closed(FSettings.filePath(QStringLiteral("closed")));
    if (closed.Refuses() == 0)
        GTEST_SKIP() << "this system lets the test write into any folder";
    {
        SingleInstance first(settings);
        int shown = 0;
        first.OnShow = [&shown] { ++shown; };
        ASSERT_EQ(first.Claim(), Role::First);
        EXPECT_EQ(ClaimElsewhere(settings), Role::AskedRunning);
        EXPECT_EQ(shown, 1);
    }
    // Reading the file back shows that holding the lock wrote nothing into it. The claim after
    // that shows that the lock went with the first instance.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "[Config]\nLeft=5\n");
    EXPECT_EQ(ClaimElsewhere(settings), Role::First);
}

TEST_F(SingleInstanceTest, ASettingsFolderThatTakesNoLockStopsTheStartWithTheReason) {
    // The path is built without Settings, so its folder is never made. Claim has to report the
    // system's reason and not create the folder itself.
    const QString settings = FSettings.filePath(QStringLiteral("missing/Dorrik.ini"));
    SingleInstance first(settings);
    EXPECT_EQ(first.Claim(), Role::Failed);
    EXPECT_EQ(first.Problem(), QStringLiteral("cannot start: the lock of the settings, %1.lock, "
                                              "cannot be made (No such file or directory).")
                                   .arg(settings));
}

TEST_F(SingleInstanceTest, AnotherFileRunsBeside) {
    SingleInstance first(Settings(QStringLiteral("a")));
    ASSERT_EQ(first.Claim(), Role::First);
    // Both files are called Dorrik.ini and differ only in their folder, so the name alone must not
    // decide. The two instances also share one runtime folder, where their sockets must not
    // collide.
    EXPECT_EQ(ClaimElsewhere(Settings(QStringLiteral("b"))), Role::First);
}

TEST_F(SingleInstanceTest, TheNextStartAfterTheFirstEndedRuns) {
    {
        SingleInstance first(Settings(QStringLiteral("a")));
        ASSERT_EQ(first.Claim(), Role::First);
    }
    EXPECT_EQ(ClaimElsewhere(Settings(QStringLiteral("a"))), Role::First);
}

TEST_F(SingleInstanceTest, ASocketLeftWithoutItsLockDoesNotBlock) {
    const QString path = Settings(QStringLiteral("a"));
    // This temporary instance never claims; it only tells which path the settings file leads to.
    // An ordinary file is then put there, and the claim must succeed although the path is taken.
    const QString socketPath = SingleInstance(path).SocketPath();
    QFile leftover(socketPath);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    SingleInstance first(path);
    EXPECT_EQ(first.Claim(), Role::First);
}

// What a killed program leaves in the lock's place, even one killed while taking the lock.
TEST_F(SingleInstanceTest, ALockFileLeftWithoutItsProcessDoesNotBlock) {
    const struct {
        const char* left;
        QByteArray contents;
    } cases[] = {
        {"an empty file", QByteArray()},
        {"a process that is gone", QByteArrayLiteral("2147483646\n")},
    };
    for (const auto& leftover : cases) {
        // The name of the case serves as the folder, so each leftover gets a lock path of its own.
        const QString path = Settings(QString::fromLatin1(leftover.left));
        QFile file(SingleInstance(path).LockPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << leftover.left;
        file.write(leftover.contents);
        file.close();
        // Two seconds tell a claim that goes straight through from one that waits for an answer
        // from a process that is gone.
        const QDeadlineTimer quick(2000);
        SingleInstance first(path);
        EXPECT_EQ(first.Claim(), Role::First) << leftover.left;
        EXPECT_FALSE(quick.hasExpired()) << leftover.left;
    }
}

TEST_F(SingleInstanceTest, AnythingButTheRequestShowsNothing) {
    SingleInstance first(Settings(QStringLiteral("a")));
    int shown = 0;
    first.OnShow = [&shown] { ++shown; };
    ASSERT_EQ(first.Claim(), Role::First);
    // The second text has no line end, so the first instance must not wait for one. Exchange has
    // to return 0; -1 would mean no connection and -2 no hang-up within its wait.
    for (const char* request : {"hide\n", "a long line, no request"}) {
        const QByteArray path = QFile::encodeName(first.SocketPath());
        // Exchange blocks, so it runs in a thread while this one serves the first instance. The
        // path and the request are captured by value.
        std::future<int> answer = std::async(
            std::launch::async, [path, request] { return Exchange(path.constData(), request); });
        const QDeadlineTimer deadline(30000);
        while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
               !deadline.hasExpired())
            QCoreApplication::processEvents();
        // The first program hangs up without an answer.
        EXPECT_EQ(answer.get(), 0) << request;
    }
    EXPECT_EQ(shown, 0);
}

TEST_F(SingleInstanceTest, TheSocketIsTheUsersAlone) {
    SingleInstance first(Settings(QStringLiteral("a")));
    ASSERT_EQ(first.Claim(), Role::First);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(first.SocketPath()).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    // The mask drops the file type and keeps the permission bits; reading and writing for the
    // owner make 0600.
    EXPECT_EQ(status.st_mode & 07777, S_IRUSR | S_IWUSR);
    // The lock file that names the socket too.
    ASSERT_EQ(::stat(QFile::encodeName(first.LockPath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, S_IRUSR | S_IWUSR);
}

// Even where another user could reach the socket, the first program hangs up on that caller.
TEST_F(SingleInstanceTest, AnotherUsersCallerIsHungUpOnUnanswered) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can call as another user";
    SingleInstance first(Settings(QStringLiteral("a")));
    int shown = 0;
    first.OnShow = [&shown] { ++shown; };
    ASSERT_EQ(first.Claim(), Role::First);
    const QByteArray path = QFile::encodeName(first.SocketPath());
    // The folder and the socket are opened to everyone, so that file permissions no longer keep
    // the caller out. Only a check of who is calling can then refuse the request.
    ASSERT_EQ(::chmod(QFile::encodeName(FRuntime.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(path.constData(), 0666), 0);
    constexpr uid_t Nobody = 65534;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so its copy of the first instance is not destroyed and
    // cannot remove the parent's lock and socket. An exit status cannot be negative, hence the 10
    // added to the result: 10 means hung up on unanswered, 9 no connection, 8 no hang-up. A failed
    // change of user gives 100.
    if (child == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to do it.
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(100);
        ::_exit(Exchange(path.constData(), "show\n") + 10);
    }
    int status = 0;
    const QDeadlineTimer deadline(30000);
    // waitpid returns 0 while the child still runs, which leaves this thread free to serve the
    // socket in between.
    while (::waitpid(child, &status, WNOHANG) == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 10) << "10 + what the caller was sent";
    EXPECT_EQ(shown, 0);
    // This user's caller is still answered.
    ASSERT_EQ(::chmod(QFile::encodeName(FRuntime.path()).constData(), 0700), 0);
    // The socket itself still has mode 0666 here, which must not keep the user's own later start
    // from being answered.
    EXPECT_EQ(ClaimElsewhere(Settings(QStringLiteral("a"))), Role::AskedRunning);
    EXPECT_EQ(shown, 1);
}

} // namespace
