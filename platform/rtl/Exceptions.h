#pragma once

#include <QString>
#include <exception>

namespace platform {

// Every failure the program reports is one of these; the message is the text shown to the user.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A value that cannot be turned into the asked type.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The system cannot supply a resource (a timer, a window).
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// An operation that is not possible in the object's present state.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

} // namespace platform
