#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace platform {

// The program-wide application object: its title and the error report that every failure
// nobody caught ends in.
class TApplication {
public:
    using ErrorReporter = std::function<void(const QString& title, const QString& message)>;

    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& title) { FTitle = title; }

    // Shows the error's text in a message box (or hands it to the reporter a test installed).
    void HandleException(const std::exception& error);
    void SetErrorReporter(ErrorReporter reporter) { FReporter = std::move(reporter); }

private:
    QString FTitle;
    ErrorReporter FReporter;
};

TApplication& Application();

} // namespace platform
