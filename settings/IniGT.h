#pragma once

#include "platform/component/Component.h"
#include "platform/graphics/Colors.h"
#include "platform/profile/IniFile.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// Where a file name without a folder is placed.
enum TIniGTDefaultDir : uint8_t { ddApplication, ddWindows, ddNone };

// The settings file named after the executable: its name with ".ini", the first letter capital.
QString DefaultIniFileName();
// Where ddApplication places a file name: beside a portable copy of the program, one in a folder
// that the user owns and may write, that not everyone may write, and that is no folder of
// installed programs (none named bin, sbin or games, none under /usr or /opt). Otherwise, for an
// installed program whoever runs it, in a folder named after the file in the user's configuration
// folder, which is made here so that the first save can create the file; the first time, the
// user's own file that an earlier version kept beside the program is copied there.
QString ApplicationIniPath(const QString& fileName);
// The fence written around string values, and the fences taken off on reading.
enum TIniGTFence : uint8_t { fnDoubleQuote, fnParenthesis, fnVer11Mode, fnNone };

// Typed settings in one INI file. Strings are stored between fence bytes (0x22, or 0xA2 and 0xA3
// around the value's local 8-bit bytes); every other kind as plain text. Bytes that are not
// UTF-8 read back as text that writes back as the same bytes (settings/FileText.h).
class TIniGT : public platform::Component {
public:
    using TWarningEvent = std::function<void(const QString& text)>;

    explicit TIniGT(platform::Component* owner);
    ~TIniGT() override;

    // Gives the default file name, named after the executable, once the stored form is applied,
    // and removes what killed saves of the file left beside it.
    void Loaded() override;

    TIniGTDefaultDir DefaultDir() const { return FDefaultDir; }
    void SetDefaultDir(TIniGTDefaultDir defaultDir);
    // The name exactly as given; IniFileName() is the full path formed from it.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& fileName);
    TIniGTFence Fence() const { return FFence; }
    void SetFence(TIniGTFence fence);

    const QString& IniFileName() const { return FIniFile->FileName(); }

    // Reads the file anew for the reads that follow (the file is read once, not once a key).
    // Raises EIniFileException "<path> を読み込めません" with the cause when the file is there but
    // cannot be read; the reads then give their defaults, and no save replaces the file.
    void Load();

    // Runs writes and puts everything they wrote on disk in one replace of the file: the file
    // is then either wholly as before or has all of it. Raises what writes or the save raised;
    // nothing reaches the file then.
    void Update(const std::function<void()>& writes);

    QString ReadRawString(const QString& section, const QString& key,
                          const QString& defaultValue) const;
    void WriteRawString(const QString& section, const QString& key, const QString& value);
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    void WriteBool(const QString& section, const QString& key, bool value);
    int32_t ReadInteger(const QString& section, const QString& key, int32_t defaultValue) const;
    void WriteInteger(const QString& section, const QString& key, int32_t value);
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    platform::TColor ReadColor(const QString& section, const QString& key,
                               platform::TColor defaultValue) const;
    void WriteColor(const QString& section, const QString& key, platform::TColor value);
    int32_t ReadHex(const QString& section, const QString& key, int32_t defaultValue) const;
    void WriteHex(const QString& section, const QString& key, int32_t value);
    long double ReadFloat(const QString& section, const QString& key,
                          long double defaultValue) const;
    void WriteFloat(const QString& section, const QString& key, long double value);
    // ReadFloat narrowed to a date-time value; a number beyond its range, which would stand for
    // no time at all, raises the floating-point conversion error too.
    platform::TDateTime ReadDateTime(const QString& section, const QString& key,
                                     platform::TDateTime defaultValue) const;
    void WriteDateTime(const QString& section, const QString& key, platform::TDateTime value);

    // Told, in design state only, when the fence leaves fnVer11Mode; no designer exists in the
    // program itself, so whoever edits the form listens here.
    TWarningEvent OnDesignWarning;

private:
    QByteArray Fenced(const QByteArray& value) const;
    QByteArray Unfenced(QByteArray text) const;

    bool FFenceUnset = true;
    std::unique_ptr<platform::TIniFile> FIniFile;
    TIniGTDefaultDir FDefaultDir = ddApplication;
    QString FFileName;
    TIniGTFence FFence = fnNone;
};
