/*
 * Checks the settings store down to the bytes of its file: where the file is placed, how each kind
 * of value is written and read back, and what happens to malformed, foreign or half-saved content.
 * The fixture gives the program a name in a fresh folder and loads a store there, and most tests
 * then write through the store and compare the file, or write the file and read through the store.
 * Strings can be wrapped in a pair of marks chosen by the fence, and bytes that are not UTF-8
 * travel through the text as lone surrogates, so they can be saved again unchanged.
 */
#include "settings/IniGT.h"

#include "platform/rtl/Convert.h"
#include "platform/rtl/Paths.h"
#include "settings/FileText.h"

#include "ExpectError.h"
#include "FileBytes.h"
#include "LocaleScope.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Asked of the system instead of written out, since its wording may depend on the machine's
// language.
const QString NoSuchFile = QString::fromLocal8Bit(std::strerror(ENOENT));

const QString Warning = QStringLiteral("fnVer11Mode以外の値にすると、TIniGTのVer1.0とVer1."
                                       "1で書き込んだﾌｧｲﾙを正しく読めない事があります。");

// The executable "Dorrik" in a fresh folder, and a store loaded as the main form stores it.
class IniGTFixture : public testing::Test {
protected:
    // The order is needed: Loaded forms the file name from the executable's name and the default
    // folder, so both must be set before it.
    IniGTFixture() {
        SetExeName(QStringLiteral("Dorrik"));
        FIni.SetDefaultDir(ddApplication);
        FIni.SetFence(fnVer11Mode);
        FIni.Loaded();
    }
    // The source of the name is shared by the whole process, so the next test must not find this
    // one's.
    ~IniGTFixture() override { ResetExeNameSource(); }

    void SetExeName(const QString& name) {
        const QString path = Folder() + name;
        // Takes the path by value, as the source is asked long after this call has returned.
        SetExeNameSource([path] { return path; });
    }
    QString Folder() const { return FDir.path() + PathDelim; }
    QString Path() const { return Folder() + QStringLiteral("Dorrik.ini"); }
    // The file holding one key with exactly these value bytes, loaded as a start loads it.
    void Store(const QByteArray& value) {
        WriteFileBytes(Path(), "[S]\n"
                               "K=" +
                                   value + "\n");
        FIni.Load();
    }
    // Works only while the file holds the single key K in section S. The head is 6 bytes and the
    // last newline 1, so of the 10 bytes "[S]\nK=120\n" the middle 10 - 7 = 3 are the value.
    QByteArray Stored() const {
        const QByteArray bytes = ReadFileBytes(Path());
        EXPECT_TRUE(bytes.startsWith("[S]\nK=") && bytes.endsWith('\n')) << bytes.toStdString();
        return bytes.mid(6, bytes.size() - 7);
    }

    // Declared before the store, so the folder is removed only after the store is gone.
    QTemporaryDir FDir;
    TIniGT FIni{nullptr};
};

TEST_F(IniGTFixture, StoredFormGivesTheFileBesideTheExecutable) {
    EXPECT_EQ(FIni.FileName(), "Dorrik.ini");
    EXPECT_EQ(FIni.IniFileName(), Path());
    EXPECT_EQ(FIni.Fence(), fnVer11Mode);
    FIni.WriteString("System", "Option", "-OnlyDraw");
    // The store's fence wraps the string in the bytes A2 and A3, which are not UTF-8 when they
    // stand alone.
    EXPECT_EQ(ReadFileBytes(Path()), "[System]\nOption=\xA2-OnlyDraw\xA3\n");
}

TEST_F(IniGTFixture, CreatedByCodeKeepsAnEmptyPathAndNoFence) {
    // Loaded is not called, so no name is formed. Reading still gives the default, while writing
    // has no file to go to.
    TIniGT fresh(nullptr);
    EXPECT_EQ(fresh.DefaultDir(), ddApplication);
    EXPECT_EQ(fresh.FileName(), "");
    EXPECT_EQ(fresh.IniFileName(), "");
    EXPECT_EQ(fresh.Fence(), fnNone);
    EXPECT_EQ(fresh.ReadString("S", "K", "d"), "d");
    // The message starts with a blank because the path in front of it is empty.
    ExpectError<EIniFileException>([&] { fresh.WriteString("S", "K", "v"); },
                                   QStringLiteral(" に書き込めません\n") + NoSuchFile);
}

TEST_F(IniGTFixture, FailedWriteNamesTheFullPath) {
    // The folder does not exist, so each write fails and has to name the whole path, not only the
    // file.
    FIni.SetFileName(Folder() + "missing/Dorrik.ini");
    for (const auto& write : std::initializer_list<std::function<void()>>{
             [&] { FIni.WriteBool("S", "K", true); }, [&] { FIni.WriteHex("S", "K", 1); },
             [&] { FIni.WriteFloat("S", "K", 1); }, [&] { FIni.WriteString("S", "K", "v"); }}) {
        ExpectError<EIniFileException>(write, Folder() + "missing/Dorrik.ini に書き込めません\n" +
                                                  NoSuchFile);
    }
}

struct PathCase {
    TIniGTDefaultDir dir;
    const char* name;
    // Where the name is expected to land: in the program's folder, in the Windows folder, or left
    // just as it was given.
    enum { ExeFolder, WindowsFolder, AsGiven } base;
};

class PathForming : public IniGTFixture, public testing::WithParamInterface<PathCase> {};

TEST_P(PathForming, PlacesANameWithoutAFolder) {
    const PathCase& c = GetParam();
    const QString name = QString::fromUtf8(c.name);
    // The name is set before the folder, so the path has to follow a folder changed later.
    FIni.SetFileName(name);
    FIni.SetDefaultDir(c.dir);
    // An empty name in the program's folder gives just that folder with its closing separator.
    const QString expected = c.base == PathCase::ExeFolder       ? Folder() + name
                             : c.base == PathCase::WindowsFolder ? WindowsDir() + "/" + name
                                                                 : name;
    EXPECT_EQ(FIni.IniFileName(), expected);
    EXPECT_EQ(FIni.FileName(), name);
}

INSTANTIATE_TEST_SUITE_P(Names, PathForming,
                         testing::Values(PathCase{ddApplication, "a.ini", PathCase::ExeFolder},
                                         PathCase{ddWindows, "a.ini", PathCase::WindowsFolder},
                                         PathCase{ddNone, "a.ini", PathCase::AsGiven},
                                         PathCase{ddApplication, "", PathCase::ExeFolder},
                                         PathCase{ddApplication, "/etc/x/a.ini", PathCase::AsGiven},
                                         PathCase{ddWindows, "/etc/x/a.ini", PathCase::AsGiven},
                                         PathCase{ddNone, "sub/a.ini", PathCase::AsGiven},
                                         PathCase{ddApplication, "sub/a.ini", PathCase::AsGiven}));

struct DefaultNameCase {
    const char* exe;
    const char* ini;
};

class DefaultName : public IniGTFixture, public testing::WithParamInterface<DefaultNameCase> {};

// Only the last extension is replaced, the first letter is made a capital and the rest small:
// "dorrik.bin.exe" gives "Dorrik.bin.ini". Letters beyond ASCII follow the same rule.
TEST_P(DefaultName, IsTheExecutableNameWithIniCapitalized) {
    SetExeName(QString::fromUtf8(GetParam().exe));
    // A fresh store is needed, as the fixture's own was loaded under the name Dorrik and already
    // has its file name.
    TIniGT ini(nullptr);
    ini.SetDefaultDir(ddApplication);
    ini.Loaded();
    EXPECT_EQ(ini.FileName(), QString::fromUtf8(GetParam().ini));
    EXPECT_EQ(ini.IniFileName(), Folder() + QString::fromUtf8(GetParam().ini));
}

INSTANTIATE_TEST_SUITE_P(Executables, DefaultName,
                         testing::Values(DefaultNameCase{"Dorrik", "Dorrik.ini"},
                                         DefaultNameCase{"ALARM.EXE", "Alarm.ini"},
                                         DefaultNameCase{"alarm.exe", "Alarm.ini"},
                                         DefaultNameCase{"myClock.exe", "Myclock.ini"},
                                         DefaultNameCase{"dorrik.bin.exe", "Dorrik.bin.ini"},
                                         DefaultNameCase{"_Tool", "_tool.ini"},
                                         DefaultNameCase{"ÄRGER", "Ärger.ini"},
                                         DefaultNameCase{"時計.EXE", "時計.ini"}));

// Where the settings of a program in a given folder go: beside a portable copy, in a folder that
// is the user's own; otherwise, for an installed program whoever runs it, in the user's
// configuration folder, which is made for the first save. Settings an earlier version kept beside
// an installed program start the user's file there when they are the user's own.
struct PlaceCase {
    const char* what;
    // The program's folder: in a fresh folder, or as it stands on the system (from "/").
    const char* folder;
    mode_t mode;      // of a folder made for the test; 0: none is made
    bool othersOwnIt; // the folder and its settings belong to another user
    bool holdsIni;
    // The expected place: true for the file beside the program, false for the one in the user's
    // configuration folder.
    bool besideProgram;
};

class SettingsPlace : public testing::TestWithParam<PlaceCase> {
protected:
    // Points the user's configuration folder at a temporary one, so the settings of whoever runs
    // the tests are neither read nor written.
    SettingsPlace() : FConfigBefore(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig.path()));
    }
    ~SettingsPlace() override {
        // Gives back the right to write, without which the temporary folder could not be emptied.
        // It must not run for a folder such as /usr/bin, hence the flag, which is set only for a
        // folder made here.
        if (FMadeFolder)
            ::chmod(QFile::encodeName(FProgramFolder).constData(), 0700);
        qputenv("XDG_CONFIG_HOME", FConfigBefore);
        ResetExeNameSource();
    }

    QTemporaryDir FConfig;
    QTemporaryDir FRoot;
    QString FProgramFolder;
    bool FMadeFolder = false;

private:
    QByteArray FConfigBefore;
};

TEST_P(SettingsPlace, IsBesideThePortableCopyAndOtherwiseTheUsers) {
    const PlaceCase& c = GetParam();
    const bool root = ::geteuid() == 0;
    if (c.othersOwnIt && !root)
        GTEST_SKIP() << "only the superuser can give a folder to another user";
    // Permission bits do not hold back the superuser, so mode 0555 would not make the folder
    // read-only for that user.
    if (c.mode != 0 && !(c.mode & S_IWUSR) && root)
        GTEST_SKIP() << "a folder the superuser cannot write needs another kind of mount";
    const QString earlier = QStringLiteral("[Config]\nLeft=5\n");
    // A leading slash means a folder of the running system, which the test uses as it stands and
    // never changes.
    const bool onSystem = c.folder[0] == '/';
    FProgramFolder = onSystem ? QString::fromLatin1(c.folder) : FRoot.filePath(c.folder);
    const QString beside = FProgramFolder + QStringLiteral("/Dorrik.ini");
    if (!onSystem && c.mode != 0) {
        ASSERT_TRUE(QDir().mkpath(FProgramFolder));
        FMadeFolder = true;
        if (c.holdsIni)
            WriteFileBytes(beside, earlier.toLatin1());
        const QByteArray folder = QFile::encodeName(FProgramFolder);
        constexpr uid_t Nobody = 65534;
        if (c.othersOwnIt) {
            ASSERT_EQ(::chown(folder.constData(), Nobody, Nobody), 0);
            if (c.holdsIni) {
                ASSERT_EQ(::chown(QFile::encodeName(beside).constData(), Nobody, Nobody), 0);
            }
        }
        // Comes last, since a mode of 0555 would keep the settings from being written into the
        // folder. Setting it outright also keeps the process's umask out of it.
        ASSERT_EQ(::chmod(folder.constData(), c.mode), 0);
    }
    const QString exe = FProgramFolder + QStringLiteral("/Dorrik");
    SetExeNameSource([exe] { return exe; });
    // Kept for the last check: whatever lay beside the program must still be there unchanged, or
    // still be missing.
    const QByteArray besideBefore = ReadFileBytes(beside);

    TIniGT ini(nullptr);
    ini.SetDefaultDir(ddApplication);
    ini.SetFence(fnVer11Mode);
    ini.Loaded();

    const QString userFile = FConfig.path() + QStringLiteral("/Dorrik/Dorrik.ini");
    EXPECT_EQ(ini.IniFileName(), c.besideProgram ? beside : userFile);
    EXPECT_EQ(ini.FileName(), QStringLiteral("Dorrik.ini"));
    // The path worked out without a store has to agree with the one the store uses.
    EXPECT_EQ(ApplicationIniPath(DefaultIniFileName()), ini.IniFileName());
    // Earlier settings are copied only when they belong to the user. With the read-only folder the
    // user's file starts with Left=5; with another user's folder it starts empty and Left reads as
    // 0.
    const bool takenOver = !c.besideProgram && c.holdsIni && !c.othersOwnIt;
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("Left"), 0),
              c.holdsIni && (c.besideProgram || takenOver) ? 5 : 0);
    if (c.besideProgram)
        return;
    // Nothing is written until the first save, which then creates the file, or the earlier
    // settings were taken over.
    EXPECT_EQ(ReadFileBytes(userFile), takenOver ? earlier.toLatin1() : "<missing>");
    // The first save makes the folder and the file. Settings taken over stay in front of the new
    // key, so Left=5 is followed by Top=7.
    ini.Update([&ini] { ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("Top"), 7); });
    EXPECT_EQ(ReadFileBytes(userFile),
              takenOver ? "[Config]\nLeft=5\nTop=7\n" : "[Config]\nTop=7\n");
    EXPECT_EQ(ReadFileBytes(beside), besideBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, SettingsPlace,
    testing::Values(PlaceCase{"OwnFolder", "Dorrik", 0755, false, false, true},
                    PlaceCase{"OwnFolderWithSettings", "Dorrik", 0700, false, true, true},
                    PlaceCase{"PerUserPrefix", ".local/bin", 0755, false, false, false},
                    PlaceCase{"PerUserPrefixWithEarlierSettings", ".local/bin", 0755, false, true,
                              false},
                    PlaceCase{"FolderOthersCanWrite", "shared", 0777, false, true, false},
                    PlaceCase{"OtherUsersFolder", "theirs", 0755, true, true, false},
                    PlaceCase{"ReadOnlyOwnFolder", "Dorrik", 0555, false, true, false},
                    PlaceCase{"SystemProgramsFolder", "/usr/bin", 0, false, false, false},
                    PlaceCase{"SystemFolder", "/usr/share", 0, false, false, false},
                    PlaceCase{"MissingFolder", "missing", 0, false, false, false}),
    [](const testing::TestParamInfo<PlaceCase>& place) { return place.param.what; });

TEST_F(IniGTFixture, LoadedKeepsAGivenName) {
    TIniGT ini(nullptr);
    ini.SetFileName("Other.ini");
    ini.Loaded();
    EXPECT_EQ(ini.IniFileName(), Folder() + "Other.ini");
}

TEST_F(IniGTFixture, DesignStateFormsNoNameAndMovesAnUnsetFence) {
    platform::Component form(nullptr);
    form.SetDesigning(true);
    auto* unset = new TIniGT(&form);
    auto* set = new TIniGT(&form);
    // fnNone is also what a new store starts with. Loaded must therefore know that the fence was
    // set, not just what it is, or this choice would be moved to fnVer11Mode like the unset one.
    set->SetFence(fnNone);
    unset->Loaded();
    set->Loaded();
    EXPECT_EQ(unset->FileName(), "");
    EXPECT_EQ(unset->Fence(), fnVer11Mode);
    EXPECT_EQ(set->Fence(), fnNone);
}

// The warning is due only when designing is on, the old fence is fnVer11Mode and the new one
// differs from it.
struct FenceChange {
    bool designing;
    TIniGTFence from;
    TIniGTFence to;
    bool warns;
};

class DesignWarning : public testing::TestWithParam<FenceChange> {};

TEST_P(DesignWarning, ComesOnlyWhenADesignerLeavesVer11Mode) {
    const FenceChange& c = GetParam();
    TIniGT ini(nullptr);
    // Set before designing is turned on and before anyone listens, so reaching the starting fence
    // cannot add a warning of its own.
    ini.SetFence(c.from);
    ini.SetDesigning(c.designing);
    std::vector<QString> warnings;
    ini.OnDesignWarning = [&](const QString& text) { warnings.push_back(text); };
    ini.SetFence(c.to);
    EXPECT_EQ(ini.Fence(), c.to);
    EXPECT_EQ(warnings, c.warns ? std::vector<QString>{Warning} : std::vector<QString>{});
}

INSTANTIATE_TEST_SUITE_P(Changes, DesignWarning,
                         testing::Values(FenceChange{true, fnVer11Mode, fnNone, true},
                                         FenceChange{true, fnVer11Mode, fnDoubleQuote, true},
                                         FenceChange{true, fnVer11Mode, fnVer11Mode, false},
                                         FenceChange{true, fnNone, fnParenthesis, false},
                                         FenceChange{false, fnVer11Mode, fnNone, false}));

// Nobody listens to the warning here; the change has to go through all the same.
TEST(DesignWarningWithoutListener, StillChangesTheFence) {
    TIniGT ini(nullptr);
    ini.SetFence(fnVer11Mode);
    ini.SetDesigning(true);
    ini.SetFence(fnParenthesis);
    EXPECT_EQ(ini.Fence(), fnParenthesis);
}

struct ValueTextCase {
    const char* name;
    std::function<void(TIniGT&)> write;
    QByteArray text;
};

class ValueText : public IniGTFixture, public testing::WithParamInterface<ValueTextCase> {};

// Each case writes one value through the store, and the file is then read without it, so an error
// made alike in writing and reading cannot hide.
TEST_P(ValueText, IsByteExact) {
    GetParam().write(FIni);
    EXPECT_EQ(Stored(), GetParam().text);
}

// Hex numbers and colours always have eight digits, so -1 is 0xFFFFFFFF. Times are fractions of a
// day with up to 15 digits: seven o'clock is 7 / 24 = 0.291666666666667 and one second is 1 /
// 86400 = 1.15740740740741E-5.
INSTANTIATE_TEST_SUITE_P(
    Writes, ValueText,
    testing::Values(
        ValueTextCase{"BoolTrue", [](TIniGT& i) { i.WriteBool("S", "K", true); }, "1"},
        ValueTextCase{"BoolFalse", [](TIniGT& i) { i.WriteBool("S", "K", false); }, "0"},
        ValueTextCase{"Negative", [](TIniGT& i) { i.WriteInteger("S", "K", -5); }, "-5"},
        ValueTextCase{"Integer", [](TIniGT& i) { i.WriteInteger("S", "K", 120); }, "120"},
        ValueTextCase{"HexMinusOne", [](TIniGT& i) { i.WriteHex("S", "K", -1); }, "0xFFFFFFFF"},
        ValueTextCase{"White", [](TIniGT& i) { i.WriteColor("S", "K", clWhite); }, "0x00FFFFFF"},
        ValueTextCase{"BtnFace", [](TIniGT& i) { i.WriteColor("S", "K", clBtnFace); },
                      "0x8000000F"},
        ValueTextCase{"Float", [](TIniGT& i) { i.WriteFloat("S", "K", 0.5); }, "0.5"},
        ValueTextCase{"Midnight", [](TIniGT& i) { i.WriteDateTime("S", "K", 0); }, "0"},
        ValueTextCase{"Noon", [](TIniGT& i) { i.WriteDateTime("S", "K", EncodeTime(12, 0, 0, 0)); },
                      "0.5"},
        ValueTextCase{"OneSecond",
                      [](TIniGT& i) { i.WriteDateTime("S", "K", EncodeTime(0, 0, 1, 0)); },
                      "1.15740740740741E-5"},
        ValueTextCase{"Seven", [](TIniGT& i) { i.WriteDateTime("S", "K", EncodeTime(7, 0, 0, 0)); },
                      "0.291666666666667"},
        ValueTextCase{"Raw", [](TIniGT& i) { i.WriteRawString("S", "K", "\"x\""); }, "\"x\""},
        ValueTextCase{"EmptyString", [](TIniGT& i) { i.WriteString("S", "K", ""); }, "\xA2\xA3"},
        ValueTextCase{"Japanese", [](TIniGT& i) { i.WriteString("S", "K", "時刻"); },
                      "\xA2" + QStringLiteral("時刻").toUtf8() + "\xA3"},
        ValueTextCase{"Refenced", [](TIniGT& i) { i.WriteString("S", "K", "｢x｣"); },
                      "\xA2" + QStringLiteral("｢x｣").toUtf8() + "\xA3"},
        ValueTextCase{"DoubleQuote",
                      [](TIniGT& i) {
                          // Replaces the fnVer11Mode that the fixture set, and has to come before
                          // the write, which uses the fence of that moment.
                          i.SetFence(fnDoubleQuote);
                          i.WriteString("S", "K", "abc");
                      },
                      "\"abc\""},
        ValueTextCase{"Parenthesis",
                      [](TIniGT& i) {
                          i.SetFence(fnParenthesis);
                          i.WriteString("S", "K", "abc");
                      },
                      "\xA2"
                      "abc\xA3"},
        ValueTextCase{"NoFence",
                      [](TIniGT& i) {
                          // With no fence the quotes belong to the value and are written just as
                          // given.
                          i.SetFence(fnNone);
                          i.WriteString("S", "K", "\"abc\"");
                      },
                      "\"abc\""}),
    [](const testing::TestParamInfo<ValueTextCase>& param) { return param.param.name; });

// How each fence reads what any fence wrote.
struct FenceReadCase {
    const char* name;
    std::optional<QByteArray> stored; // nullopt: key missing
    // This and the next three are the text that each fence reads from the same stored bytes; where
    // the key is missing it is the default D.
    const char* doubleQuote;
    const char* parenthesis;
    const char* ver11;
    const char* none;
};

class FencedRead : public IniGTFixture, public testing::WithParamInterface<FenceReadCase> {};

// fnVer11Mode takes off quotes or brackets, fnDoubleQuote and fnParenthesis only their own pair,
// fnNone neither. One pair goes at most, so A2 A2 x A3 A3 reads as A2 x A3. A lone mark cannot be
// both opening and closing and stays.
TEST_P(FencedRead, TakesOffAtMostOneMatchingPair) {
    const FenceReadCase& c = GetParam();
    if (c.stored)
        Store(*c.stored);
    const std::pair<TIniGTFence, const char*> expected[] = {{fnDoubleQuote, c.doubleQuote},
                                                            {fnParenthesis, c.parenthesis},
                                                            {fnVer11Mode, c.ver11},
                                                            {fnNone, c.none}};
    for (const auto& [fence, text] : expected) {
        FIni.SetFence(fence);
        // Compared as bytes, because a lone A2 or A3 in the text is a surrogate and the expected
        // values are written as raw bytes.
        EXPECT_EQ(FileBytesFromText(FIni.ReadString("S", "K", "D")), QByteArray(text)) << fence;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FencedRead,
    testing::Values(FenceReadCase{"Quoted", "\"V\"", "V", "\"V\"", "V", "\"V\""},
                    FenceReadCase{"Bracketed", "\xA2V\xA3", "\xA2V\xA3", "V", "V", "\xA2V\xA3"},
                    FenceReadCase{"Plain", "V", "V", "V", "V", "V"},
                    FenceReadCase{"Missing", std::nullopt, "D", "D", "D", "D"},
                    FenceReadCase{"EmptyQuotes", "\"\"", "", "\"\"", "", "\"\""},
                    FenceReadCase{"EmptyBrackets", "\xA2\xA3", "\xA2\xA3", "", "", "\xA2\xA3"},
                    FenceReadCase{"LoneQuote", "\"", "\"", "\"", "\"", "\""},
                    FenceReadCase{"LoneBracket", "\xA2", "\xA2", "\xA2", "\xA2", "\xA2"},
                    FenceReadCase{"Mixed", "\"V\xA3", "\"V\xA3", "\"V\xA3", "\"V\xA3", "\"V\xA3"},
                    FenceReadCase{"Twice", "\xA2\xA2x\xA3\xA3", "\xA2\xA2x\xA3\xA3", "\xA2x\xA3",
                                  "\xA2x\xA3", "\xA2\xA2x\xA3\xA3"},
                    FenceReadCase{"BlanksOutside", " \xA2 x \xA3\t", "\xA2 x \xA3", " x ", " x ",
                                  "\xA2 x \xA3"}),
    [](const testing::TestParamInfo<FenceReadCase>& param) { return param.param.name; });

TEST_F(IniGTFixture, StringsRoundTripInEveryFence) {
    for (TIniGTFence fence : {fnDoubleQuote, fnParenthesis, fnVer11Mode, fnNone}) {
        FIni.SetFence(fence);
        // Among the values are an empty one, one with its own brackets and one with blanks at its
        // ends, where a fence matters most.
        for (const QString& value :
             {QString(), QStringLiteral("時刻です"), QStringLiteral("C:\\Program Files\\a.wav"),
              QStringLiteral("｢x｣"), QStringLiteral(" spaced ")}) {
            FIni.WriteString("S", "K", value);
            // Unfenced, the blanks around a value are the file's layout.
            EXPECT_EQ(FIni.ReadString("S", "K", "D"), fence == fnNone ? value.trimmed() : value)
                << fence;
        }
        // A default was never in the file, so it comes back as given with neither marks nor blanks
        // taken off.
        for (const QString& fallback : {QString(), QStringLiteral("-OnlyDraw")})
            EXPECT_EQ(FIni.ReadString("S", "Missing", fallback), fallback) << fence;
    }
}

struct IntReadCase {
    const char* stored;
    int32_t value; // with the default 99
};

class IntegerRead : public IniGTFixture, public testing::WithParamInterface<IntReadCase> {};

// Text that is no number gives the default 99 instead of an error. The prefixes 0x, 0X and $ mean
// hex, and hex may use all 32 bits, so 0xFFFFFFFF is -1, while the decimal 2147483648 is one too
// many and gives 99. A sign before a hex number is not taken.
TEST_P(IntegerRead, NeverFails) {
    Store(GetParam().stored);
    EXPECT_EQ(FIni.ReadInteger("S", "K", 99), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerRead,
    testing::Values(IntReadCase{"0x10", 16}, IntReadCase{"0X1f", 31}, IntReadCase{"$10", 16},
                    IntReadCase{"  7", 7}, IntReadCase{"12abc", 99}, IntReadCase{"7 ", 7},
                    IntReadCase{"2147483648", 99}, IntReadCase{"-2147483648", INT32_MIN},
                    IntReadCase{"-$10", 99}, IntReadCase{"0x", 99}, IntReadCase{"0", 0},
                    IntReadCase{"0xFFFFFFFF", -1}, IntReadCase{"", 99}, IntReadCase{"x10", 99}));

struct BoolReadCase {
    const char* stored;
    std::optional<bool> value; // nullopt: the default
};

class BoolRead : public IniGTFixture, public testing::WithParamInterface<BoolReadCase> {};

// Only numbers count: words such as true and yes give the default.
TEST_P(BoolRead, IsAnyNonzeroNumber) {
    Store(GetParam().stored);
    // Both defaults are tried; with a single one, a value that merely fell back to it could pass
    // for one that was read.
    for (bool fallback : {false, true})
        EXPECT_EQ(FIni.ReadBool("S", "K", fallback), GetParam().value.value_or(fallback));
}

INSTANTIATE_TEST_SUITE_P(Texts, BoolRead,
                         testing::Values(BoolReadCase{"1", true}, BoolReadCase{"2", true},
                                         BoolReadCase{"-1", true}, BoolReadCase{"0", false},
                                         BoolReadCase{"true", std::nullopt},
                                         BoolReadCase{"yes", std::nullopt},
                                         BoolReadCase{"", std::nullopt}));

TEST_F(IniGTFixture, BoolOfAMissingKeyIsTheDefault) {
    EXPECT_TRUE(FIni.ReadBool("S", "K", true));
    EXPECT_FALSE(FIni.ReadBool("S", "K", false));
    EXPECT_EQ(FIni.ReadInteger("S", "K", -7), -7);
}

struct HexReadCase {
    const char* stored;
    std::optional<int32_t> value; // nullopt: the conversion error
    const char* taken;            // the text given to StrToInt
};

class HexRead : public IniGTFixture, public testing::WithParamInterface<HexReadCase> {};

// The first two bytes are skipped whatever they are, and at most eight after them are read as hex.
// So "255" leaves "5" and gives 5, "ab12" gives 0x12, and "0x00FFFFFF99" loses its last two digits
// and gives 0xFFFFFF.
TEST_P(HexRead, TakesUpToEightBytesAfterTheFirstTwo) {
    const HexReadCase& c = GetParam();
    Store(c.stored);
    // Colours and hex numbers must read alike, and so fail alike; their defaults differ, but no
    // case may fall back to one, as the key is always there.
    for (bool color : {false, true}) {
        const auto read = [&] {
            return color ? FIni.ReadColor("S", "K", clRed) : FIni.ReadHex("S", "K", 7);
        };
        if (c.value)
            EXPECT_EQ(read(), *c.value);
        else
            ExpectError<EConvertError>(read,
                                       QStringLiteral("'%1' は整数ではありません").arg(c.taken));
    }
}

// The text in the error is the one after the cut with $ in front, so a value too short to leave
// any digit is reported as "$" alone.
INSTANTIATE_TEST_SUITE_P(
    Texts, HexRead,
    testing::Values(HexReadCase{"0x1", 1, ""}, HexReadCase{"0x8000000F", clBtnFace, ""},
                    HexReadCase{"0x00ff00ff", 0x00FF00FF, ""}, HexReadCase{"255", 5, ""},
                    HexReadCase{"0xFFFFFFFF", -1, ""}, HexReadCase{"0x00FFFFFF99", 0xFFFFFF, ""},
                    HexReadCase{"ab12", 0x12, ""}, HexReadCase{"", std::nullopt, "$"},
                    HexReadCase{"0x", std::nullopt, "$"}, HexReadCase{"0", std::nullopt, "$"},
                    HexReadCase{"0xZZ", std::nullopt, "$ZZ"},
                    HexReadCase{"0x0000000G12", std::nullopt, "$0000000G"},
                    HexReadCase{"0x 1", std::nullopt, "$ 1"}));

// Unlike a short or malformed value, a missing key is no error, and the default keeps all its bits
// whether negative or at either end of the range.
TEST_F(IniGTFixture, HexOfAMissingKeyIsTheDefaultExactly) {
    for (int32_t fallback : {0, -1, INT32_MIN, INT32_MAX, clBtnFace})
        EXPECT_EQ(FIni.ReadHex("S", "K", fallback), fallback);
    FIni.WriteHex("S", "K", -1);
    EXPECT_EQ(FIni.ReadHex("S", "K", 0), -1);
}

TEST_F(IniGTFixture, FloatsAndTimesRoundTripToFifteenDigits) {
    for (int seconds : {0, 1, 8, 9, 7 * 3600, 86399}) {
        // Splits the count into a time of day: 86399 becomes 23:59:59, the last second before
        // midnight.
        const TDateTime time = EncodeTime(seconds / 3600, seconds / 60 % 60, seconds % 60, 0);
        FIni.WriteDateTime("S", "K", time);
        const TDateTime back = FIni.ReadDateTime("S", "K", -1);
        // Most of these fractions have no exact decimal form, so the numbers are compared as text
        // of 15 digits. The next check makes sure that the rounding does not lose a second.
        EXPECT_EQ(FloatToStr(back), FloatToStr(time));
        EXPECT_EQ(DecodeTime(back).Sec, DecodeTime(time).Sec);
    }
    // Needs few digits and is exact in binary, so plain equality holds here.
    FIni.WriteFloat("S", "K", -36000.25L);
    EXPECT_EQ(FIni.ReadFloat("S", "K", 0), -36000.25L);
    EXPECT_EQ(FIni.ReadDateTime("S", "Missing", 0.75), 0.75);
    // The default for a float passes through the 15-digit text as well: a third comes back as
    // 0.333333333333333, not at full precision.
    EXPECT_EQ(FIni.ReadFloat("S", "Missing", 1.0L / 3), StrToFloat("0.333333333333333"));
}

class FloatReadError : public IniGTFixture, public testing::WithParamInterface<const char*> {};

// Unlike ReadInteger, a float that cannot be read is an error, even an empty one, and the default
// is used only for a missing key. Date-times give the same message.
TEST_P(FloatReadError, NamesTheStoredText) {
    Store(GetParam());
    const QString message = QStringLiteral("'%1' は浮動小数点数ではありません").arg(GetParam());
    ExpectError<EConvertError>([&] { return FIni.ReadFloat("S", "K", 0); }, message);
    ExpectError<EConvertError>([&] { return FIni.ReadDateTime("S", "K", 0); }, message);
}

// A comma may stand for the decimal point, so "0,5," fails by its second one.
INSTANTIATE_TEST_SUITE_P(Texts, FloatReadError, testing::Values("0,5,", "", "abc", "1E", "NAN"));

// A date-time value is a double; a number beyond it would be an infinity, no time at all.
TEST_F(IniGTFixture, ADateTimeBeyondItsRangeIsMalformed) {
    for (const char* text : {"1E400", "-1E400"}) {
        Store(text);
        // ReadFloat still takes 1E400, because its long double reaches far beyond a double, which
        // ends near 1.8E308.
        EXPECT_EQ(FIni.ReadFloat("S", "K", 0), StrToFloat(QString::fromLatin1(text)));
        ExpectError<EConvertError>(
            [&] { return FIni.ReadDateTime("S", "K", 0); },
            QStringLiteral("'%1' は浮動小数点数ではありません").arg(QString::fromLatin1(text)));
    }
}

TEST_F(IniGTFixture, ATimeSavedUnderOneLocaleReadsUnderAnother) {
    {
        // The locale lasts only to the end of the block, so the first read below happens without
        // it.
        const LocaleScope german("de_DE");
        FIni.WriteDateTime("S", "K", EncodeTime(7, 30, 0, 0));
        // Half past seven is 7.5 / 24 = 0.3125, written with the comma of the German locale.
        EXPECT_EQ(Stored(), "0,3125");
    }
    EXPECT_EQ(FIni.ReadDateTime("S", "K", 0), 0.3125);
    FIni.WriteDateTime("S", "K", EncodeTime(7, 30, 0, 0));
    // Now the other way round: a value saved with a point is read where the comma is usual.
    const LocaleScope german("de_DE");
    EXPECT_EQ(FIni.ReadDateTime("S", "K", 0), 0.3125);
}

TEST_F(IniGTFixture, BlanksAroundAHandEditedValueAreNotPartOfIt) {
    // The store is not told to load, so the reads below must notice that the file was changed from
    // outside.
    WriteFileBytes(Path(), "[Config]\n"
                           "ArmColor = 0x000000FF\n"
                           "Left =  12 \n"
                           "[System]\n"
                           "Option = \xA2 -x \xA3 \r\n");
    EXPECT_EQ(FIni.ReadColor("Config", "ArmColor", clWhite), clRed);
    EXPECT_EQ(FIni.ReadInteger("Config", "Left", 0), 12);
    // The blanks outside the brackets and the carriage return go, while those inside belong to the
    // value; keeping them is what the fence is for.
    EXPECT_EQ(FIni.ReadString("System", "Option", ""), " -x ");
}

// Paths and option lines run to thousands of bytes and may come from another system in
// another encoding: each reads back whole and is written back byte for byte, save after save.
TEST_F(IniGTFixture, LongAndForeignValuesComeBackUnchangedAtEverySave) {
    const QByteArray values[] = {
        "/" + QByteArray(4500, 'p') + "/a.wav",
        "C:\\\x83\x54\x83\x45\x83\x93\x83\x68\\\x8E\x9E\x95\xF1.wav",       // Shift-JIS
        "caf\xE9 \xFF\xFE \xED\xA0\x80 \xC0\xAF \xF4\x90\x80\x80 \xE3\x81", // not UTF-8
        "\xA2inner\xA3",
        "\"q\"",
        QStringLiteral("時刻です 😀").toUtf8()};
    for (TIniGTFence fence : {fnDoubleQuote, fnParenthesis, fnVer11Mode, fnNone}) {
        FIni.SetFence(fence);
        for (const QByteArray& value : values) {
            // The bytes become text first, with a surrogate for each one that is not part of valid
            // UTF-8, since the store takes and gives only text.
            FIni.WriteString("S", "K", TextFromFileBytes(value));
            const QByteArray first = ReadFileBytes(Path());
            // Several saves in a row, because a value that gained or lost a little each time might
            // look right after one. A value with brackets of its own gets a second pair when
            // written, and reading takes off only that.
            for (int save = 0; save < 3; ++save)
                FIni.WriteString("S", "K", FIni.ReadString("S", "K", ""));
            EXPECT_EQ(ReadFileBytes(Path()), first) << fence;
            EXPECT_EQ(FileBytesFromText(FIni.ReadString("S", "K", "")), value) << fence;
        }
    }
}

TEST_F(IniGTFixture, AnUpdateWritesEverythingOrNothing) {
    Store("old");
    FIni.Update([&] {
        FIni.WriteString("S", "K", "new");
        FIni.WriteColor("S", "C", clRed);
        // Inside the update nothing has reached the disk yet; both values are written together
        // once the function returns.
        EXPECT_EQ(Stored(), "old");
    });
    EXPECT_EQ(ReadFileBytes(Path()), "[S]\nK=\xA2new\xA3\nC=0x000000FF\n");
    const QByteArray saved = ReadFileBytes(Path());
    // A newline inside a value would start another line in the file, so it is refused, and the
    // good value written before it in the same update is not saved either.
    ExpectError<EIniFileException>(
        [&] {
            FIni.Update([&] {
                FIni.WriteString("S", "K", "changed");
                FIni.WriteString("S", "Option", "two\nlines");
            });
        },
        Path() + QStringLiteral(" に書き込めません\nOption の値に改行か NUL 文字があります"));
    EXPECT_EQ(ReadFileBytes(Path()), saved);
    // The next write adds only its own key, which shows that the failed update left nothing
    // waiting to be saved.
    FIni.WriteBool("S", "B", true);
    EXPECT_EQ(ReadFileBytes(Path()), saved + "B=1\n");
}

TEST_F(IniGTFixture, LoadingRemovesWhatAKilledSaveLeft) {
    // Named like the file a save fills before it takes the place of Dorrik.ini. Loading deletes it
    // without using its half-written content and makes no settings file either.
    WriteFileBytes(Folder() + "Dorrik.ini.saving-Ab12Cd", "[S]\nK=half");
    TIniGT ini(nullptr);
    ini.SetDefaultDir(ddApplication);
    ini.Loaded();
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList());
}

struct FileTextCase {
    const char* name;
    QByteArray bytes;
    QString text;
};

class FileText : public testing::TestWithParam<FileTextCase> {};

// A byte that is not part of valid UTF-8 becomes the code unit 0xDC00 plus the byte, so E9 is
// 0xDCE9. A cut or overlong sequence is escaped byte by byte, and good characters next to it stay
// as they are. Valid UTF-8 cannot produce such a lone unit, so the way back is unambiguous.
TEST_P(FileText, TurnsAnyBytesIntoTextThatTurnsBackIntoThem) {
    EXPECT_EQ(TextFromFileBytes(GetParam().bytes), GetParam().text);
    EXPECT_EQ(FileBytesFromText(GetParam().text), GetParam().bytes);
}

// Builds text from single code units, as the expected strings hold lone surrogates.
QString Units(std::initializer_list<char16_t> units) {
    return QString(reinterpret_cast<const QChar*>(units.begin()),
                   static_cast<qsizetype>(units.size()));
}

// PairBesideEscape puts a real surrogate pair before an escaped byte: D800 DF00 has to become one
// four-byte character again and DC80 the single byte 80.
INSTANTIATE_TEST_SUITE_P(
    Bytes, FileText,
    testing::Values(
        FileTextCase{"Ascii", "a=b", QStringLiteral("a=b")},
        FileTextCase{"Utf8", QStringLiteral("時刻 😀").toUtf8(), QStringLiteral("時刻 😀")},
        FileTextCase{"Fences", "\xA2x\xA3", Units({0xDCA2, u'x', 0xDCA3})},
        FileTextCase{"Latin1", "caf\xE9", Units({u'c', u'a', u'f', 0xDCE9})},
        FileTextCase{"Overlong", "\xC0\xAF", Units({0xDCC0, 0xDCAF})},
        FileTextCase{"Surrogate", "\xED\xA0\x80", Units({0xDCED, 0xDCA0, 0xDC80})},
        FileTextCase{"BeyondUnicode", "\xF4\x90\x80\x80", Units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        FileTextCase{"Cut", "\xE3\x81", Units({0xDCE3, 0xDC81})},
        FileTextCase{"CutThenAscii", "\xE3\x81x", Units({0xDCE3, 0xDC81, u'x'})},
        FileTextCase{"PairBesideEscape", "\xF0\x90\x8C\x80\x80", Units({0xD800, 0xDF00, 0xDC80})},
        FileTextCase{"LastCharacters", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
                     Units({0xFFFF, 0xDBFF, 0xDFFF})}),
    [](const testing::TestParamInfo<FileTextCase>& param) { return param.param.name; });

TEST(FileTextOfTyped, ALoneSurrogateNoByteStandsBehindBecomesTheReplacementCharacter) {
    // Escapes stand for bytes from 80 up and so begin at 0xDC80. 0xD800 and 0xDC10 are outside
    // that range and each becomes the three bytes EF BF BD. The literal is split before the b,
    // which would otherwise be read as another hex digit.
    EXPECT_EQ(FileBytesFromText(Units({u'a', 0xD800, u'b', 0xDC10})), "a\xEF\xBF\xBD"
                                                                      "b\xEF\xBF\xBD");
}

TEST_F(IniGTFixture, FullSaveKeepsEverythingElseInTheFile) {
    // Comments, a blank line, an unknown key and a foreign section, all with Windows line ends:
    // none of it is the store's own, and all of it must survive a save.
    const QByteArray before = "; Dorrik\r\n"
                              "[CONFIG]\r\n"
                              "handcolor=0x00000000\r\n"
                              "Unknown=keep me\r\n"
                              "\r\n"
                              "[Plugins]\r\n"
                              "x=1\r\n"
                              "[system]\r\n"
                              "# the program to start\r\n"
                              "OPTION=\xA2old\xA3\r\n";
    WriteFileBytes(Path(), before);
    // Names are matched without regard to case, so this replaces the value of "handcolor" under
    // [CONFIG] and keeps the spelling in the file.
    FIni.WriteColor("Config", "HandColor", clRed);
    FIni.WriteString("System", "Option", "-OnlyDraw");
    FIni.WriteBool("Wave", "Chime", true);
    // Only the two values change where they stand. The new section goes to the end and takes over
    // the line ends of the file.
    EXPECT_EQ(ReadFileBytes(Path()),
              QByteArray(before).replace("0x00000000", "0x000000FF").replace("old", "-OnlyDraw") +
                  "[Wave]\r\nChime=1\r\n");
}

} // namespace
