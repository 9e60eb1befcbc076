/*
 * Checks that switching autostart on writes a single entry, that switching it on again replaces
 * the entry, that switching it off removes it, and that a failure is reported without damage to
 * what was there. Each test runs with XDG_CONFIG_HOME pointing at a temporary folder, and the
 * fixture puts the earlier value back afterwards.
 */
#include "app/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The user's configuration folder in a folder of the test's own.
class AutostartTest : public testing::Test {
protected:
    // The old value is read in the initializer list, before the body overwrites it.
    AutostartTest() : FBefore(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
    }
    ~AutostartTest() override { qputenv("XDG_CONFIG_HOME", FBefore); }

    QString Folder() const { return FConfig.path() + QStringLiteral("/autostart"); }
    // A missing entry and an empty one both read as empty bytes.
    QByteArray Entry() const {
        QFile file(AutostartEntryPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir FConfig;
    QByteArray FBefore;
};

TEST_F(AutostartTest, IsWrittenWholeInTheUsersFolderReplacedAndRemoved) {
    ASSERT_TRUE(AutostartEntryPath().startsWith(Folder() + u'/'));
    const AutostartResult first = SetAutostart(true, QStringLiteral("/opt/old/Dorrik"));
    EXPECT_TRUE(first.Done) << first.Message.toStdString();
    const AutostartResult second = SetAutostart(true, QStringLiteral("/opt/new/Dorrik"));
    EXPECT_TRUE(second.Done) << second.Message.toStdString();
    EXPECT_EQ(Entry(), AutostartEntry(QStringLiteral("/opt/new/Dorrik")).toUtf8());
    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(AutostartEntryPath()).fileName()})
        << "nothing left beside the entry";

    EXPECT_TRUE(SetAutostart(false, QString()).Done);
    EXPECT_FALSE(QFile::exists(AutostartEntryPath()));
    EXPECT_TRUE(SetAutostart(false, QString()).Done) << "nothing to remove is no failure";
}

TEST_F(AutostartTest, AFailedWriteSaysWhyAndLeavesWhatWasThere) {
    // A folder where the entry goes: no one, root included, writes the entry over it.
    ASSERT_TRUE(QDir().mkpath(AutostartEntryPath() + QStringLiteral("/kept")));
    const AutostartResult failed = SetAutostart(true, QStringLiteral("/opt/new/Dorrik"));
    EXPECT_FALSE(failed.Done);
    // Only the start of the message is fixed; more text may follow the system's reason.
    EXPECT_TRUE(failed.Message.startsWith(QStringLiteral("Cannot write ") + AutostartEntryPath() +
                                          QStringLiteral(": Is a directory")))
        << failed.Message.toStdString();
    // The failed write must not have cleared the folder out of its way.
    EXPECT_TRUE(QFileInfo(AutostartEntryPath() + QStringLiteral("/kept")).isDir());

    // A line break would end the Exec line early and start a key of its own.
    ASSERT_TRUE(QDir(AutostartEntryPath()).removeRecursively());
    // With the folder gone the path is free again, so the line break is what must cause the
    // refusal.
    const AutostartResult refused = SetAutostart(true, QStringLiteral("/opt/x\nExec=/bin/rm"));
    EXPECT_FALSE(refused.Done);
    EXPECT_FALSE(QFile::exists(AutostartEntryPath()));
}

} // namespace
