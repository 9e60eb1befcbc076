#pragma once

#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {

// A write to the settings file failed.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// Profile strings of one INI file. Nothing is kept open or cached: each read looks at the file
// as it is, each write replaces the file at once and atomically (a new file beside it, flushed
// to disk, renamed over the old one), so a crash never leaves a half-written file. Texts are
// bytes in the local 8-bit encoding.
class TIniFile {
public:
    // At most this many bytes of a value are read back.
    static constexpr qsizetype MaxValueBytes = 1023;

    explicit TIniFile(QString fileName) : FFileName(std::move(fileName)) {}

    const QString& FileName() const { return FFileName; }

    // The value, cut to MaxValueBytes without splitting a character; defaultValue unchanged
    // when the file, the section or the key is missing.
    QByteArray ReadString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& defaultValue) const;
    // Raises EIniFileException "<path> に書き込めません" when the file cannot be written or a
    // name or the value cannot stand in one line of it.
    void WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);

    // "0x"/"0X" in front reads as "$"; text that is no number gives defaultValue.
    int32_t ReadInteger(const QByteArray& section, const QByteArray& key,
                        int32_t defaultValue) const;
    void WriteInteger(const QByteArray& section, const QByteArray& key, int32_t value);
    bool ReadBool(const QByteArray& section, const QByteArray& key, bool defaultValue) const;
    void WriteBool(const QByteArray& section, const QByteArray& key, bool value);

private:
    QString FFileName;
};

} // namespace platform
