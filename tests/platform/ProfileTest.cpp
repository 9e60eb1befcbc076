#include "platform/profile/IniFile.h"

#include "ExpectError.h"
#include "FileBytes.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace platform;

namespace {

// One INI file in a fresh folder per test.
class ProfileFile : public testing::Test {
protected:
    QString Path() const { return FDir.filePath(QStringLiteral("Dorrik.ini")); }
    TIniFile Ini() const { return TIniFile(Path()); }

    void ExpectWriteRefused(TIniFile& ini, const QByteArray& section, const QByteArray& key,
                            const QByteArray& value) {
        ExpectError<EIniFileException>([&] { ini.WriteString(section, key, value); },
                                       ini.FileName() + QStringLiteral(" に書き込めません"));
    }

    QTemporaryDir FDir;
};

const QByteArray HandWritten = "; Dorrik settings\r\n"
                               "[config]\r\n"
                               "  HandColor = 0x000000FF\r\n"
                               "Chime=1\r\n"
                               "#Chime=0\r\n"
                               "note without equals\r\n"
                               "Empty=\r\n"
                               "Chime=2\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "Key=other\r\n"
                               "[CONFIG]\r\n"
                               "Late=x\r\n";

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

class ProfileRead : public ProfileFile, public testing::WithParamInterface<ReadCase> {};

TEST_P(ProfileRead, FindsTheFirstKeyOfTheFirstSection) {
    WriteFileBytes(Path(), HandWritten);
    const ReadCase& c = GetParam();
    EXPECT_EQ(Ini().ReadString(c.section, c.key, "<default>"), QByteArray(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Keys, ProfileRead,
                         testing::Values(ReadCase{"Config", "Chime", "1"},
                                         ReadCase{"CONFIG", "chime", "1"},
                                         ReadCase{"Config", "HandColor", " 0x000000FF"},
                                         ReadCase{" Config ", " HandColor ", " 0x000000FF"},
                                         ReadCase{"Config", "Empty", ""},
                                         ReadCase{"Other", "Key", "other"},
                                         ReadCase{"Config", "Key", "<default>"},
                                         ReadCase{"Config", "#Chime", "<default>"},
                                         ReadCase{"Config", "note without equals", "<default>"},
                                         ReadCase{"Config", "Late", "<default>"},
                                         ReadCase{"Missing", "Chime", "<default>"}));

TEST_F(ProfileFile, MissingFileGivesTheDefault) {
    EXPECT_EQ(Ini().ReadString("Config", "Chime", "dflt"), "dflt");
    EXPECT_EQ(TIniFile(QString()).ReadString("Config", "Chime", ""), "");
    EXPECT_EQ(TIniFile(FDir.path()).ReadString("Config", "Chime", "dir"), "dir");
}

struct WriteCase {
    const char* name;
    QByteArray before;
    const char* section;
    const char* key;
    QByteArray after;
};

class ProfileWrite : public ProfileFile, public testing::WithParamInterface<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyThatValue) {
    const WriteCase& c = GetParam();
    WriteFileBytes(Path(), c.before);
    TIniFile ini = Ini();
    ini.WriteString(c.section, c.key, "NEW");
    EXPECT_EQ(ReadFileBytes(Path()), c.after);
    EXPECT_EQ(ini.ReadString(c.section, c.key, ""), "NEW");
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProfileWrite,
    testing::Values(
        WriteCase{"Replace", HandWritten, "CONFIG", "handcolor",
                  QByteArray(HandWritten).replace(" 0x000000FF", "NEW")},
        WriteCase{"AddKeyBeforeBlankLine", HandWritten, "config", "Added",
                  QByteArray(HandWritten).replace("Chime=2\r\n", "Chime=2\r\nAdded=NEW\r\n")},
        WriteCase{"AddSection", HandWritten, "Wave", "Wave1",
                  HandWritten + "[Wave]\r\nWave1=NEW\r\n"},
        WriteCase{"NoLastLineEnd", "[A]\nx=1", "A", "y", "[A]\nx=1\ny=NEW\n"},
        WriteCase{"NoLastLineEndNewSection", "[A]\nx=1", "B", "y", "[A]\nx=1\n[B]\ny=NEW\n"},
        WriteCase{"ReplaceLastLine", "[A]\nx=1", "a", "X", "[A]\nx=NEW"},
        WriteCase{"EmptyFile", "", "Config", "Opt", "[Config]\nOpt=NEW\n"},
        WriteCase{"EmptySection", "[A]\n[B]\n", "A", "k", "[A]\nk=NEW\n[B]\n"}),
    [](const testing::TestParamInfo<WriteCase>& param) { return std::string(param.param.name); });

TEST_F(ProfileFile, ReadsBackExactlyWhatWasWritten) {
    TIniFile ini = Ini();
    const QByteArray values[] = {"  spaced  ", "a=b;c", "\"quoted\"",     "\xA2\xE6\x99\x82\xA3",
                                 "[x]",        "",      "; not a comment"};
    for (const QByteArray& value : values) {
        ini.WriteString("System", "Option", value);
        EXPECT_EQ(ini.ReadString("System", "Option", "<default>"), value);
    }
    EXPECT_EQ(ReadFileBytes(Path()), "[System]\nOption=; not a comment\n");
}

TEST_F(ProfileFile, ReadsAtMost1023BytesAndNeverHalfACharacter) {
    TIniFile ini = Ini();
    const QByteArray ascii(1100, 'a');
    ini.WriteString("S", "Ascii", ascii);
    EXPECT_EQ(ini.ReadString("S", "Ascii", ""), ascii.left(1023));
    const QByteArray japanese = "x" + QString(400, QChar(0x3042)).toUtf8(); // 1 + 400 x 3 bytes
    ini.WriteString("S", "Kana", japanese);
    EXPECT_EQ(ini.ReadString("S", "Kana", ""), japanese.left(1 + 340 * 3));
}

TEST_F(ProfileFile, RefusesWhatCannotStandInOneLine) {
    WriteFileBytes(Path(), "[A]\nk=1\n");
    TIniFile ini = Ini();
    ExpectWriteRefused(ini, "A", "k", "two\nlines");
    ExpectWriteRefused(ini, "A", "k", "cr\r");
    ExpectWriteRefused(ini, "A", "k", QByteArray("nul\0", 4));
    ExpectWriteRefused(ini, "A", "k=v", "1");
    ExpectWriteRefused(ini, "A", "[k]", "1");
    ExpectWriteRefused(ini, "A", ";k", "1");
    ExpectWriteRefused(ini, "A", "  ", "1");
    ExpectWriteRefused(ini, "A]", "k", "1");
    ExpectWriteRefused(ini, "", "k", "1");
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\nk=1\n");
}

TEST_F(ProfileFile, FailedWriteReportsTheFullPath) {
    TIniFile missingFolder(FDir.filePath(QStringLiteral("no/such/Dorrik.ini")));
    ExpectWriteRefused(missingFolder, "A", "k", "1");
    TIniFile noName{QString()};
    ExpectWriteRefused(noName, "A", "k", "1");
    TIniFile folder(FDir.path());
    ExpectWriteRefused(folder, "A", "k", "1");
}

// Stands for a full disk: no file may grow beyond a few bytes while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit FOld{};
    void (*FOldSignal)(int) = nullptr;
};

TEST_F(ProfileFile, FullDiskKeepsTheOldFile) {
    WriteFileBytes(Path(), "[A]\nk=old\n");
    TIniFile ini = Ini();
    {
        FileSizeLimit full(16);
        ExpectWriteRefused(ini, "A", "k", QByteArray(100, 'n'));
    }
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\nk=old\n");
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Dorrik.ini")});
}

TEST_F(ProfileFile, LinkedFileIsWrittenThroughTheLink) {
    const QString real = FDir.filePath(QStringLiteral("real.ini"));
    WriteFileBytes(real, "[A]\nk=old\n");
    ASSERT_TRUE(QFile::link(real, Path()));
    TIniFile ini = Ini();
    ini.WriteString("A", "k", "new");
    EXPECT_TRUE(QFileInfo(Path()).isSymLink());
    EXPECT_EQ(ReadFileBytes(real), "[A]\nk=new\n");
}

TEST_F(ProfileFile, WriteReplacesTheFileAsAWhole) {
    WriteFileBytes(Path(), "[A]\nk=old\n");
    QFile held(Path());
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    TIniFile ini = Ini();
    ini.WriteString("A", "k", "new");
    // A reader that opened the file before the write still sees the whole old file.
    EXPECT_EQ(held.readAll(), "[A]\nk=old\n");
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\nk=new\n");
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Dorrik.ini")});
}

} // namespace
