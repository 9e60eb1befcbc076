/*
 * Drives the form's menu items, buttons and labels as a user would, and checks the outcome in the
 * controls, the application icon and the calls recorded by the shell double. Each test first makes
 * the form through the fixture; TickAt needs that form to exist. Tests that look for date and time
 * tools narrow PATH to the test's folder, so the result does not depend on what the machine has
 * installed.
 */
#include "DorrikFormFixture.h"
#include "platform/launch/DateTimeSettings.h"
#include "shell/TaskBar.h"

#include <QFile>
#include <QTest>
#include <gmock/gmock.h>

using namespace platform;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using DorrikFormCommands = DorrikFormFixture;

// Counts only pixels of exactly opaque red; a blended edge does not match, and an empty image
// gives false.
bool ShowsRed(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 0))
                return true;
    return false;
}

TEST_F(DorrikFormCommands, TheSecondHandItemTogglesTheRedHandFromTheNextTick) {
    TDorrikForm& form = StartAt(QTime(10, 0, 0), {});
    TickAt(QTime(10, 0, 1));
    // Red must be there first, or its absence later would prove nothing.
    ASSERT_TRUE(ShowsRed(Application().Icon().Image()));

    form.HideSArmSel->Action().trigger();
    EXPECT_TRUE(form.HideSArmSel->Checked());
    EXPECT_TRUE(ShowsRed(Application().Icon().Image())) << "the icon waits for the tick";
    TickAt(QTime(10, 0, 2));
    EXPECT_FALSE(ShowsRed(Application().Icon().Image()));

    form.HideSArmSel->Action().trigger();
    EXPECT_FALSE(form.HideSArmSel->Checked());
    TickAt(QTime(10, 0, 3));
    EXPECT_TRUE(ShowsRed(Application().Icon().Image()));
}

// A panel that draws the menu itself shows a check item's box from the start, not only once it
// has been marked.
TEST_F(DorrikFormCommands, TheCheckItemsAreCheckItemsBeforeTheirFirstMark) {
    TDorrikForm& form = MakeForm();
    for (TMenuItem* item :
         {form.HideSArmSel, form.Time1Sel, form.Time2Sel, form.AlermSel, form.TimerSel}) {
        EXPECT_TRUE(item->Action().isCheckable()) << item->Caption().toStdString();
        EXPECT_FALSE(item->Checked()) << item->Caption().toStdString();
    }
    // The counterpart: plain commands must not get a check box.
    for (TMenuItem* item : {form.ConfigSel, form.ExitSel, form.TimeSel, form.RunExecSel})
        EXPECT_FALSE(item->Action().isCheckable()) << item->Caption().toStdString();
}

TEST_F(DorrikFormCommands, TheTimerItemArmsWithItsMinutesAndTheNextChoiceDisarms) {
    TDorrikForm& form = StartAt(QTime(10, 0, 0), {});
    form.TimerEdit->setText(QStringLiteral("5"));
    form.TimerSel->Action().trigger();
    EXPECT_TRUE(form.TimerChk->Checked());
    EXPECT_TRUE(form.TimerSel->Checked());
    EXPECT_FALSE(form.TimerEdit->isEnabled());
    EXPECT_EQ(form.TimerSel->Caption(), QStringLiteral("ﾀｲﾏｰ(&T) : 5 分後"));
    // Exact equality works because the fake clock does not move between the trigger and this line.
    EXPECT_EQ(form.TimerStart, ElapsedMSecs());

    // The same item disarms: box, mark and start time are cleared, and the minutes can be edited
    // again.
    form.TimerSel->Action().trigger();
    EXPECT_FALSE(form.TimerChk->Checked());
    EXPECT_FALSE(form.TimerSel->Checked());
    EXPECT_TRUE(form.TimerEdit->isEnabled());
    EXPECT_FALSE(form.TimerStart);
}

TEST_F(DorrikFormCommands, EachAlarmItemMirrorsTheBoxItsTagNames) {
    TDorrikForm& form = MakeForm();
    const std::pair<TMenuItem*, TCheckBox*> pairs[] = {{form.Time1Sel, form.Time1Chk},
                                                       {form.Time2Sel, form.Time2Chk},
                                                       {form.AlermSel, form.AlermChk},
                                                       {form.TimerSel, form.TimerChk}};
    for (const auto& [item, box] : pairs) {
        // Each pair is tested both ways: the item switches its box on, then the box switches the
        // item off.
        item->Action().trigger();
        EXPECT_TRUE(box->Checked()) << box->objectName().toStdString();
        EXPECT_TRUE(item->Checked()) << box->objectName().toStdString();
        box->click(); // the box's own click puts the item back in step
        EXPECT_FALSE(item->Checked()) << box->objectName().toStdString();
    }
}

TEST_F(DorrikFormCommands, RunNowAndTheMenuStartTheProgramWithoutTestingIt) {
    TDorrikForm& form = MakeForm();
    form.ExecEdit->setText(QStringLiteral("/nowhere/tool"));
    form.ExecOptEdit->setText(QStringLiteral("-x"));
    form.ExecBtn->click();
    form.RunExecSel->Action().trigger();
    // Both ways of starting must give the same call, with the program's folder, "/nowhere/", as
    // the working directory. That folder is made up, so a check for the file's existence would
    // keep the call from being recorded.
    const RecordingShell::Call launch{QStringLiteral("Open"), QStringLiteral("/nowhere/tool"),
                                      QStringLiteral("-x"), QStringLiteral("/nowhere/"), SW_SHOW};
    EXPECT_THAT(Shell.Calls, ElementsAre(launch, launch));
}

TEST_F(DorrikFormCommands, TheSettingsItemShowsTheWindow) {
    TDorrikForm& form = MakeForm();
    // The form starts hidden, so its being visible below is the item's doing.
    ASSERT_FALSE(form.isVisible());
    form.ConfigSel->Action().trigger();
    EXPECT_TRUE(form.isVisible());
}

// Replaces PATH with one folder while it lives.
class PathScope {
public:
    // PATH is saved in the initializer list, before the body replaces it.
    explicit PathScope(const QString& folder) : FSaved(qgetenv("PATH")) {
        qputenv("PATH", folder.toLocal8Bit());
    }
    ~PathScope() { qputenv("PATH", FSaved); }
    // A copy would put PATH back a second time, possibly after someone else had changed it.
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    QByteArray FSaved;
};

void MakeProgram(const QString& path) {
    WriteFileBytes(path, "#!/bin/sh\n");
    // The owner's execute permission is what marks the script as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(DorrikFormCommands, TheTimeItemOpensTheFirstDateAndTimeToolOnThePath) {
    TDorrikForm& form = MakeForm();
    // The folder holds no tool yet, so the first trigger finds nothing to start.
    const PathScope path(FolderPath());
    form.TimeSel->Action().trigger();
    EXPECT_THAT(Shell.Calls, IsEmpty()) << "no tool, nothing happens";

    // The tool that must lose is created first and also comes later in the alphabet, so with both
    // present the expected choice shows a preference among tools, not the order of creation.
    MakeProgram(FolderPath() + QStringLiteral("/time-admin"));
    MakeProgram(FolderPath() + QStringLiteral("/systemsettings"));
    form.TimeSel->Action().trigger();
    EXPECT_THAT(Shell.Calls,
                ElementsAre(RecordingShell::Call{
                    QStringLiteral("Open"), FolderPath() + QStringLiteral("/systemsettings"),
                    QStringLiteral("kcm_clock"), std::nullopt, SW_SHOW}));
}

TEST_F(DorrikFormCommands, TheTimeItemIsTheBoldOneAndADoubleClickOnTheIconRunsNothing) {
    TDorrikForm& form = MakeForm();
    const PathScope path(FolderPath());
    // A tool is on the path, so a launch caused by the double click would be recorded.
    MakeProgram(FolderPath() + QStringLiteral("/gnome-control-center"));
    EXPECT_TRUE(form.TimeSel->Default());
    EXPECT_TRUE(form.TimeSel->Action().font().bold());
    // Sent straight to the tray window, with the mouse message in LParam as TrayWndProc expects.
    // That method acts on presses and releases, and a double click matches neither.
    SendMessageA(form.TaskBar->WindowHandle(), TTaskBar::CallbackMessage, 0, WM_LBUTTONDBLCLK);
    EXPECT_THAT(Shell.Calls, IsEmpty());
    for (TMenuItem* other : {form.ConfigSel, form.ExitSel, form.HideSArmSel})
        EXPECT_FALSE(other->Default());
}

TEST_F(DorrikFormCommands, ADoubleClickOnTheAboutAddressesOpensMailAndBrowser) {
    TDorrikForm& form = MakeForm();
    QTest::mouseDClick(form.AboutMail, Qt::LeftButton);
    QTest::mouseDClick(form.AboutURL, Qt::LeftButton);
    // Addresses are opened without parameters or folder; both are absent (nullopt), not empty
    // strings.
    const auto opened = [](const QString& address) {
        return RecordingShell::Call{QStringLiteral("Open"), address, std::nullopt, std::nullopt,
                                    SW_SHOW};
    };
    EXPECT_THAT(Shell.Calls, ElementsAre(opened(QStringLiteral("mailto:") + form.AboutMail->text()),
                                         opened(form.AboutURL->text())));
    // The expected calls are built from the labels' own text, so empty labels would pass the check
    // above unnoticed.
    EXPECT_FALSE(form.AboutMail->text().isEmpty());
    EXPECT_FALSE(form.AboutURL->text().isEmpty());
}

} // namespace
