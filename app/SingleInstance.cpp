#include "app/SingleInstance.h"

#include "platform/rtl/Paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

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

} // namespace

SingleInstance::SingleInstance(const QString& settingsPath)
    : FSocketPath(RuntimeBase(settingsPath) + QStringLiteral(".socket")),
      FLock(RuntimeBase(settingsPath) + QStringLiteral(".lock")) {
    // Only a lock whose process is gone is stale, however long the program has run.
    FLock.setStaleLockTime(0);
    QObject::connect(&FServer, &QLocalServer::newConnection, &FServer, [this] { Answer(); });
}

SingleInstance::Role SingleInstance::Claim() {
    const QDeadlineTimer deadline(ClaimWaitMs);
    for (;;) {
        if (FLock.tryLock(0)) {
            // Whatever socket is there was left by a program that no longer holds the lock.
            QLocalServer::removeServer(FSocketPath);
            FServer.setSocketOptions(QLocalServer::UserAccessOption);
            return FServer.listen(FSocketPath) ? Role::First : Role::NoAnswer;
        }
        if (AskRunning())
            return Role::AskedRunning;
        if (deadline.hasExpired())
            return Role::NoAnswer;
        QThread::msleep(RetryMs);
    }
}

bool SingleInstance::AskRunning() const {
    QLocalSocket socket;
    socket.connectToServer(FSocketPath);
    if (!socket.waitForConnected(AnswerWaitMs))
        return false;
    socket.write(ShowRequest);
    if (!socket.waitForBytesWritten(AnswerWaitMs))
        return false;
    const QDeadlineTimer deadline(AnswerWaitMs);
    while (!socket.canReadLine() && !deadline.hasExpired() &&
           socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
    }
    return socket.canReadLine() && socket.readLine() == ShownReply;
}

void SingleInstance::Answer() {
    while (QLocalSocket* socket = FServer.nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                // Not a start of this program: it would have sent its short request.
                if (socket->bytesAvailable() > ShowRequest.size())
                    socket->abort();
                return;
            }
            if (socket->readLine(ShowRequest.size() + 1) == ShowRequest) {
                if (OnShow)
                    OnShow();
                socket->write(ShownReply);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}
