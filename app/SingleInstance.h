#pragma once

#include "platform/rtl/Descriptor.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// One running program per settings file. The lock belongs to the file: the first start holds the
// system's lock on a file beside it ("<name>.lock", beside the file that links lead to), which
// goes with the process however it ends; a program killed at any point, even while it was taking
// the lock, leaves nothing that holds up the next start. The first start also listens on a local
// socket and writes its path into the lock file; a later start with the same file reads it there
// and asks that program to show its settings window instead of running twice. Nothing of this
// depends on the environment: whatever runtime folder each start sees, they meet at the lock.
// The socket lies in the user's runtime folder when that is the user's alone, otherwise in a
// folder made for it that nobody can take first; only this user's programs are answered. The
// lock file and the socket go when the program ends. Where the settings file's folder takes no
// new file, the settings file itself holds the lock, and a later start finds the socket in the
// runtime folder.
class SingleInstance {
public:
    enum class Role { First, AskedRunning, NoAnswer, Failed };

    explicit SingleInstance(const QString& settingsPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Becomes the running program for the file or asks the running one to show itself; waits a
    // few seconds at most for one that is still starting.
    Role Claim();

    // Runs in the first program whenever a later start asks.
    std::function<void()> OnShow;

    // This program's socket once it is the first; where it will be in the runtime folder before.
    const QString& SocketPath() const { return FSocketPath; }
    const QString& LockPath() const { return FLockPath; }
    // Why the program cannot run (NoAnswer, Failed), for the user.
    const QString& Problem() const { return FProblem; }

private:
    class Caller;
    enum class Lock { Taken, Held, Failed };

    Lock TakeLock();
    bool Listen();
    bool Publish();
    bool AskRunning() const;
    void Accept();
    void Read(Caller& caller);
    bool Fail(const QString& problem);

    QString FSettingsFile; // the file that links lead to
    QString FLockPath;
    QString FSocketPath;
    QString FProblem;
    // Open while this program holds the lock.
    std::optional<platform::Descriptor> FLock;
    bool FLockInSettings = false;
    int FListener = -1;
    // The socket's own folder where the runtime folder was not the user's alone.
    QString FSocketFolder;
    std::unique_ptr<QSocketNotifier> FListening;
    // Parent of the notifier of every later start still connected; each owns its socket.
    QObject FCallers;
};
