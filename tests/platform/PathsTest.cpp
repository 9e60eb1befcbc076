/*
 * Checks how file names are split and given a new extension, which names count as existing files,
 * and how the program's own path can be replaced. The splitting functions work on the text alone,
 * so the paths in the table need not exist.
 */
#include "platform/rtl/Paths.h"

#include "QtPrinters.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A name followed by the four results expected from it.
struct PathCase {
    const char* name;
    const char* path;
    const char* file;
    const char* dir;
    const char* withIni;
};

class FileNamePartsTest : public testing::TestWithParam<PathCase> {};

TEST_P(FileNamePartsTest, SplitsAtTheLastDelimiter) {
    const PathCase& c = GetParam();
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(ExtractFilePath(name), QString::fromUtf8(c.path));
    EXPECT_EQ(ExtractFileName(name), QString::fromUtf8(c.file));
    EXPECT_EQ(ExtractFileDir(name), QString::fromUtf8(c.dir));
    EXPECT_EQ(ChangeFileExt(name, QStringLiteral(".INI")), QString::fromUtf8(c.withIni));
}

// Only the slash delimits, so a name with backslashes is one file name. The folder loses its
// trailing slash except at the root. An extension starts at the last dot after the last slash:
// "/opt/v1.2/Dorrik" gets ".INI" appended, while "a.tar.gz" becomes "a.tar.INI".
INSTANTIATE_TEST_SUITE_P(
    Names, FileNamePartsTest,
    testing::Values(PathCase{"/opt/tools/ALARM.EXE", "/opt/tools/", "ALARM.EXE", "/opt/tools",
                             "/opt/tools/ALARM.INI"},
                    PathCase{"/opt/tools/Dorrik", "/opt/tools/", "Dorrik", "/opt/tools",
                             "/opt/tools/Dorrik.INI"},
                    PathCase{"/opt/v1.2/Dorrik", "/opt/v1.2/", "Dorrik", "/opt/v1.2",
                             "/opt/v1.2/Dorrik.INI"},
                    PathCase{"a.tar.gz", "", "a.tar.gz", "", "a.tar.INI"},
                    PathCase{"", "", "", "", ".INI"}, PathCase{"/x", "/", "x", "/", "/x.INI"},
                    PathCase{"/", "/", "", "/", "/.INI"},
                    PathCase{"dir/", "dir/", "", "dir", "dir/.INI"},
                    PathCase{"C:\\TOOLS\\A.EXE", "", "C:\\TOOLS\\A.EXE", "", "C:\\TOOLS\\A.INI"},
                    PathCase{"/home/時計/時計.exe", "/home/時計/", "時計.exe", "/home/時計",
                             "/home/時計/時計.INI"}));

TEST(FileExists, IsTrueForFilesOnly) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(FileExists(file.fileName()));
    // A folder exists but is no file.
    EXPECT_FALSE(FileExists(dir.path()));
    EXPECT_FALSE(FileExists(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(FileExists(QString()));
}

TEST(ExeName, IsReplaceable) {
    EXPECT_EQ(ExeName(), QCoreApplication::applicationFilePath());
    SetExeNameSource([] { return QStringLiteral("/opt/Dorrik"); });
    EXPECT_EQ(ExeName(), "/opt/Dorrik");
    // The source outlives the test that set it, so it is put back for whatever runs next in the
    // process.
    ResetExeNameSource();
    EXPECT_EQ(ExeName(), QCoreApplication::applicationFilePath());
}

} // namespace
