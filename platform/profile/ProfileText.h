#pragma once

#include <QByteArray>
#include <optional>

namespace platform {

// The bytes of an INI file as lines of sections and keys. Names match without regard to ASCII
// letter case and to blanks around them; the first of a repeated section or key counts. Lines
// starting with ";" or "#" are comments. Changing a value touches only that value's bytes: every
// other line, comment and line end stays as it was.
class ProfileText {
public:
    explicit ProfileText(QByteArray bytes) : FBytes(std::move(bytes)) {}

    const QByteArray& Bytes() const { return FBytes; }
    // The bytes after "=" up to the end of the line, or nothing when the key is missing.
    std::optional<QByteArray> Value(const QByteArray& section, const QByteArray& key) const;
    // Replaces the value, or adds the key (and its section) when missing.
    void SetValue(const QByteArray& section, const QByteArray& key, const QByteArray& value);

private:
    struct Lookup {
        bool sectionFound = false;
        qsizetype insertAt = 0; // after the section's last non-blank line
        qsizetype valueStart = -1;
        qsizetype valueEnd = -1;
    };

    Lookup Find(const QByteArray& section, const QByteArray& key) const;
    QByteArray LineEnd() const;
    // Text to insert at pos so that it starts on a line of its own.
    QByteArray OnOwnLine(qsizetype pos, const QByteArray& lines) const;

    QByteArray FBytes;
};

} // namespace platform
