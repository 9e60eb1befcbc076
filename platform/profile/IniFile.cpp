#include "platform/profile/IniFile.h"

#include "platform/profile/AtomicFile.h"
#include "platform/profile/ProfileText.h"
#include "platform/rtl/Convert.h"

#include <QCoreApplication>
#include <cstring>
#include <optional>
#include <utility>

namespace platform {

namespace {

// Names and values live on one line each; these bytes would break the file's structure.
bool FitsInLine(const QByteArray& text, const char* forbidden) {
    for (char c : text)
        if (c == '\n' || c == '\r' || c == '\0' || std::strchr(forbidden, c))
            return false;
    return true;
}

// Why the write cannot stand in the file, if it cannot: a key must read back as a key (not
// empty, no "=", not looking like a section or a comment), a value must keep to its line.
std::optional<QString> Unwritable(const QByteArray& section, const QByteArray& key,
                                  const QByteArray& value) {
    if (section.isEmpty() || !FitsInLine(section, "]"))
        return QCoreApplication::translate("IniFile", "[%1] はセクションの名前に使えません")
            .arg(QString::fromUtf8(section));
    if (key.isEmpty() || !FitsInLine(key, "=") || std::strchr("[;#", key[0]))
        return QCoreApplication::translate("IniFile", "%1 はキーの名前に使えません")
            .arg(QString::fromUtf8(key));
    if (!FitsInLine(value, ""))
        return QCoreApplication::translate("IniFile", "%1 の値に改行か NUL 文字があります")
            .arg(QString::fromUtf8(key));
    return std::nullopt;
}

QString Reason(const std::error_code& error) {
    return QString::fromLocal8Bit(error.message());
}

} // namespace

void TIniFile::Fail(const QString& cause) const {
    throw EIniFileException(
        QCoreApplication::translate("IniFile", "%1 に書き込めません\n%2").arg(FFileName, cause));
}

std::optional<QString> TIniFile::LoadFile() const {
    std::error_code error;
    std::optional<QByteArray> bytes = ReadRegularFile(FFileName, error);
    FLoaded.emplace(bytes.value_or(QByteArray()));
    if (bytes || error == std::errc::no_such_file_or_directory)
        return std::nullopt;
    return Reason(error);
}

void TIniFile::Load() {
    if (const std::optional<QString> cause = LoadFile())
        throw EIniFileException(QCoreApplication::translate("IniFile", "%1 を読み込めません\n%2")
                                    .arg(FFileName, *cause));
}

const ProfileText& TIniFile::Loaded() const {
    if (!FLoaded)
        LoadFile();
    return *FLoaded;
}

QByteArray TIniFile::ReadString(const QByteArray& section, const QByteArray& key,
                                const QByteArray& defaultValue) const {
    if (FFileName.isEmpty())
        return defaultValue;
    const QByteArray sectionName = section.trimmed();
    const QByteArray keyName = key.trimmed();
    // The writes gathered so far read back as the file will hold them.
    if (!FPending.empty()) {
        ProfileText pending(QByteArray{});
        pending.SetValues(FPending);
        if (std::optional<QByteArray> value = pending.Value(sectionName, keyName))
            return *value;
    }
    return Loaded().Value(sectionName, keyName).value_or(defaultValue);
}

void TIniFile::WriteString(const QByteArray& section, const QByteArray& key,
                           const QByteArray& value) {
    if (const std::optional<QString> cause = Unwritable(section.trimmed(), key.trimmed(), value))
        Fail(*cause);
    FPending.push_back({section.trimmed(), key.trimmed(), value});
    if (!FUpdating)
        Flush();
}

void TIniFile::BeginUpdate() {
    FUpdating = true;
}

void TIniFile::EndUpdate() {
    FUpdating = false;
    Flush();
}

void TIniFile::CancelUpdate() {
    FUpdating = false;
    FPending.clear();
}

void TIniFile::Flush() {
    // Written or failed, the gathered writes are done with.
    const std::vector<ProfileText::Entry> writes = std::exchange(FPending, {});
    if (writes.empty())
        return;
    // The file as it is now: what it holds beyond the writes stays. One that is there but cannot
    // be read is not replaced.
    std::error_code error;
    const std::optional<QByteArray> bytes = ReadRegularFile(FFileName, error);
    if (!bytes && error != std::errc::no_such_file_or_directory)
        Fail(Reason(error));
    ProfileText text(bytes.value_or(QByteArray()));
    text.SetValues(writes);
    if (const std::error_code failed = ReplaceFileContents(FFileName, text.Bytes()))
        Fail(Reason(failed));
    FLoaded = std::move(text);
}

void TIniFile::RemoveLeftoverSaves() const {
    platform::RemoveLeftoverSaves(FFileName);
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
