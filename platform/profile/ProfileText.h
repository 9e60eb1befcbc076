#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// The bytes of an INI file as lines of sections and keys. Names and values are taken without the
// blanks around them, names without regard to ASCII letter case; the first of a repeated section
// or key counts. Lines starting with ";" or "#" are comments. A UTF-8 byte-order mark in front of
// the first line is no part of the file's text, and is not written back. Changing a value touches
// only that value's bytes: every other line, comment, blank and line end stays as it was.
//
// The text is read once for all its keys: the first look into a section indexes that section's
// keys (a few bytes a key, whatever their length), and writes change the text in one pass.
class ProfileText {
public:
    struct Entry {
        QByteArray section;
        QByteArray key;
        QByteArray value;
    };

    explicit ProfileText(QByteArray bytes);

    const QByteArray& Bytes() const { return FBytes; }
    // The bytes after "=" up to the end of the line (or a NUL) without the blanks around them, or
    // nothing when the key is missing. Whatever it gives can be written back.
    std::optional<QByteArray> Value(const QByteArray& section, const QByteArray& key) const;
    // Replaces the value, or adds the key (and its section) when missing.
    void SetValue(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    // The same as setting each entry's value in turn, in one pass over the text.
    void SetValues(const std::vector<Entry>& entries);

private:
    // A key line of a section, found again by the hash of its name.
    struct KeyLine {
        uint64_t hash;
        qsizetype start;
    };
    struct Section {
        qsizetype insertAt = 0;    // after the section's last non-blank line
        std::vector<KeyLine> keys; // by hash, in file order among equal hashes
    };

    // The first section of that name, indexed on the first look; nothing when it is missing.
    const Section* FindSection(const QByteArray& name) const;
    // The value's bytes without the blanks around them, or nothing when the key is missing.
    std::optional<std::pair<qsizetype, qsizetype>> FindValue(const Section& section,
                                                             const QByteArray& key) const;
    // Where the line that starts at start ends, and where the next one starts. A line ends at
    // "\n", "\r\n" or a lone "\r" (files from any system), so no value ever holds a line break.
    std::pair<qsizetype, qsizetype> LineAt(qsizetype start) const;
    // The file's own line end (its first one), for the lines it gets.
    QByteArray LineEnd() const;
    // Lines to insert at pos so that they start on a line of their own.
    QByteArray OnOwnLine(qsizetype pos, const QByteArray& lines) const;

    QByteArray FBytes;
    // By the section name in lower case.
    mutable std::map<QByteArray, std::optional<Section>> FSections;
};

} // namespace platform
