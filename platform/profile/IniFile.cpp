#include "platform/profile/IniFile.h"

#include "platform/profile/AtomicFile.h"
#include "platform/profile/ProfileText.h"
#include "platform/rtl/Convert.h"

#include <QFile>
#include <cstring>

namespace platform {

namespace {

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Cuts to at most max bytes; a UTF-8 character that would be split goes as a whole.
QByteArray CutToCharacter(const QByteArray& bytes, qsizetype max) {
    if (bytes.size() <= max)
        return bytes;
    qsizetype cut = max;
    for (qsizetype back = 0; back < 3 && cut > 0 && IsUtf8Continuation(bytes[cut]); ++back)
        --cut;
    if (IsUtf8Continuation(bytes[cut]))
        cut = max; // not a character sequence: cut the bytes where they are
    return bytes.left(cut);
}

// Names and values live on one line each; these bytes would break the file's structure.
bool FitsInLine(const QByteArray& text, const char* forbidden) {
    for (char c : text)
        if (c == '\n' || c == '\r' || c == '\0' || std::strchr(forbidden, c))
            return false;
    return true;
}

// A key must read back as a key: not empty, no "=", not looking like a section or a comment.
bool IsWritable(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
    return !section.isEmpty() && FitsInLine(section, "]") && !key.isEmpty() &&
           FitsInLine(key, "=") && !std::strchr("[;#", key[0]) && FitsInLine(value, "");
}

} // namespace

QByteArray TIniFile::ReadString(const QByteArray& section, const QByteArray& key,
                                const QByteArray& defaultValue) const {
    QFile file(FFileName);
    if (FFileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return defaultValue;
    const std::optional<QByteArray> value =
        ProfileText(file.readAll()).Value(section.trimmed(), key.trimmed());
    return value ? CutToCharacter(*value, MaxValueBytes) : defaultValue;
}

void TIniFile::WriteString(const QByteArray& section, const QByteArray& key,
                           const QByteArray& value) {
    const auto fail = [this] {
        throw EIniFileException(QStringLiteral("%1 に書き込めません").arg(FFileName));
    };
    if (!IsWritable(section.trimmed(), key.trimmed(), value))
        fail();
    QFile current(FFileName);
    if (current.exists() && !current.open(QIODevice::ReadOnly))
        fail();
    ProfileText text(current.isOpen() ? current.readAll() : QByteArray());
    text.SetValue(section.trimmed(), key.trimmed(), value);
    if (!ReplaceFileContents(FFileName, text.Bytes()))
        fail();
}

int32_t TIniFile::ReadInteger(const QByteArray& section, const QByteArray& key,
                              int32_t defaultValue) const {
    QByteArray text = ReadString(section, key, QByteArray());
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'X' || text[1] == 'x'))
        text.replace(0, 2, "$");
    return StrToIntDef(QString::fromLocal8Bit(text), defaultValue);
}

void TIniFile::WriteInteger(const QByteArray& section, const QByteArray& key, int32_t value) {
    WriteString(section, key, IntToStr(value).toLocal8Bit());
}

bool TIniFile::ReadBool(const QByteArray& section, const QByteArray& key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QByteArray& section, const QByteArray& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

} // namespace platform
