/*
 * Stores typed settings in an INI file whose names and values are bytes, while callers deal in
 * text. The file name and default folder together give a path, and each change of either makes a
 * new file object for it. Strings pass through a fence on the way in and lose it on the way out;
 * numbers, colours and dates skip the fence and are written as plain text. Several writes can be
 * grouped into one save.
 */
#include "settings/IniGT.h"

#include "platform/profile/AtomicFile.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Paths.h"
#include "settings/FileText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

constexpr char DoubleQuote = '\x22';
constexpr char OpeningBracket = '\xA2';
constexpr char ClosingBracket = '\xA3';

const char* const DesignWarning =
    QT_TRANSLATE_NOOP("TIniGT", "fnVer11Mode以外の値にすると、TIniGTのVer1.0とVer1."
                                "1で書き込んだﾌｧｲﾙを正しく読めない事があります。");

// Names and values in the file's encoding (settings/FileText.h).
QByteArray Bytes(const QString& text) {
    return FileBytesFromText(text);
}

// Where installed programs live, whoever owns the folder: no settings are written there.
bool IsProgramsFolder(const QString& canonicalFolder) {
    // Expects a path with links resolved, so that a link elsewhere leading to /usr/bin is still
    // recognised.
    const QString name = ExtractFileName(canonicalFolder);
    if (name == QStringLiteral("bin") || name == QStringLiteral("sbin") ||
        name == QStringLiteral("games"))
        return true;
    // The delimiter is added before comparing, so "/opt/tool" matches but "/optional" does not.
    for (const QString& tree : {QStringLiteral("/usr"), QStringLiteral("/opt")})
        if (canonicalFolder == tree || canonicalFolder.startsWith(tree + PathDelim))
            return true;
    return false;
}

// The folder of a portable copy: the user's own, which not everyone may put a file into.
bool IsPortableFolder(const QString& folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty when the folder does not exist. The owner is compared with the
    // effective user, the one whose rights apply when the file is written.
    return !canonical.isEmpty() && info.isDir() && info.ownerId() == ::geteuid() &&
           info.isWritable() && !info.permissions().testFlag(QFileDevice::WriteOther) &&
           !IsProgramsFolder(canonical);
}

// An earlier version kept the settings beside the program wherever it could write: the user's own
// file there starts the user's file in the configuration folder.
void TakeOverEarlierSettings(const QString& besideProgram, const QString& userFile) {
    struct stat earlier {};
    // An existing user file wins, so the copy never overwrites newer settings. The old file must
    // be a regular one of the same user, so another person's settings are not taken over.
    if (FileExists(userFile) ||
        ::stat(QFile::encodeName(besideProgram).constData(), &earlier) != 0 ||
        !S_ISREG(earlier.st_mode) || earlier.st_uid != ::geteuid())
        return;
    std::error_code error;
    // Nothing is written when the read fails; with the user's file still absent, the next call
    // tries again.
    if (const std::optional<QByteArray> bytes = ReadRegularFile(besideProgram, error))
        ReplaceFileContents(userFile, *bytes);
}

} // namespace

QString DefaultIniFileName() {
    // For a program "MyTool" this gives "MyTool.INI", then "mytool.ini", and below "Mytool.ini". A
    // name that starts with anything but a to z stays in lower case.
    QString name = LowerCase(ChangeFileExt(ExtractFileName(ExeName()), QStringLiteral(".INI")));
    if (!name.isEmpty() && name[0] >= u'a' && name[0] <= u'z')
        name[0] = name[0].toUpper();
    return name;
}

QString ApplicationIniPath(const QString& fileName) {
    const QString besideProgram = ExtractFilePath(ExeName()) + fileName;
    if (IsPortableFolder(ExtractFilePath(besideProgram)))
        return besideProgram;
    // "Mytool.ini" ends up as "Mytool/Mytool.ini" under the configuration folder.
    const QString userFolder =
        WindowsDir() + PathDelim + ChangeFileExt(ExtractFileName(fileName), QString());
    const QString userFile = userFolder + PathDelim + ExtractFileName(fileName);
    // The folder has to be there before the earlier settings are copied into it.
    QDir().mkpath(userFolder);
    TakeOverEarlierSettings(besideProgram, userFile);
    return userFile;
}

// FIniFile holds an object from the start, because the accessors use it without a null check.
TIniGT::TIniGT(Component* owner)
    : Component(owner), FIniFile(std::make_unique<TIniFile>(QString())) {}

TIniGT::~TIniGT() = default;

void TIniGT::Loaded() {
    Component::Loaded();
    if (Designing()) {
        // Only a design-time component whose fence was never set gets this default; a running one
        // keeps fnNone. Assigning the field directly leaves FFenceUnset as it is and gives no
        // warning.
        if (FFenceUnset)
            FFence = fnVer11Mode;
        return;
    }
    if (FFileName.isEmpty())
        SetFileName(DefaultIniFileName());
    // A save killed at start-up or before leaves its new file; the file in use is known now.
    FIniFile->RemoveLeftoverSaves();
}

void TIniGT::Load() {
    FIniFile->Load();
}

void TIniGT::SetDefaultDir(TIniGTDefaultDir defaultDir) {
    FDefaultDir = defaultDir;
    // Forms the path again from the name as given, so folder and name may be set in either order.
    SetFileName(FFileName);
}

void TIniGT::SetFileName(const QString& fileName) {
    FFileName = fileName;
    QString path = fileName;
    // A name that brings its own folder is used as it stands, whatever FDefaultDir says.
    if (ExtractFilePath(fileName).isEmpty()) {
        switch (FDefaultDir) {
        case ddApplication:
            path = ApplicationIniPath(fileName);
            break;
        case ddWindows:
            path = WindowsDir() + PathDelim + fileName;
            break;
        case ddNone:
            break;
        }
    }
    // The previous file object goes away here, so a reference got from IniFileName() must not be
    // kept across this call.
    FIniFile = std::make_unique<TIniFile>(path);
}

void TIniGT::SetFence(TIniGTFence fence) {
    if (fence != FFence) {
        // The warning comes before the change: a listener still sees fnVer11Mode in Fence().
        if (Designing() && FFence == fnVer11Mode && OnDesignWarning)
            OnDesignWarning(QCoreApplication::translate("TIniGT", DesignWarning));
        FFence = fence;
    }
    // Stands outside the comparison, so that choosing fnNone, already the initial value, also
    // counts as a choice and Loaded() leaves it alone.
    FFenceUnset = false;
}

QString TIniGT::ReadRawString(const QString& section, const QString& key,
                              const QString& defaultValue) const {
    // No fence is removed here: a string stored by WriteString comes back with its fence bytes, if
    // it has them.
    return TextFromFileBytes(FIniFile->ReadString(Bytes(section), Bytes(key), Bytes(defaultValue)));
}

void TIniGT::Update(const std::function<void()>& writes) {
    // The writes must not change the file name or default folder: that would replace FIniFile, and
    // the update would end on an object that never began one.
    FIniFile->BeginUpdate();
    try {
        writes();
    } catch (...) {
        FIniFile->CancelUpdate();
        throw;
    }
    // Outside the try block, so an error raised by the save itself reaches the caller without a
    // cancel.
    FIniFile->EndUpdate();
}

void TIniGT::WriteRawString(const QString& section, const QString& key, const QString& value) {
    FIniFile->WriteString(Bytes(section), Bytes(key), Bytes(value));
}

bool TIniGT::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    return FIniFile->ReadBool(Bytes(section), Bytes(key), defaultValue);
}

void TIniGT::WriteBool(const QString& section, const QString& key, bool value) {
    FIniFile->WriteBool(Bytes(section), Bytes(key), value);
}

int32_t TIniGT::ReadInteger(const QString& section, const QString& key,
                            int32_t defaultValue) const {
    return FIniFile->ReadInteger(Bytes(section), Bytes(key), defaultValue);
}

void TIniGT::WriteInteger(const QString& section, const QString& key, int32_t value) {
    FIniFile->WriteInteger(Bytes(section), Bytes(key), value);
}

QString TIniGT::ReadString(const QString& section, const QString& key,
                           const QString& defaultValue) const {
    // The default is fenced because Unfenced() is applied to whatever comes back. Otherwise a
    // default that itself begins and ends with fence bytes would lose them.
    return TextFromFileBytes(
        Unfenced(FIniFile->ReadString(Bytes(section), Bytes(key), Fenced(Bytes(defaultValue)))));
}

void TIniGT::WriteString(const QString& section, const QString& key, const QString& value) {
    FIniFile->WriteString(Bytes(section), Bytes(key), Fenced(Bytes(value)));
}

TColor TIniGT::ReadColor(const QString& section, const QString& key, TColor defaultValue) const {
    return ReadHex(section, key, defaultValue);
}

void TIniGT::WriteColor(const QString& section, const QString& key, TColor value) {
    WriteHex(section, key, value);
}

int32_t TIniGT::ReadHex(const QString& section, const QString& key, int32_t defaultValue) const {
    // A default of 255 becomes "0x000000FF", is cut to "000000FF" and parsed as "$000000FF", which
    // is 255 again.
    const QByteArray text = FIniFile->ReadString(
        Bytes(section), Bytes(key), Bytes(QStringLiteral("0x") + IntToHex(defaultValue, 8)));
    // The first two bytes are taken to be "0x" unseen; at most eight digits count.
    return StrToInt(u'$' + TextFromFileBytes(text.mid(2, 8)));
}

void TIniGT::WriteHex(const QString& section, const QString& key, int32_t value) {
    // Written without a fence, since ReadHex() drops the first two bytes by position.
    WriteRawString(section, key, QStringLiteral("0x") + IntToHex(value, 8));
}

long double TIniGT::ReadFloat(const QString& section, const QString& key,
                              long double defaultValue) const {
    // The default takes the same way through text as a stored number.
    return StrToFloat(ReadRawString(section, key, FloatToStr(defaultValue)));
}

void TIniGT::WriteFloat(const QString& section, const QString& key, long double value) {
    WriteRawString(section, key, FloatToStr(value));
}

TDateTime TIniGT::ReadDateTime(const QString& section, const QString& key,
                               TDateTime defaultValue) const {
    // Parsed straight to a double rather than through ReadFloat(), so that the range check is the
    // narrower type's.
    return StrToDouble(ReadRawString(section, key, FloatToStr(defaultValue)));
}

void TIniGT::WriteDateTime(const QString& section, const QString& key, TDateTime value) {
    WriteFloat(section, key, value);
}

QByteArray TIniGT::Fenced(const QByteArray& value) const {
    switch (FFence) {
    case fnDoubleQuote:
        return DoubleQuote + value + DoubleQuote;
    case fnParenthesis:
    // fnVer11Mode writes brackets only, though Unfenced() accepts quotes as well in that mode.
    case fnVer11Mode:
        return OpeningBracket + value + ClosingBracket;
    case fnNone:
        break;
    }
    return value;
}

QByteArray TIniGT::Unfenced(QByteArray text) const {
    // A lone quote would otherwise count as both opening and closing fence and be lost.
    if (text.size() < 2)
        return text;
    const bool quotes = FFence == fnDoubleQuote || FFence == fnVer11Mode;
    const bool brackets = FFence == fnParenthesis || FFence == fnVer11Mode;
    // One matching pair is removed at most. In fnVer11Mode both "abc" in quotes and abc in
    // brackets give abc; with fnDoubleQuote the bracketed form keeps its brackets. A fence on one
    // side only is left as data.
    if ((quotes && text.front() == DoubleQuote && text.back() == DoubleQuote) ||
        (brackets && text.front() == OpeningBracket && text.back() == ClosingBracket))
        return text.mid(1, text.size() - 2);
    return text;
}
