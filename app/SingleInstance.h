#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <functional>

// One running program per settings file. The first start holds a lock and listens on a local
// socket, both in the runtime folder and named from the file's path; a later start with the same
// file asks that one to show its settings window instead of running twice. A lock left by a
// killed program is stale (its process is gone) and so is taken over with its socket.
class SingleInstance {
public:
    enum class Role { First, AskedRunning, NoAnswer };

    explicit SingleInstance(const QString& settingsPath);

    // Becomes the running program for the file or asks the running one to show itself; waits a
    // few seconds at most for one that is still starting.
    Role Claim();

    // Runs in the first program whenever a later start asks.
    std::function<void()> OnShow;

    const QString& SocketPath() const { return FSocketPath; }

private:
    bool AskRunning() const;
    void Answer();

    QString FSocketPath;
    QLockFile FLock;
    QLocalServer FServer;
};
