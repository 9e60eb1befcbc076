// One fuzz target for every reader of outside input, so that one run of fixed time covers them
// all: the first byte picks the reader, the rest is its input. Besides not crashing, each reader
// must keep its promises, checked below; a broken promise aborts with a message.

#include "controls/TimeEdit.h"
#include "platform/profile/ProfileText.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "settings/FileText.h"
#include "settings/IniGT.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

using namespace platform;

namespace {

void Require(bool promise, const char* what) {
    if (!promise) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

// The keys the program reads, and a few shapes of its own.
const std::pair<const char*, const char*> Keys[] = {
    {"Config", "ArmColor"},  {"Config", "Left"},    {"Wave", "Alerm"},    {"Wave", "Timer"},
    {"Wave", "WaveSelBtn1"}, {"System", "Execute"}, {"System", "Option"}, {"S", "K"}};

void ProfileReader(const QByteArray& input) {
    ProfileText text(input);
    for (const auto& [section, key] : Keys) {
        const std::optional<QByteArray> value = text.Value(section, key);
        if (!value)
            continue;
        Require(!value->contains('\n') && !value->contains('\r') && !value->contains('\0'),
                "a value read holds no line break and no NUL");
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        Require(value->isEmpty() || (!blank(value->front()) && !blank(value->back())),
                "a value read has no blanks around it");
    }
    const qsizetype before = text.Bytes().size();
    const std::optional<QByteArray> old = text.Value("S", "K");
    const QByteArray value = "v=1";
    text.SetValue("S", "K", value);
    Require(text.Value("S", "K") == value, "a value written reads back");
    // A value replaced in place, or a line (and maybe its section) added.
    Require(old ? text.Bytes().size() == before - old->size() + value.size()
                : text.Bytes().size() >= before + value.size() + 2,
            "writing a value loses no other bytes");
}

// Every reader either gives a value or raises its conversion error, and every string read
// writes back and reads back as it was.
void ReadAndWriteBack(TIniGT& store) {
    for (const auto& [sectionName, keyName] : Keys) {
        const QString section = QString::fromLatin1(sectionName);
        const QString key = QString::fromLatin1(keyName);
        store.ReadInteger(section, key, 0);
        store.ReadBool(section, key, false);
        try {
            store.ReadColor(section, key, 0);
        } catch (const EConvertError&) {
        }
        try {
            store.ReadFloat(section, key, 0);
        } catch (const EConvertError&) {
        }
        try {
            Require(std::isfinite(store.ReadDateTime(section, key, 0)),
                    "a date-time value read is finite");
        } catch (const EConvertError&) {
        }
        const QString raw = store.ReadRawString(section, key, QString());
        const QString value = store.ReadString(section, key, QStringLiteral("-OnlyDraw"));
        store.WriteString(section, key, value);
        Require(store.ReadString(section, key, QString()) == value, "a string read writes back");
        store.WriteRawString(section, key, raw);
        Require(store.ReadRawString(section, key, QString()) == raw, "a raw string writes back");
    }
}

// The program's store in fnDoubleQuote, fnParenthesis, fnVer11Mode or fnNone on a file holding
// input.
void StoreReaders(const QByteArray& input, TIniGTFence fence) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Dorrik.ini"));
    QFile file(path);
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the fuzz file opens");
    file.write(input);
    file.close();
    TIniGT store(nullptr);
    store.SetFileName(path);
    store.SetFence(fence);
    // One save for all keys; reads in it see what it wrote.
    store.Update([&] { ReadAndWriteBack(store); });
}

void Numbers(const QByteArray& input) {
    const QString text = TextFromFileBytes(input);
    Require(FileBytesFromText(text) == input, "file text turns back into its bytes");
    const std::optional<int32_t> integer = [&]() -> std::optional<int32_t> {
        try {
            return StrToInt(text);
        } catch (const EConvertError&) {
            return std::nullopt;
        }
    }();
    Require(StrToIntDef(text, 7) == integer.value_or(7), "StrToIntDef agrees with StrToInt");
    if (integer)
        Require(StrToInt(IntToStr(*integer)) == *integer, "an integer's text reads back");
    try {
        const long double value = StrToFloat(text);
        const QString written = FloatToStr(value);
        // Numbers too small to be held with all their digits read back as zero, by design.
        if (std::fpclassify(value) == FP_NORMAL || value == 0)
            Require(FloatToStr(StrToFloat(written)) == written, "a number's text reads back");
        const double time = StrToDouble(text);
        Require(std::isfinite(time), "a date-time value parsed is finite");
    } catch (const EConvertError&) {
    }
}

void TimeEditCommit(const QByteArray& input) {
    static TTimeEdit* edit = new TTimeEdit(nullptr);
    for (bool advance : {true, false}) {
        edit->SetAutoAdvance(advance);
        edit->SetAutoUpDate(true);
        edit->setText(TextFromFileBytes(input));
        edit->CommitText();
        Require(edit->TimeValue >= 0 && edit->TimeValue < 1, "a committed time is a time of day");
        Require(edit->TmHour() < 24 && edit->TmMin() < 60 && edit->TmSec() < 60,
                "committed fields are in range");
        Require(edit->text().size() == 8, "the committed text is hh:mm:ss");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The time field is a widget; it needs the application object, drawn nowhere.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data) + 1,
                           static_cast<qsizetype>(size - 1));
    using Reader = void (*)(const QByteArray&);
    static constexpr Reader Readers[] = {
        ProfileReader,
        [](const QByteArray& bytes) { StoreReaders(bytes, fnDoubleQuote); },
        [](const QByteArray& bytes) { StoreReaders(bytes, fnParenthesis); },
        [](const QByteArray& bytes) { StoreReaders(bytes, fnVer11Mode); },
        [](const QByteArray& bytes) { StoreReaders(bytes, fnNone); },
        Numbers,
        TimeEditCommit};
    Readers[data[0] % std::size(Readers)](input);
    return 0;
}
