#pragma once

#include "platform/rtl/Descriptor.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// One running program per settings file. The first start holds a lock and listens on a local
// socket, both in the runtime folder and named from the file's path; a later start with the same
// file asks that one to show its settings window instead of running twice. The lock is the
// system's lock on an open file, which goes with the process however it ends: a program killed at
// any point, even while it was taking the lock, leaves nothing that holds up the next start, and
// the socket it left is taken over. Only this user's programs are answered: the socket is the
// user's alone, and a caller of any other user is hung up on.
class SingleInstance {
public:
    enum class Role { First, AskedRunning, NoAnswer };

    explicit SingleInstance(const QString& settingsPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Becomes the running program for the file or asks the running one to show itself; waits a
    // few seconds at most for one that is still starting.
    Role Claim();

    // Runs in the first program whenever a later start asks.
    std::function<void()> OnShow;

    const QString& SocketPath() const { return FSocketPath; }
    const QString& LockPath() const { return FLockPath; }

private:
    class Caller;

    bool Lock();
    bool Listen();
    bool AskRunning() const;
    void Accept();
    void Read(Caller& caller);

    QString FSocketPath;
    QString FLockPath;
    // Open while this program holds the lock.
    std::optional<platform::Descriptor> FLock;
    int FListener = -1;
    std::unique_ptr<QSocketNotifier> FListening;
    // Parent of the notifier of every later start still connected; each owns its socket.
    QObject FCallers;
};
