#pragma once

#include "platform/profile/ProfileText.h"
#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// The settings file could not be read or written.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// Profile strings of one INI file. The file is read once, at Load or the first read (a load), and
// the reads look at what it held then, with the writes since; nothing is kept open. Each write
// reads the file as it is now and replaces it at once and atomically (a new file beside it,
// flushed to disk, renamed over the old one), so a crash never leaves a half-written file and
// lines changed meanwhile by hand stay. Between BeginUpdate and EndUpdate the writes are gathered
// and reach the file together, in one replace. Texts are bytes in the local 8-bit encoding.
class TIniFile {
public:
    explicit TIniFile(QString fileName) : FFileName(std::move(fileName)) {}

    const QString& FileName() const { return FFileName; }

    // Reads the file anew. Raises EIniFileException "<path> を読み込めません", with the cause on a
    // second line, when the file is there but cannot be read (no permission, a folder, a pipe);
    // the reads then find no key, and a write still refuses to replace the file.
    void Load();

    // The value with the blanks around it taken off, at any length; defaultValue unchanged when
    // the file, the section or the key is missing.
    QByteArray ReadString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& defaultValue) const;
    // Raises EIniFileException "<path> に書き込めません", with the cause on a second line, when
    // the file cannot be written or a name or the value cannot stand in one line of it.
    void WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);

    // "0x"/"0X" in front reads as "$"; text that is no number gives defaultValue.
    int32_t ReadInteger(const QByteArray& section, const QByteArray& key,
                        int32_t defaultValue) const;
    void WriteInteger(const QByteArray& section, const QByteArray& key, int32_t value);
    bool ReadBool(const QByteArray& section, const QByteArray& key, bool defaultValue) const;
    void WriteBool(const QByteArray& section, const QByteArray& key, bool value);

    // From here on writes are kept in memory (reads see them) until EndUpdate puts them all on
    // disk in one replace of the file, or CancelUpdate drops them. Updates do not nest.
    void BeginUpdate();
    // Raises EIniFileException as WriteString does; the writes are then dropped and the file
    // stays as it was.
    void EndUpdate();
    void CancelUpdate();

    // Removes what killed saves of this file left beside it.
    void RemoveLeftoverSaves() const;

private:
    // The text of the last load or save; loads the file the first time, a file that cannot be
    // read counting as empty.
    const ProfileText& Loaded() const;
    // The reason the file cannot be read, or nothing when it was read or is missing.
    std::optional<QString> LoadFile() const;
    void Flush();
    [[noreturn]] void Fail(const QString& cause) const;

    QString FFileName;
    bool FUpdating = false;
    std::vector<ProfileText::Entry> FPending;
    mutable std::optional<ProfileText> FLoaded;
};

} // namespace platform
