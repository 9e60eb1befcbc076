#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace {

using Role = SingleInstance::Role;

// A runtime folder of its own and a settings folder; the first program is served here while a
// later start runs in a thread, as another process would.
class SingleInstanceTest : public testing::Test {
protected:
    SingleInstanceTest() : FRuntimeBefore(qgetenv("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(FRuntime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FRuntime.path()));
    }
    ~SingleInstanceTest() override { qputenv("XDG_RUNTIME_DIR", FRuntimeBefore); }

    QString Settings(const QString& folder) const {
        QDir().mkpath(FSettings.filePath(folder));
        return FSettings.filePath(folder) + QStringLiteral("/Dorrik.ini");
    }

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
    EXPECT_EQ(ClaimElsewhere(FSettings.path() + QStringLiteral("/link/./Dorrik.ini")),
              Role::AskedRunning);
    EXPECT_EQ(shown, 2);
}

TEST_F(SingleInstanceTest, AnotherFileRunsBeside) {
    SingleInstance first(Settings(QStringLiteral("a")));
    ASSERT_EQ(first.Claim(), Role::First);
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
    const QString socketPath = SingleInstance(path).SocketPath();
    QFile leftover(socketPath);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    SingleInstance first(path);
    EXPECT_EQ(first.Claim(), Role::First);
}

TEST_F(SingleInstanceTest, AnythingButTheRequestShowsNothing) {
    SingleInstance first(Settings(QStringLiteral("a")));
    int shown = 0;
    first.OnShow = [&shown] { ++shown; };
    ASSERT_EQ(first.Claim(), Role::First);
    for (const QByteArray& request :
         {QByteArray("hide\n"), QByteArray("a long line, no request")}) {
        std::future<bool> closed = std::async(std::launch::async, [&first, request] {
            QLocalSocket socket;
            socket.connectToServer(first.SocketPath());
            if (!socket.waitForConnected(5000))
                return false;
            socket.write(request);
            socket.waitForBytesWritten(5000);
            // The first program hangs up without an answer.
            while (socket.state() == QLocalSocket::ConnectedState &&
                   socket.waitForReadyRead(5000)) {
            }
            return socket.readAll().isEmpty() && socket.state() == QLocalSocket::UnconnectedState;
        });
        const QDeadlineTimer deadline(30000);
        while (closed.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
               !deadline.hasExpired())
            QCoreApplication::processEvents();
        EXPECT_TRUE(closed.get()) << request.toStdString();
    }
    EXPECT_EQ(shown, 0);
}

} // namespace
