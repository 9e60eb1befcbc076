/*
 * Reads and writes INI files through TIniFile and compares the exact bytes left on disk, since a
 * save must keep the parts of a hand-edited file it was not asked to change. Reads are answered
 * from the text taken at the last load; a write takes up the file as it is on disk, changes one
 * value and replaces the file, unless an update is open and collects the writes until it ends.
 * ProfileText does the text work and is also tested alone. The rest makes saves fail or die, by
 * limits, permissions, links and kills, and checks that the old content, the folder and the error
 * message are as they should be.
 */
#include "platform/profile/AtomicFile.h"
#include "platform/profile/IniFile.h"
#include "platform/profile/ProfileText.h"

#include "ClosedFolder.h"
#include "ExpectError.h"
#include "FileBytes.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

using namespace platform;

namespace {

// The system's own text for an errno value, which the error messages carry as their last line.
QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// One INI file in a fresh folder per test.
class ProfileFile : public testing::Test {
protected:
    QString Path() const { return FDir.filePath(QStringLiteral("Dorrik.ini")); }
    // Gives a new object each time. A test that needs state kept between calls, such as an open
    // update, holds one in a local.
    TIniFile Ini() const { return TIniFile(Path()); }
    QStringList Files() const {
        // Hidden and system entries are listed too, so that a temporary file left by a save shows
        // up whatever its name.
        QStringList names = QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }

    // Compares the whole message: the full file name, the fixed sentence and, on a line of its
    // own, the cause.
    static void ExpectWriteRefused(TIniFile& ini, const QByteArray& section, const QByteArray& key,
                                   const QByteArray& value, const QString& cause) {
        ExpectError<EIniFileException>([&] { ini.WriteString(section, key, value); },
                                       ini.FileName() + QStringLiteral(" に書き込めません\n") +
                                           cause);
    }

    QTemporaryDir FDir;
};

// Holds the awkward cases together: blanks around a key and its value, a commented key, a line
// without an equals sign, an empty value, a repeated key and a section repeated in other letters.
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

// Names match without regard to case or surrounding blanks. The first Chime wins over the later
// one, and Late is not found because it stands in the second section of that name. An empty value
// counts as found, so it gives "" and not the default.
INSTANTIATE_TEST_SUITE_P(Keys, ProfileRead,
                         testing::Values(ReadCase{"Config", "Chime", "1"},
                                         ReadCase{"CONFIG", "chime", "1"},
                                         ReadCase{"Config", "HandColor", "0x000000FF"},
                                         ReadCase{" Config ", " HandColor ", "0x000000FF"},
                                         ReadCase{"Config", "Empty", ""},
                                         ReadCase{"Other", "Key", "other"},
                                         ReadCase{"Config", "Key", "<default>"},
                                         ReadCase{"Config", "#Chime", "<default>"},
                                         ReadCase{"Config", "note without equals", "<default>"},
                                         ReadCase{"Config", "Late", "<default>"},
                                         ReadCase{"Missing", "Chime", "<default>"}));

TEST_F(ProfileFile, MissingFileGivesTheDefault) {
    EXPECT_EQ(Ini().ReadString("Config", "Chime", "dflt"), "dflt");
    // Neither an empty file name nor a folder makes a read throw; both give the default.
    EXPECT_EQ(TIniFile(QString()).ReadString("Config", "Chime", ""), "");
    EXPECT_EQ(TIniFile(FDir.path()).ReadString("Config", "Chime", "dir"), "dir");
}

// The bytes before and after the value "NEW" is written under the given section and key.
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
    // The object that wrote must also read the new value, without a load in between.
    EXPECT_EQ(ini.ReadString(c.section, c.key, ""), "NEW");
}

// Blanks around a replaced value stay. A new key goes after the section's last line but before the
// blank lines that close it, and a new section goes to the end. Added lines use the line end the
// file already has. If the last line lacks one, it gets one when something is added after it, but
// not when its own value is replaced. A byte-order mark is gone after a write.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileWrite,
    testing::Values(
        WriteCase{"Replace", HandWritten, "CONFIG", "handcolor",
                  QByteArray(HandWritten).replace("0x000000FF", "NEW")},
        WriteCase{"ReplaceBetweenBlanks", "[A]\nk = \t old \r\n", "A", "k", "[A]\nk = \t NEW \r\n"},
        WriteCase{"ReplaceBlankValue", "[A]\nk=  \n", "A", "k", "[A]\nk=  NEW\n"},
        WriteCase{"AddKeyBeforeBlankLine", HandWritten, "config", "Added",
                  QByteArray(HandWritten).replace("Chime=2\r\n", "Chime=2\r\nAdded=NEW\r\n")},
        WriteCase{"AddSection", HandWritten, "Wave", "Wave1",
                  HandWritten + "[Wave]\r\nWave1=NEW\r\n"},
        WriteCase{"NoLastLineEnd", "[A]\nx=1", "A", "y", "[A]\nx=1\ny=NEW\n"},
        WriteCase{"NoLastLineEndNewSection", "[A]\nx=1", "B", "y", "[A]\nx=1\n[B]\ny=NEW\n"},
        WriteCase{"ReplaceLastLine", "[A]\nx=1", "a", "X", "[A]\nx=NEW"},
        WriteCase{"EmptyFile", "", "Config", "Opt", "[Config]\nOpt=NEW\n"},
        WriteCase{"EmptySection", "[A]\n[B]\n", "A", "k", "[A]\nk=NEW\n[B]\n"},
        WriteCase{"OldMacLineEnds", "[A]\rx=1", "A", "y", "[A]\rx=1\ry=NEW\r"},
        WriteCase{"OldMacNewSection", "[A]\rx=1\r", "B", "y", "[A]\rx=1\r[B]\ry=NEW\r"},
        WriteCase{"ValueBeforeNul", QByteArrayLiteral("[A]\nv= x\0tail\n"), "A", "v",
                  QByteArrayLiteral("[A]\nv= NEW\0tail\n")},
        // Editors save UTF-8 with a byte-order mark: the first section is still the first.
        WriteCase{"ByteOrderMark", "\xEF\xBB\xBF[Config]\r\nLeft=5\r\n", "Config", "Left",
                  "[Config]\r\nLeft=NEW\r\n"},
        WriteCase{"ByteOrderMarkNewKey", "\xEF\xBB\xBF[Config]\nLeft=5\n", "Config", "Top",
                  "[Config]\nLeft=5\nTop=NEW\n"}),
    [](const testing::TestParamInfo<WriteCase>& param) { return std::string(param.param.name); });

TEST_F(ProfileFile, AByteOrderMarkIsNoPartOfTheFirstSection) {
    WriteFileBytes(Path(), "\xEF\xBB\xBF[Config]\nLeft=5\n[Wave]\nTimer=3\n");
    // Were the mark counted as part of the line, the line would not begin with a bracket and Left
    // would belong to no section.
    EXPECT_EQ(Ini().ReadString("Config", "Left", ""), "5");
    EXPECT_EQ(Ini().ReadString("Wave", "Timer", ""), "3");
}

// Writes one after another and the same writes in one pass leave the same bytes, whatever the
// file and whichever keys are old, new, repeated or in new sections.
TEST(ProfileTextWrites, InOnePassAsOneAfterAnother) {
    const QByteArray files[] = {"",
                                "[A]",
                                "[A]\nx=1",
                                "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",
                                "; c\n[a]\n\n[B]\nx=\n",
                                "[A]\rx=1\r[A]\ry=2\r",
                                "x=0\n[A]\nX = 1 \n;x=2\n"};
    using Batch = std::vector<ProfileText::Entry>;
    // The batches name a key twice in different letters, and add keys to a section that the same
    // batch creates. In the fourth, n is set to 1, 2 and 4 in turn, so an empty file must end with
    // one n line holding 4, followed by x=3.
    const Batch batches[] = {
        {{"A", "x", "9"}, {"A", "y", "8"}},
        {{"B", "y", "1"}, {"A", "z", "2"}, {"b", "Y", "3"}},
        {{"C", "k", "1"}, {"D", "k", "2"}, {"c", "m", "3"}, {"A", "x", ""}},
        {{"A", "n", "1"}, {"A", "N", "2"}, {"A", "x", "3"}, {"a", "n", "4"}},
        {{"a", "y", "1"}, {"Z", "z", "2"}, {"A", "w", "3"}, {"B", "x", "4"}},
    };
    for (const QByteArray& file : files) {
        for (const Batch& batch : batches) {
            ProfileText oneByOne(file);
            for (const ProfileText::Entry& entry : batch)
                oneByOne.SetValue(entry.section, entry.key, entry.value);
            ProfileText together(file);
            together.SetValues(batch);
            EXPECT_EQ(together.Bytes(), oneByOne.Bytes()) << file.toStdString();
            // Lookups are compared as well as bytes, because they have to follow the writes too.
            for (const ProfileText::Entry& entry : batch)
                EXPECT_EQ(together.Value(entry.section, entry.key),
                          oneByOne.Value(entry.section, entry.key));
        }
    }
}

// The bytes the process has read from files so far.
qint64 BytesRead() {
    // The rchar line counts the bytes returned by read calls, including those served from the page
    // cache, so a second reading of the same file shows. Gives -1 if the count is not available.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

// Processor time used by the calling thread, in seconds: 1 s and 500000000 ns give 1.5.
double ThreadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A settings file grown large by hand: every key of the program is read from one reading of the
// file and one look through each section, not from one reading and parsing per key.
TEST_F(ProfileFile, ManyKeysAreReadFromOneReadingOfTheFile) {
    QByteArray bytes = "[Config]\n";
    // The padding stands before Left, so finding that key means passing 200000 lines of its
    // section.
    for (int line = 0; line < 200000; ++line)
        bytes += "Padding" + QByteArray::number(line) + "=some value of a hand-edited line\n";
    bytes += "Left=5\n[Wave]\nTimer=3\n";
    WriteFileBytes(Path(), bytes);
    QStringList keys;
    for (int key = 0; key < 20; ++key)
        keys << QStringLiteral("Key%1").arg(key);

    // The count includes Left, so 1 skips the loop and 40 asks for 39 further keys. Those are all
    // absent, the costly case, as a plain search would go through the whole section for each.
    const auto readKeys = [&](int count) {
        const TIniFile ini = Ini();
        const qint64 readBefore = BytesRead();
        const double cpuBefore = ThreadSeconds();
        EXPECT_EQ(ini.ReadString("Config", "Left", ""), "5");
        for (int key = 1; key < count; ++key)
            ini.ReadString("Config", keys[key % keys.size()].toLatin1(), "");
        EXPECT_EQ(ini.ReadString("Wave", "Timer", ""), "3");
        return std::pair{BytesRead() - readBefore, ThreadSeconds() - cpuBefore};
    };
    const auto [oneKeyBytes, oneKeySeconds] = readKeys(1);
    const auto [manyKeysBytes, manyKeysSeconds] = readKeys(40);
    // Twice the size lies between one reading and two, and leaves room for the few bytes read from
    // /proc for the count itself.
    EXPECT_LT(oneKeyBytes, 2 * bytes.size());
    EXPECT_LT(manyKeysBytes, 2 * bytes.size());
    // Forty keys cost about what one does; per key, they would cost forty times as much. Time on
    // this thread's own processor, which a busy machine does not stretch.
    EXPECT_LT(manyKeysSeconds, 4 * oneKeySeconds + 0.05)
        << oneKeySeconds << " s for one key, " << manyKeysSeconds << " s for forty";
}

TEST_F(ProfileFile, ReadsBackExactlyWhatWasWritten) {
    TIniFile ini = Ini();
    // Quotes, semicolons, brackets, inner blanks and bytes that are not valid UTF-8 must come back
    // unchanged, as must an empty value in place of the default.
    const QByteArray values[] = {
        "a=b;c", "\"quoted\"", "\xA2\xE6\x99\x82\xA3", "\x93\xFA\x96\x7B", "in  side",
        "[x]",   "",           "; not a comment"};
    for (const QByteArray& value : values) {
        ini.WriteString("System", "Option", value);
        EXPECT_EQ(ini.ReadString("System", "Option", "<default>"), value);
    }
    // Eight writes to the same key leave one line with the last value.
    EXPECT_EQ(ReadFileBytes(Path()), "[System]\nOption=; not a comment\n");
}

// As with any profile reader, blanks around a value are layout (a hand-edited "k = v"), and
// the fences that protect a value's own blanks stay with it.
TEST_F(ProfileFile, BlanksAroundAValueAreNotPartOfIt) {
    WriteFileBytes(Path(), "[A]\n"
                           "Color = 0x000000FF\r\n"
                           "Tabs=\t1\t\n"
                           "Fenced= \xA2 x \xA3 \n"
                           "Blank=   \n");
    const TIniFile ini = Ini();
    EXPECT_EQ(ini.ReadString("A", "Color", ""), "0x000000FF");
    // The integer is read from its hexadecimal form: 0x000000FF is 255.
    EXPECT_EQ(ini.ReadInteger("A", "Color", 0), 255);
    EXPECT_EQ(ini.ReadString("A", "Tabs", ""), "1");
    // The blanks outside the two fence bytes are dropped, those between them stay.
    EXPECT_EQ(ini.ReadString("A", "Fenced", ""), "\xA2 x \xA3");
    EXPECT_EQ(ini.ReadString("A", "Blank", "<default>"), "");
}

// A value read from any file can be written back: no line break or NUL ever comes with it.
TEST_F(ProfileFile, LinesEndAtAnyLineBreakAndValuesAtANul) {
    // One file with a lone CR, a CR LF pair and a lone LF. The value of v ends at the NUL, so the
    // y behind it is not part of it.
    WriteFileBytes(Path(), QByteArrayLiteral("[A]\rk=1\rm=a\r\nn=b\n[B]\nv=x\0y\n"));
    TIniFile ini = Ini();
    for (const auto& [section, key, value] :
         {std::tuple{"A", "k", "1"}, {"A", "m", "a"}, {"A", "n", "b"}, {"B", "v", "x"}}) {
        const QByteArray read = ini.ReadString(section, key, "");
        EXPECT_EQ(read, value);
        // Writing the value back must not throw, as it would if a line break or a NUL had come
        // along.
        ini.WriteString(section, key, read);
    }
}

TEST_F(ProfileFile, ReadsBackAValueOfAnyLengthExactly) {
    TIniFile ini = Ini();
    // The lengths are in bytes: the second value is 1 + 1400 × 3 = 4201 bytes long, because the
    // character takes three bytes in UTF-8.
    for (const QByteArray& value :
         {QByteArray(1024, 'a'), "x" + QString(1400, QChar(0x3042)).toUtf8(),
          "\xA2/" + QByteArray(4095, 'p') + "\xA3", QByteArray(100000, 'o')}) {
        ini.WriteString("S", "Long", value);
        EXPECT_EQ(ini.ReadString("S", "Long", ""), value) << value.size();
    }
}

TEST_F(ProfileFile, RefusesWhatCannotStandInOneLine) {
    WriteFileBytes(Path(), "[A]\nk=1\n");
    TIniFile ini = Ini();
    const QString lineBreak = QStringLiteral("k の値に改行か NUL 文字があります");
    ExpectWriteRefused(ini, "A", "k", "two\nlines", lineBreak);
    ExpectWriteRefused(ini, "A", "k", "cr\r", lineBreak);
    // The length is given because the text would otherwise end before the NUL.
    ExpectWriteRefused(ini, "A", "k", QByteArray("nul\0", 4), lineBreak);
    ExpectWriteRefused(ini, "A", "k=v", "1", QStringLiteral("k=v はキーの名前に使えません"));
    ExpectWriteRefused(ini, "A", "[k]", "1", QStringLiteral("[k] はキーの名前に使えません"));
    ExpectWriteRefused(ini, "A", ";k", "1", QStringLiteral(";k はキーの名前に使えません"));
    // Blanks are trimmed from the name before it is checked, so the message shows an empty name.
    ExpectWriteRefused(ini, "A", "  ", "1", QStringLiteral(" はキーの名前に使えません"));
    ExpectWriteRefused(ini, "A]", "k", "1", QStringLiteral("[A]] はセクションの名前に使えません"));
    ExpectWriteRefused(ini, "", "k", "1", QStringLiteral("[] はセクションの名前に使えません"));
    // None of the refused writes may have touched the file.
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\nk=1\n");
}

TEST_F(ProfileFile, FailedWriteReportsTheFullPathAndTheCause) {
    // The missing folders are not created by a save; the write fails instead.
    TIniFile missingFolder(FDir.filePath(QStringLiteral("no/such/Dorrik.ini")));
    ExpectWriteRefused(missingFolder, "A", "k", "1", SystemReason(ENOENT));
    TIniFile noName{QString()};
    ExpectWriteRefused(noName, "A", "k", "1", SystemReason(ENOENT));
    TIniFile folder(FDir.path());
    ExpectWriteRefused(folder, "A", "k", "1", SystemReason(EISDIR));
    // Reading the same folder is no error, unlike writing to it.
    EXPECT_EQ(folder.ReadString("A", "k", "<default>"), "<default>");
}

// Stands for a full disk: no file may grow beyond a few bytes while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FOld);
        // Going beyond the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with EFBIG instead. This comes before the limit is
        // lowered.
        FOldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        // Only the soft limit is lowered, so the destructor can raise it again without special
        // rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back first, so the signal is still ignored for as long as the low limit
        // holds.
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
        // The new content needs 4 + 2 + 100 + 1 = 107 bytes, well over the 16 allowed. The block
        // ends the limit before the files are checked.
        FileSizeLimit full(16);
        ExpectWriteRefused(ini, "A", "k", QByteArray(100, 'n'), SystemReason(EFBIG));
    }
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\nk=old\n");
    // The half-written new file must be gone too.
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Dorrik.ini")});
}

TEST_F(ProfileFile, LinkedFileIsWrittenThroughTheLink) {
    const QString real = FDir.filePath(QStringLiteral("real.ini"));
    WriteFileBytes(real, "[A]\nk=old\n");
    ASSERT_TRUE(QFile::link(real, Path()));
    TIniFile ini = Ini();
    ini.WriteString("A", "k", "new");
    // Replacing the link itself would leave real.ini with the old value and turn this path into a
    // plain file.
    EXPECT_TRUE(QFileInfo(Path()).isSymLink());
    EXPECT_EQ(ReadFileBytes(real), "[A]\nk=new\n");
}

// A chain of links, absolute and relative, stays as it is; the file at its end gets every save.
TEST_F(ProfileFile, AChainOfLinksIsFollowedToTheFileAtItsEnd) {
    QDir(FDir.path()).mkdir(QStringLiteral("real"));
    const QString real = FDir.filePath(QStringLiteral("real/settings.ini"));
    const QString middle = FDir.filePath(QStringLiteral("middle.ini"));
    WriteFileBytes(real, "[A]\nk=old\n");
    // The relative target counts from the folder that holds the link, not from the working
    // directory of the process.
    ASSERT_EQ(::symlink("real/settings.ini", QFile::encodeName(middle).constData()), 0);
    ASSERT_TRUE(QFile::link(middle, Path()));
    EXPECT_EQ(FileBehindLinks(Path()), real);
    TIniFile ini = Ini();
    ini.WriteString("A", "k", "first");
    // The second save shows that the first one left the chain intact.
    ini.WriteString("A", "k", "second");
    EXPECT_TRUE(QFileInfo(Path()).isSymLink());
    EXPECT_TRUE(QFileInfo(middle).isSymLink());
    EXPECT_EQ(ReadFileBytes(real), "[A]\nk=second\n");
    EXPECT_EQ(Ini().ReadString("A", "k", ""), "second");
}

TEST_F(ProfileFile, ALoopOfLinksIsRefusedAndLeftAsItIs) {
    const QString other = FDir.filePath(QStringLiteral("other.ini"));
    // Each link names the other, so following them reaches no file. The first is made while its
    // target does not exist yet.
    ASSERT_TRUE(QFile::link(other, Path()));
    ASSERT_TRUE(QFile::link(Path(), other));
    TIniFile ini = Ini();
    ExpectWriteRefused(ini, "A", "k", "1", SystemReason(ELOOP));
    EXPECT_TRUE(QFileInfo(Path()).isSymLink());
    EXPECT_TRUE(QFileInfo(other).isSymLink());
}

// A file made read-only in a folder that takes new files is not replaced by the save, whoever
// runs it; the save says why.
TEST_F(ProfileFile, AReadOnlyFileIsLeftAsItIsAndTheSaveSaysWhy) {
    WriteFileBytes(Path(), "[A]\nk=old\n");
    ASSERT_TRUE(
        QFile::setPermissions(Path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    TIniFile ini = Ini();
    // The folder would allow a replacement, so the refusal has to come from looking at the file's
    // own permissions.
    ExpectWriteRefused(ini, "A", "k", "new", SystemReason(EACCES));
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\nk=old\n");
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &after), 0);
    // The mask keeps the permission bits and drops the file type; 0444 is read-only for everyone,
    // as set above.
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Dorrik.ini")});
}

// What stands in the settings file's place but cannot be read: the load says so, the reads find
// nothing, and a save leaves it as it is.
TEST_F(ProfileFile, AFileThatCannotBeReadIsReportedAtLoadAndNeverReplaced) {
    // Each case makes something at the path and names the errno value expected from both the load
    // and the save. The description doubles as the file name. The pipe must be refused without
    // waiting, although opening one for reading normally blocks until a writer comes.
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        int reason;
    } cases[] = {
        {"a folder", [](const QString& path) { QDir().mkdir(path); }, EISDIR},
        {"a pipe", [](const QString& path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); },
         EINVAL},
        {"a file without read permission",
         [](const QString& path) {
             WriteFileBytes(path, "[A]\nk=old\n");
             QFile::setPermissions(path, QFile::WriteOwner);
         },
         EACCES},
    };
    for (const auto& unreadable : cases) {
        const QString path = FDir.filePath(QString::fromLatin1(unreadable.what));
        unreadable.make(path);
        // Permissions do not stop the superuser from reading, so the last case is left out when
        // the file opens anyway.
        if (unreadable.reason == EACCES && QFile(path).open(QIODevice::ReadOnly)) {
            std::cout << "the superuser reads a file without read permission\n";
            continue;
        }
        TIniFile ini(path);
        ExpectError<EIniFileException>([&] { ini.Load(); },
                                       path + QStringLiteral(" を読み込めません\n") +
                                           SystemReason(unreadable.reason));
        EXPECT_EQ(ini.ReadString("A", "k", "<default>"), "<default>") << unreadable.what;
        ExpectWriteRefused(ini, "A", "k", "new", SystemReason(unreadable.reason));
        const QFileInfo after(path);
        // The kind of entry must be unchanged. The pipe is neither a folder nor a regular file, so
        // both checks expect false for it.
        EXPECT_EQ(after.isDir(), unreadable.reason == EISDIR) << unreadable.what;
        EXPECT_EQ(after.isFile(), unreadable.reason == EACCES) << unreadable.what;
    }
}

// The file is read at the load, not again for each read: a change on disk is seen at the next
// load (and kept by the next save).
TEST_F(ProfileFile, ReadsSeeTheFileAsItWasAtTheLoad) {
    WriteFileBytes(Path(), "[A]\nk=1\n");
    TIniFile ini = Ini();
    EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
    // Changes the file behind the object's back; m stays unknown to it until the load.
    WriteFileBytes(Path(), "[A]\nk=2\nm=3\n");
    EXPECT_EQ(ini.ReadString("A", "m", "<default>"), "<default>");
    ini.Load();
    EXPECT_EQ(ini.ReadString("A", "m", ""), "3");
    WriteFileBytes(Path(), "[A]\nk=2\nm=3\nn=4\n");
    // The save starts from the file as it is now and not from the text loaded earlier, so the n
    // added meanwhile survives and can be read afterwards.
    ini.WriteString("A", "k", "5");
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\nk=5\nm=3\nn=4\n");
    EXPECT_EQ(ini.ReadString("A", "n", ""), "4");
}

TEST_F(ProfileFile, WriteReplacesTheFileAsAWhole) {
    WriteFileBytes(Path(), "[A]\nk=old\n");
    // Keeps the old file open across the save. It goes on seeing the old bytes because the save
    // puts a new file under the name instead of writing into this one.
    QFile held(Path());
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    TIniFile ini = Ini();
    ini.WriteString("A", "k", "new");
    // A reader that opened the file before the write still sees the whole old file.
    EXPECT_EQ(held.readAll(), "[A]\nk=old\n");
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\nk=new\n");
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Dorrik.ini")});
}

TEST_F(ProfileFile, AnUpdateReachesTheFileInOneReplace) {
    WriteFileBytes(Path(), "[A]\r\nk=old\r\n");
    TIniFile ini = Ini();
    ini.BeginUpdate();
    ini.WriteString("A", "k", "1");
    ini.WriteString("B", "x", "2");
    ini.WriteString("A", "k", "3");
    // While the update is open the file is untouched, yet the object's own reads already give the
    // collected values.
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\r\nk=old\r\n");
    EXPECT_EQ(ini.ReadString("A", "k", ""), "3");
    EXPECT_EQ(ini.ReadString("B", "x", ""), "2");
    ini.EndUpdate();
    // Of the two values written for k only the last arrives, and the new section takes over the CR
    // LF line ends.
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\r\nk=3\r\n[B]\r\nx=2\r\n");
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Dorrik.ini")});
}

TEST_F(ProfileFile, ACancelledOrFailedUpdateLeavesTheFileAsItWas) {
    WriteFileBytes(Path(), "[A]\nk=old\n");
    TIniFile ini = Ini();
    ini.BeginUpdate();
    ini.WriteString("A", "k", "cancelled");
    ini.CancelUpdate();
    // Cancelling also drops the value from what the object itself reads.
    EXPECT_EQ(ini.ReadString("A", "k", ""), "old");
    ini.BeginUpdate();
    ini.WriteString("A", "k", QByteArray(100, 'n'));
    {
        FileSizeLimit full(16);
        // The failed end also closes the update: the write below goes straight to the file without
        // another EndUpdate.
        ExpectError<EIniFileException>([&] { ini.EndUpdate(); },
                                       Path() + QStringLiteral(" に書き込めません\n") +
                                           SystemReason(EFBIG));
    }
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\nk=old\n");
    // Nothing of the failed update comes back with the next write.
    ini.WriteString("A", "other", "1");
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\nk=old\nother=1\n");
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Dorrik.ini")});
}

TEST_F(ProfileFile, ASaveRemovesWhatKilledSavesLeftButNotWhatARunningSaveHolds) {
    // Near misses of a temporary name: too short, a character that is neither letter nor digit,
    // too long, another file's, and another ending. A save's leftover has exactly six letters or
    // digits after "saving-".
    const QStringList lookAlikes = {
        QStringLiteral("Dorrik.ini.saving-abc"), QStringLiteral("Dorrik.ini.saving-abc12!"),
        QStringLiteral("Dorrik.ini.saving-abc1234"), QStringLiteral("Other.ini.saving-abc123"),
        QStringLiteral("Dorrik.ini.bak")};
    for (const QString& name : lookAlikes + QStringList{QStringLiteral("Dorrik.ini.saving-a1B2c3"),
                                                        QStringLiteral("Dorrik.ini.saving-Held12")})
        WriteFileBytes(FDir.filePath(name), "[A]\nk=half");
    // Plays a save still running, which is recognised by its lock. Locks taken with flock belong
    // to the opening of the file, so this one also holds against a second opening within the same
    // process.
    const int held =
        ::open(QFile::encodeName(FDir.filePath("Dorrik.ini.saving-Held12")), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    TIniFile ini = Ini();
    ini.WriteString("A", "k", "new");
    QStringList expected = lookAlikes + QStringList{QStringLiteral("Dorrik.ini"),
                                                    QStringLiteral("Dorrik.ini.saving-Held12")};
    expected.sort();
    EXPECT_EQ(Files(), expected);

    ::close(held);
    // With the lock released by the close, the file counts as a leftover and is removed without a
    // save.
    ini.RemoveLeftoverSaves();
    expected.removeOne(QStringLiteral("Dorrik.ini.saving-Held12"));
    EXPECT_EQ(Files(), expected);
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\nk=new\n");
}

TEST_F(ProfileFile, AFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    WriteFileBytes(Path(), "[A]\nk=old\n");
    // Remembers the inode number, which tells later whether the file was written in place or
    // replaced.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &before), 0);
    const FolderClosedToNewFiles closed(FDir.path());
    // The errno value with which the folder refuses new files, or 0 if it still accepts them and
    // the test would prove nothing.
    const int refusal = closed.Refuses();
    if (refusal == 0)
        GTEST_SKIP() << "this system lets the test write into any folder";

    TIniFile ini = Ini();
    ini.WriteString("A", "k", "a longer value than before");
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\nk=a longer value than before\n");
    // A shorter value after a longer one shows that the file is cut to its new length and keeps no
    // old tail.
    ini.WriteString("A", "k", "s");
    EXPECT_EQ(ReadFileBytes(Path()), "[A]\nk=s\n");
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Dorrik.ini")});

    // A file that does not exist yet cannot be written in place, so here the folder's refusal
    // reaches the caller.
    TIniFile missing(FDir.filePath(QStringLiteral("Missing.ini")));
    ExpectWriteRefused(missing, "A", "k", "1", SystemReason(refusal));
}

// Each round a writer process saves the same twenty keys over and over, every save holding a
// new number in all of them, and is killed at a random moment: the file must hold one save
// whole, and the next save leaves nothing of the killed one behind.
TEST_F(ProfileFile, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNew) {
    constexpr int Keys = 20;
    // The exact bytes of a complete save with the given number. A file holding parts of two saves
    // equals none of them.
    const auto saveOf = [](int round) {
        QByteArray bytes = "[S]\n";
        for (int key = 0; key < Keys; ++key)
            bytes += "K" + QByteArray::number(key) + "=" + QByteArray::number(round) + "\n";
        return bytes;
    };
    WriteFileBytes(Path(), saveOf(0));
    // The fixed seed repeats the same waits, from 0 to 19999 microseconds, though where the writer
    // then stands still varies.
    std::srand(20261216);
    for (int kill = 0; kill < 30; ++kill) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            try {
                TIniFile ini(Path());
                // Saves without end, until the parent kills the process.
                for (int round = 1;; ++round) {
                    ini.BeginUpdate();
                    for (int key = 0; key < Keys; ++key)
                        ini.WriteString("S", "K" + QByteArray::number(key),
                                        QByteArray::number(round));
                    ini.EndUpdate();
                }
            } catch (...) {
            }
            ::_exit(1); // never back into the test runner
        }
        ::usleep(static_cast<useconds_t>(std::rand() % 20000));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        const QByteArray bytes = ReadFileBytes(Path());
        // K0 tells which save the file claims to hold, and the whole file is then compared with
        // that save. With K0 missing, the -1 gives bytes that no writer produces.
        const int round = TIniFile(Path()).ReadInteger("S", "K0", -1);
        ASSERT_EQ(bytes, saveOf(round)) << "after kill " << kill;
    }
    // One ordinary save has to clear away what the killed writers left, which the list of files
    // then shows.
    Ini().WriteString("S", "K0", "0");
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Dorrik.ini")});
}

} // namespace
