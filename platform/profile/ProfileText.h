#pragma once

#include <QByteArray>
#include <optional>
#include <utility>

namespace platform {

// The bytes of an INI file as lines of sections and keys. Names and values are taken without the
// blanks around them, names without regard to ASCII letter case; the first of a repeated section
// or key counts. Lines starting with ";" or "#" are comments. Changing a value touches only that
// value's bytes: every other line, comment, blank and line end stays as it was.
class ProfileText {
public:
    explicit ProfileText(QByteArray bytes) : FBytes(std::move(bytes)) {}

    const QByteArray& Bytes() const { return FBytes; }
    // The bytes after "=" up to the end of the line (or a NUL) without the blanks around them, or
    // nothing when the key is missing. Whatever it gives can be written back.
    std::optional<QByteArray> Value(const QByteArray& section, const QByteArray& key) const;
    // Replaces the value, or adds the key (and its section) when missing.
    void SetValue(const QByteArray& section, const QByteArray& key, const QByteArray& value);

private:
    struct Lookup {
        bool sectionFound = false;
        qsizetype insertAt = 0;    // after the section's last non-blank line
        qsizetype valueStart = -1; // the value's bytes without the blanks around them
        qsizetype valueEnd = -1;
    };

    Lookup Find(const QByteArray& section, const QByteArray& key) const;
    // Where the line that starts at start ends, and where the next one starts. A line ends at
    // "\n", "\r\n" or a lone "\r" (files from any system), so no value ever holds a line break.
    std::pair<qsizetype, qsizetype> LineAt(qsizetype start) const;
    // The file's own line end (its first one), for the lines it gets.
    QByteArray LineEnd() const;
    // Text to insert at pos so that it starts on a line of its own.
    QByteArray OnOwnLine(qsizetype pos, const QByteArray& lines) const;

    QByteArray FBytes;
};

} // namespace platform
