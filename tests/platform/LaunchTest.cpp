/*
 * Checks how a parameter text is split into arguments and what a launch request leads to. The
 * splitting is tested on texts alone. The launches go through DesktopLauncher: a probe program
 * reports the folder and arguments it was started with, and spies registered with QDesktopServices
 * record what is handed on to be opened instead of run.
 */
#include "platform/launch/DesktopLauncher.h"
#include "platform/launch/ShellExecute.h"

#include "ArgumentProbe.h"
#include "QtPrinters.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QUrl>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace platform;

namespace {

struct SplitCase {
    const char* parameters;
    QStringList arguments;
};

class SplitParametersTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitParametersTest, FollowsTheCommandLineRules) {
    EXPECT_EQ(SplitParameters(QString::fromUtf8(GetParam().parameters)), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitParametersTest,
    testing::Values(SplitCase{"", {}}, SplitCase{"   ", {}}, SplitCase{"-OnlyDraw", {"-OnlyDraw"}},
                    SplitCase{"  a \t b  ", {"a", "b"}},
                    SplitCase{"-f \"My Documents/a b.txt\" x", {"-f", "My Documents/a b.txt", "x"}},
                    SplitCase{"a\"b c\"d", {"ab cd"}}, SplitCase{"\"\"", {""}},
                    SplitCase{"a \"\" b", {"a", "", "b"}},
                    SplitCase{"\"say \\\"hi\\\"\"", {"say \"hi\""}},
                    SplitCase{"\"a \"\"quoted\"\" word\"", {"a \"quoted\" word"}},
                    SplitCase{"C:\\dir\\ \\\\\"x y\"", {"C:\\dir\\", "\\x y"}},
                    SplitCase{"a\\\\\\\"b", {"a\\\"b"}}, SplitCase{"\"open end", {"open end"}},
                    SplitCase{"'single quotes' stay", {"'single", "quotes'", "stay"}},
                    SplitCase{"時刻 です", {"時刻", "です"}}));

class DesktopLaunch : public testing::Test {
protected:
    void Launch(const QString& operation, const QString& file, const QString& parameters,
                const QString& directory) {
        FDesktop.Execute(operation, file, parameters, directory, SW_SHOW);
    }

    ArgumentProbe FProbe;
    DesktopLauncher FDesktop;
};

TEST_F(DesktopLaunch, StartsAProgramWithItsArgumentsInItsFolder) {
    QElapsedTimer timer;
    timer.start();
    Launch("Open", FProbe.Program(), "-OnlyDraw \"two words\"", FProbe.Folder());
    // Returning well before the program ends shows that Execute does not wait for it.
    EXPECT_LT(timer.elapsed(), 1500); // the program runs on for two seconds
    // The report begins with the working folder. Passing the expected folder through QDir removes
    // its trailing slash, so the two are written alike.
    EXPECT_EQ(FProbe.Report(),
              (QStringList{QDir(FProbe.Folder()).path(), "-OnlyDraw", "two words"}));
    // Started detached: the running program is no child of ours, so none can become a zombie.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(DesktopLaunch, FindsARelativeProgramInTheWorkingFolder) {
    // The bare name is found through the directory argument, and the empty parameters add no
    // argument to the report.
    Launch("Open", "probe.sh", "", FProbe.Folder());
    EXPECT_EQ(FProbe.Report(), QStringList{QDir(FProbe.Folder()).path()});
}

TEST_F(DesktopLaunch, StartsNothingForOtherVerbsOrMissingFiles) {
    Launch("Print", FProbe.Program(), "", FProbe.Folder());
    Launch("Open", "", "", FProbe.Folder());
    Launch("Open", FProbe.Folder() + "missing.sh", "", FProbe.Folder());
    EXPECT_FALSE(FProbe.Ran());
}

// Stands in for the desktop's opener of one address scheme.
class OpenerSpy : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, so Open has to remain a slot with exactly this name.
    explicit OpenerSpy(const QString& scheme) : FScheme(scheme) {
        QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    // Handlers are registered for the whole process, so the scheme is released before another test
    // opens something.
    ~OpenerSpy() override { QDesktopServices::unsetUrlHandler(FScheme); }

    QStringList Opened;

public slots:
    void Open(const QUrl& url) { Opened << url.toString(); }

private:
    QString FScheme;
};

TEST_F(DesktopLaunch, HandsDocumentsAndAddressesToTheOpener) {
    OpenerSpy mail(QStringLiteral("mailto"));
    OpenerSpy web(QStringLiteral("https"));
    OpenerSpy files(QStringLiteral("file"));
    Launch("Open", "mailto:someone@example.org", "", "");
    Launch("Open", "https://example.org/dorrik", "", "");
    // A folder is given as a plain path, yet it has to reach the opener as a file URL instead of
    // being run as a program.
    Launch("Open", FProbe.Folder(), "", "");
    EXPECT_EQ(mail.Opened, QStringList{"mailto:someone@example.org"});
    EXPECT_EQ(web.Opened, QStringList{"https://example.org/dorrik"});
    EXPECT_EQ(files.Opened, QStringList{QUrl::fromLocalFile(FProbe.Folder()).toString()});
    EXPECT_FALSE(FProbe.Ran());
}

} // namespace

#include "LaunchTest.moc"
