#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a call of onSignal on the event loop, where the program can end
// as its own exit command does. The previous handlers come back when this is destroyed.
class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(std::function<void()> onSignal);
    ~ShutdownSignals() override;
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

private:
    void Received();

    std::function<void()> FOnSignal;
    QSocketNotifier* FNotifier = nullptr;
};

// The end of the desktop session. The session manager first asks the program to save
// (onCommitData; the user may still cancel the logout, so the program runs on); only when the
// session really ends does Qt quit, and onQuit runs before any window is closed.
class SessionEnd : public QObject {
    Q_OBJECT
public:
    SessionEnd(std::function<void()> onCommitData, std::function<void()> onQuit);
    ~SessionEnd() override;
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> FOnQuit;
};
