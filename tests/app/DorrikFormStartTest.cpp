/*
 * Checks the state a TDorrikForm has once it is made: its named components, what it took from the
 * settings file, and whether it stands as an icon in the notification area or as a minimized
 * window. A test that needs settings writes them first, then MakeForm builds the form and its
 * public members are read back; problems met while loading gather in Errors. The name held by
 * DesktopShell decides the mode, so it is set before MakeForm or before DesktopChanged. The rules
 * for shell names and for placing a window on the screens are tested as plain functions without a
 * form.
 */
#include "DorrikFormFixture.h"
#include "tests/platform/FileDrop.h"

#include "app/ExtUnits.h"
#include "platform/application/Application.h"
#include "platform/graphics/Colors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <cerrno>
#include <cstring>
#include <gmock/gmock.h>

using namespace platform;
using testing::IsEmpty;

namespace {

using DorrikFormStart = DorrikFormFixture;

TEST_F(DorrikFormStart, ComponentsAreOwnedByTheFormAndNamed) {
    TDorrikForm& form = MakeForm();
    for (const char* name :
         {"Clock",     "TaskBar",     "RMenu",      "IniGT",       "OpenDlg",     "CloseBtn",
          "ExitSel",   "Sep3",        "Time2Sel",   "ExecOpenDlg", "ArmColorDlg", "ConfigMenu",
          "ViewSheet", "ArmSample",   "TimerEdit",  "ExecEdit",    "Time1Sel",    "AboutURL",
          "ExecBtn",   "ExternalSel", "RunExecSel", "DropDst"})
        EXPECT_NE(FindComponentByName(QString::fromLatin1(name), &form), nullptr) << name;
    // The count takes in the components that are not listed by name above, so it changes whenever
    // one is added to or removed from the form.
    EXPECT_EQ(form.ComponentCount(), 55);
    for (Component* component : form.Components())
        EXPECT_FALSE(component->Loading()) << component->Name().toStdString();
    // The numbered wave buttons carry the digit of their name as Tag. TimerSel has 3 without any
    // digit in its name, so its tag cannot be worked out from there.
    EXPECT_EQ(form.PlayBtn3->Tag(), 3);
    EXPECT_EQ(form.WaveSelBtn4->Tag(), 4);
    EXPECT_EQ(form.TimerSel->Tag(), 3);
    EXPECT_EQ(form.IniGT->IniFileName(), IniPath());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Dorrik [設定]"));
    EXPECT_EQ(form.size(), QSize(217, 213));
    EXPECT_EQ(form.ConfigMenu->currentWidget(), form.RingSheet);
    EXPECT_EQ(form.TimerChk->text(), QStringLiteral("ﾀｲﾏｰ              分"));
    EXPECT_EQ(ControlColor(*form.AboutMail), clBtnFace);
    EXPECT_TRUE(form.TimeSel->Default());
}

TEST_F(DorrikFormStart, AFileDroppedOnTheProgramFieldBecomesTheLaunchProgram) {
    TDorrikForm& form = MakeForm();
    EXPECT_EQ(form.DropDst->Control(), form.ExecEdit);
    EXPECT_NE(form.DropDst->HookedWnd(), 0u);
    form.show();
    // The form opens on RingSheet, so the sheet with the program field has to be brought to the
    // front before something can be dropped on it.
    form.ConfigMenu->setCurrentWidget(form.ExecuteSheet);
    // Two files are dropped and the first is taken. Its path holds a space, and the field must get
    // it without quotes and without the second path.
    EXPECT_TRUE(DropUrls(*form.ExecEdit,
                         FileUrls({QStringLiteral("/opt/a b/run.sh"), QStringLiteral("/x")}),
                         QPoint(4, 5)));
    // Lets posted events run before the field is read, so the check also holds if the drop is
    // handled later than the call.
    QCoreApplication::processEvents();
    EXPECT_EQ(form.ExecEdit->text(), QStringLiteral("/opt/a b/run.sh"));
}

TEST_F(DorrikFormStart, AProgramDroppedFromADeepFolderReachesTheProgramFieldWhole) {
    // A real program file more than 259 bytes down a tree of folders.
    QString folder = FolderPath();
    // The length is measured in UTF-8 bytes, where each of these Japanese characters takes three.
    // A level adds under 30 bytes, so each folder name stays short while the whole path passes
    // 400. The number appended is the path's length so far, which gives every level a different
    // name.
    while (folder.toUtf8().size() < 400)
        folder += QStringLiteral("/プログラム置き場-") + QString::number(folder.size());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/時計を起動する");
    WriteFileBytes(program, "#!/bin/sh\n");
    // Stops here if the file system did not take the long path, since a wrong field text further
    // down would then say nothing about the drop.
    ASSERT_TRUE(QFile::exists(program));
    ASSERT_GT(program.toUtf8().size(), 400);

    TDorrikForm& form = MakeForm();
    form.show();
    form.ConfigMenu->setCurrentWidget(form.ExecuteSheet);
    EXPECT_TRUE(DropUrls(*form.ExecEdit, FileUrls({program}), QPoint(4, 5)));
    QCoreApplication::processEvents();
    EXPECT_EQ(form.ExecEdit->text(), program);
}

TEST_F(DorrikFormStart, WithoutASettingsFileEverySettingHasItsDefault) {
    TDorrikForm& form = MakeForm();
    // No settings were written before MakeForm, and that alone is not an error. A path that exists
    // but cannot be read is one, as a later test shows.
    EXPECT_THAT(Errors, IsEmpty());
    EXPECT_EQ(form.Left(), 0);
    EXPECT_EQ(form.Top(), 0);
    EXPECT_EQ(form.ArmSample->BrushColor(), clWhite);
    EXPECT_EQ(form.Clock->ArmColor(), clWhite);
    EXPECT_TRUE(form.Clock->ShowSecondArm());
    EXPECT_FALSE(form.HideSArmSel->Checked());
    for (TCheckBox* box : {form.Time1Chk, form.Time2Chk, form.AlermChk, form.TimerChk})
        EXPECT_FALSE(box->Checked());
    EXPECT_EQ(form.TimerEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(form.ExecEdit->text(), QString());
    EXPECT_EQ(form.ExecOptEdit->text(), QStringLiteral("-OnlyDraw"));
    EXPECT_EQ(form.AlermEdit->text(), QStringLiteral("00:00:00"));
    // Without a stored wave path there is nothing to play, so the play buttons are off and the
    // hints of the select buttons say that nothing is set.
    for (TBitBtn* play : {form.PlayBtn1, form.PlayBtn2, form.PlayBtn3, form.PlayBtn4})
        EXPECT_FALSE(play->isEnabled());
    for (TButton* select : {form.WaveSelBtn1, form.WaveSelBtn2, form.WaveSelBtn3, form.WaveSelBtn4})
        EXPECT_EQ(select->toolTip(), QStringLiteral("[ 設定されていません ]"));
    // The menu captions repeat the loaded values, here the 0 of TimerEdit and the 00:00:00 of
    // AlermEdit, so they have to be rebuilt whenever those change.
    EXPECT_EQ(form.TimerSel->Caption(), QStringLiteral("ﾀｲﾏｰ(&T) : 0 分後"));
    EXPECT_EQ(form.AlermSel->Caption(), QStringLiteral("定時(&L)  : 00:00:00"));
    EXPECT_EQ(form.Clock->Tag(), 10);
}

struct ShellCase {
    const char* Shell;
    bool Explorer;
};

class ShellValue : public testing::TestWithParam<ShellCase> {};

TEST_P(ShellValue, DecidesTheMode) {
    EXPECT_EQ(IsExplorerShell(QString::fromUtf8(GetParam().Shell)), GetParam().Explorer);
}

// Only the last part of the path counts, whatever its case, and a drive's colon ends the part
// before it just as a backslash does: C:Explorer.exe is Explorer. Arguments are not cut off, so
// "Explorer.exe /s" is not, and neither is an empty name.
INSTANTIATE_TEST_SUITE_P(
    Shells, ShellValue,
    testing::Values(ShellCase{"C:\\WINDOWS\\EXPLORER.EXE", true}, ShellCase{"EXPLORER.EXE", true},
                    ShellCase{"explorer.exe", true}, ShellCase{"C:Explorer.exe", true},
                    ShellCase{"progman.exe", false}, ShellCase{"Explorer.exe /s", false},
                    ShellCase{"GNOME", false}, ShellCase{"", false}));

TEST_F(DorrikFormStart, ANotificationAreaKeepsTheWindowAwayAtStart) {
    TDorrikForm& form = MakeForm();
    // No shell is set in this test, so the fixture's own choice is one that counts as Explorer.
    // Tests for a desktop without a notification area must set another name themselves.
    EXPECT_TRUE(form.IsExplorer);
    EXPECT_FALSE(form.ShowMainForm);
    form.ShowAtStart();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(DorrikFormStart, WithoutAnAnswerOrAnotherShellTheFormStandsMinimized) {
    // The empty optional stands for a desktop that gave no answer. It leads to the same mode as a
    // shell other than Explorer, since an icon could not be counted on in either case.
    for (const std::optional<QString>& name :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("progman.exe"))}) {
        DesktopShell.Set(name);
        TDorrikForm& form = MakeForm();
        EXPECT_FALSE(form.IsExplorer);
        EXPECT_TRUE(form.ShowMainForm);
        // ShowAtStart is not called here: making the form already sets the minimized state and the
        // minimize button.
        EXPECT_TRUE(form.windowState() & Qt::WindowMinimized);
        EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        // Destroys this round's form before the shell's name changes, so no form is alive while
        // the next round sets it.
        Form.reset();
    }
}

// The taskbar entry as last set: "ShowWindow(handle,5)" shown, "ShowWindow(handle,0)" hidden.
std::string LastTaskbarEntry(const RecordingDesktop& desktop) {
    // Runs through the whole log so that a later call replaces an earlier one. An empty result
    // means that no ShowWindow call was logged.
    std::string last;
    for (const std::string& action : desktop.Actions())
        if (action.starts_with("ShowWindow("))
            last = action;
    return last;
}

TEST_F(DorrikFormStart, FollowsTheNotificationAreaAsItComesAndGoes) {
    // The taskbar entry hangs on the application's handle and not on the form's own window, so the
    // expected calls are built from that handle.
    const std::string handle = std::to_string(Application().Handle());
    const std::string onTaskbar = "ShowWindow(" + handle + ",5)";
    const std::string offTaskbar = "ShowWindow(" + handle + ",0)";
    DesktopShell.Set(QStringLiteral("progman.exe"));
    TDorrikForm& form = MakeForm();
    form.ShowAtStart();
    EXPECT_TRUE(form.isMinimized());
    EXPECT_EQ(LastTaskbarEntry(Desktop), onTaskbar) << "the minimized window is on the taskbar";

    DesktopShell.Set(QStringLiteral("EXPLORER.EXE"));
    // Changing the shell's name is only half of the step: the form is told through DesktopChanged
    // and then moves its window and the taskbar entry to the new mode.
    form.DesktopChanged();
    EXPECT_TRUE(form.IsExplorer);
    EXPECT_FALSE(form.isVisible()) << "the icon stands for the program now";
    EXPECT_EQ(LastTaskbarEntry(Desktop), offTaskbar);
    // The window was minimized when it was put away, so opening it has to clear that state and not
    // just make it visible.
    form.ConfigSelClick(form.ConfigSel);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isMinimized()) << "the settings window opens whole, not minimized";
    form.hide();

    DesktopShell.Set(QStringLiteral("progman.exe"));
    form.DesktopChanged();
    EXPECT_FALSE(form.IsExplorer);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.isMinimized());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(LastTaskbarEntry(Desktop), onTaskbar);

    // A settings window open when the area comes stays open; its minimize button then hides it.
    form.setWindowState(Qt::WindowNoState);
    form.show();
    DesktopShell.Set(QStringLiteral("EXPLORER.EXE"));
    form.DesktopChanged();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.isMinimized());
    // The same click minimizes the window on a desktop without an area; here the icon remains, so
    // the window can go away altogether.
    form.CloseBtnClick(form.CloseBtn);
    EXPECT_FALSE(form.isVisible());

    // Told again of the same desktop, nothing moves.
    const auto actions = Desktop.Actions().size();
    form.DesktopChanged();
    // Comparing the length of the log catches even a repeated call that would change nothing on
    // the screen.
    EXPECT_EQ(Desktop.Actions().size(), actions);
}

// Notes the form's hiding in the desktop's log, to see its place among the desktop's calls.
class HidingNoted : public QObject {
public:
    explicit HidingNoted(RecordingDesktop& desktop) : FDesktop(desktop) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            FDesktop.Note("hidden");
        // False lets the event go on to the form, so listening does not change how it hides.
        return false;
    }

private:
    RecordingDesktop& FDesktop;
};

// Taking a shown window off the taskbar makes it anew and shows it again, where a window manager
// may not minimize it (GNOME): the minimized window is put away first.
TEST_F(DorrikFormStart, WhenTheAreaComesTheWindowIsPutAwayBeforeItLeavesTheTaskbar) {
    DesktopShell.Set(QStringLiteral("progman.exe"));
    TDorrikForm& form = MakeForm();
    form.ShowAtStart();
    HidingNoted noted(Desktop);
    form.installEventFilter(&noted);
    // Drops what the start logged, so that the order below is made up of calls from DesktopChanged
    // alone.
    Desktop.Clear();
    DesktopShell.Set(QStringLiteral("EXPLORER.EXE"));
    form.DesktopChanged();
    // Ends the listening once the change is over, so that hiding the form later, as at its end,
    // adds nothing to the log.
    form.removeEventFilter(&noted);
    const std::string offTaskbar = "ShowWindow(" + std::to_string(Application().Handle()) + ",0)";
    std::vector<std::string> order;
    // Other desktop calls are left out. The comparison then fixes the order of these two and also
    // that each of them happens exactly once.
    for (const std::string& action : Desktop.Actions())
        if (action == "hidden" || action == offTaskbar)
            order.push_back(action);
    EXPECT_EQ(order, (std::vector<std::string>{"hidden", offTaskbar}));
}

TEST(PlaceOnScreens, AWindowStaysWhereItWasStoredOffPanelsAndIsBroughtBackFromNowhere) {
    // A window 200 by 100; a screen 1000 by 800 with a panel 32 high along its top and one 30
    // high along its bottom; a screen 1280 by 1024 left of it, without panels.
    const QSize window(200, 100);
    // Each area pairs the whole screen with the part its panels leave free. The height of 738 is
    // 800 less 32 and 30, so the free part of the primary screen ends at y 770.
    const ScreenArea primary{QRect(0, 0, 1000, 800), QRect(0, 32, 1000, 738)};
    const ScreenArea left{QRect(-1280, 0, 1280, 1024), QRect(-1280, 0, 1280, 1024)};
    // A window wholly on a screen is moved off the panels: stored at y 690 it would end at 790,
    // past 770, so it goes up to 670. One that hangs partly off the screen is kept even where it
    // covers a panel, as at {-20, -3}.
    const struct {
        const char* Name;
        QPoint Stored;
        QPoint Expected;
    } cases[] = {
        {"where it was", {40, 50}, {40, 50}},
        {"title bar under the top panel", {0, 0}, {0, 32}},
        {"over the bottom panel", {100, 690}, {100, 670}},
        {"partly off the screen, negative", {-20, -3}, {-20, -3}},
        {"partly off the far edge", {900, 760}, {900, 760}},
        {"past the far edges", {1001, 801}, {0, 32}},
        {"at the right edge, on no screen", {1000, 300}, {800, 300}},
        {"on the screen to the left", {-500, 100}, {-500, 100}},
        {"left of every screen", {-3000, 100}, {0, 100}},
    };
    // At x 1000 the window has no pixel on a screen 1000 wide and is pulled in to 1000 - 200 =
    // 800. At 1001 or -3000 it is too far out for that, and x starts again at 0.
    for (const auto& c : cases)
        EXPECT_EQ(PlaceOnScreens(c.Stored, window, {primary, left}), c.Expected) << c.Name;
}

TEST_F(DorrikFormStart, TheStoredPositionIsKeptUnlessTheWindowWouldBeOnNoScreen) {
    // The cases are worked out from the screen of the test run, so they hold at any resolution.
    // The expected {0, 0} needs a primary screen that begins there and has no panel along its top.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Must match the size that the first test of this group finds for a new form, since the last
    // case subtracts it from the screen's size.
    const QSize form(217, 213);
    const struct {
        QPoint Stored;
        QPoint Expected;
    } cases[] = {
        {{40, 50}, {40, 50}},
        {{-20, -3}, {-20, -3}},
        {{screen.width() + 1, screen.height() + 1}, {0, 0}},
        {{screen.width(), screen.height() - 1},
         {screen.width() - form.width(), screen.height() - form.height()}},
    };
    // At x = width the window lies just past the last column, width - 1, and is brought back into
    // the far corner. One more than the width and the height sends it to {0, 0} instead.
    for (const auto& [stored, expected] : cases) {
        // The file has to be written before MakeForm, because the position is read while the form
        // is made.
        WriteSettings("[Config]\nLeft=" + QByteArray::number(stored.x()) +
                      "\nTop=" + QByteArray::number(stored.y()) + "\n");
        const TDorrikForm& made = MakeForm();
        EXPECT_EQ(QPoint(made.Left(), made.Top()), expected) << stored.x() << "," << stored.y();
    }
}

TEST_F(DorrikFormStart, AStoredWavePathEnablesItsPlayButtonAndShowsAsHint) {
    WriteSettings("[Wave]\nWaveSelBtn2=" + Fenced("/sounds/noon.wav") + "\n");
    TDorrikForm& form = MakeForm();
    // The digit in the key names the slot: WaveSelBtn2 turns on PlayBtn2 and is what WaveFile(2)
    // returns, while the slots beside it stay empty.
    EXPECT_TRUE(form.PlayBtn2->isEnabled());
    EXPECT_EQ(form.WaveSelBtn2->toolTip(), QStringLiteral("/sounds/noon.wav"));
    EXPECT_EQ(form.WaveFile(2), QStringLiteral("/sounds/noon.wav"));
    EXPECT_FALSE(form.PlayBtn1->isEnabled());
    EXPECT_FALSE(form.PlayBtn3->isEnabled());
}

TEST_F(DorrikFormStart, AStoredFixedTimeStartsArmedGreyAndCaptioned) {
    // Alerm is a fraction of a day: 0.3125 * 24 = 7.5 hours, which is 07:30:00. An armed time also
    // locks its field and paints it like a button's face, so it cannot be edited while it counts.
    WriteSettings("[Wave]\nAlermChk=1\nAlerm=0.3125\nTime2Chk=1\n");
    TDorrikForm& form = MakeForm();
    EXPECT_TRUE(form.AlermChk->Checked());
    EXPECT_FALSE(form.AlermEdit->isEnabled());
    EXPECT_EQ(ControlColor(*form.AlermEdit), clBtnFace);
    EXPECT_TRUE(form.AlermSel->Checked());
    EXPECT_EQ(form.AlermEdit->text(), QStringLiteral("07:30:00"));
    EXPECT_EQ(form.AlermSel->Caption(), QStringLiteral("定時(&L)  : 07:30:00"));
    EXPECT_TRUE(form.Time2Sel->Checked());
    EXPECT_FALSE(form.Time1Sel->Checked());
}

TEST_F(DorrikFormStart, TheTimerAlwaysStartsDisarmed) {
    WriteSettings("[Wave]\nTimer=5\n");
    TDorrikForm& form = MakeForm();
    EXPECT_FALSE(form.TimerChk->Checked());
    EXPECT_FALSE(form.TimerSel->Checked());
    // The stored minutes come back into the field and the caption, but no count is running:
    // TimerStart is empty until the user arms the timer.
    EXPECT_FALSE(form.TimerStart);
    EXPECT_TRUE(form.TimerEdit->isEnabled());
    EXPECT_EQ(form.TimerSel->Caption(), QStringLiteral("ﾀｲﾏｰ(&T) : 5 分後"));
}

// A malformed value used to end the start-up early, and the next save then overwrote every key
// not yet read with the form's defaults.
TEST_F(DorrikFormStart, AMalformedColourOrTimeIsReportedAndLosesNoOtherSetting) {
    const QByteArray settings = "[Config]\nArmColor=blue\nHideSArmSel=1\n[Wave]\nAlerm=soon\n"
                                "Time1Chk=1\nWaveSelBtn3=" +
                                Fenced("/sounds/alarm.wav") + "\n[System]\nOption=" + Fenced("-x") +
                                "\n";
    WriteSettings(settings);
    TDorrikForm& form = MakeForm();
    // One error comes from ArmColor and one from Alerm. Each of the two falls back to its default,
    // white and 0, and loading goes on with the keys that follow.
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_EQ(form.ArmSample->BrushColor(), clWhite);
    EXPECT_EQ(form.AlermEdit->TimeValue, 0);
    EXPECT_TRUE(form.HideSArmSel->Checked());
    EXPECT_FALSE(form.Clock->ShowSecondArm());
    EXPECT_TRUE(form.Time1Chk->Checked());
    EXPECT_EQ(form.WaveFile(3), QStringLiteral("/sounds/alarm.wav"));
    EXPECT_EQ(form.ExecOptEdit->text(), QStringLiteral("-x"));
    EXPECT_TRUE(form.IsExplorer);
    EXPECT_FALSE(form.ShowMainForm);

    // Closing saves the settings. Values that were fine must be in the file afterwards, which they
    // can only be if they reached the form before it wrote them back.
    form.close();
    const QByteArray saved = ReadFileBytes(IniPath());
    EXPECT_TRUE(saved.contains("WaveSelBtn3=" + Fenced("/sounds/alarm.wav")));
    EXPECT_TRUE(saved.contains("Time1Chk=1"));
    EXPECT_TRUE(saved.contains("Option=" + Fenced("-x")));
}

// What stands where the settings file should be cannot be read: the user hears so at start, the
// settings start from their defaults, and the exit's save leaves it as it is, saying why.
TEST_F(DorrikFormStart, ASettingsFileThatCannotBeReadIsReportedAtStartAndLeftAsItIs) {
    // Makes a folder at the path of the settings file. It exists, yet reading it as a file fails
    // with EISDIR whatever rights the user has.
    ASSERT_TRUE(QDir(IniPath()).mkpath(QStringLiteral(".")));
    TDorrikForm& form = MakeForm();
    // Takes the reason from the system, so that the expected message follows the language of the
    // test run.
    const QString reason = QString::fromLocal8Bit(std::strerror(EISDIR));
    EXPECT_EQ(Errors,
              std::vector<QString>{IniPath() + QStringLiteral(" を読み込めません\n") + reason});
    EXPECT_EQ(form.ExecOptEdit->text(), QStringLiteral("-OnlyDraw"));
    form.close();
    // The message from the start is still in the list, so the last entry is the one that the save
    // has added.
    EXPECT_EQ(Errors.back(), IniPath() + QStringLiteral(" に書き込めません\n") + reason);
    EXPECT_TRUE(QFileInfo(IniPath()).isDir());
}

struct StoredTimeCase {
    const char* stored;
    const char* error; // nullptr: read as 07:30:00
};

// The fixture is already a test class, so the parameter comes in through WithParamInterface and
// not through TestWithParam, which would bring in a second one.
class StoredFixedTime : public DorrikFormFixture,
                        public testing::WithParamInterface<StoredTimeCase> {};

// A fixed time written under another locale reads as written; one that cannot be read, is not
// finite or lies outside one day is reported and leaves the alarm disarmed, so it never rings at
// a time the user did not choose (midnight, or 06:00 for a stored -0.25 shown as 18:00).
TEST_P(StoredFixedTime, ReadsUnderAnyLocaleOrLeavesTheAlarmDisarmed) {
    const StoredTimeCase& c = GetParam();
    // Starts one second before 06:00, the time at which a stored -0.25 would ring if it were taken
    // as a time, so the first tick below would show it.
    TDorrikForm& form =
        StartAt(QTime(5, 59, 59), QByteArray("[Wave]\nAlermChk=1\nAlerm=") + c.stored + "\n");
    if (!c.error) {
        EXPECT_THAT(Errors, IsEmpty());
        EXPECT_TRUE(form.AlermChk->Checked());
        EXPECT_EQ(form.AlermEdit->text(), QStringLiteral("07:30:00"));
        return;
    }
    EXPECT_EQ(Errors, std::vector<QString>{QString::fromUtf8(c.error)});
    EXPECT_FALSE(form.AlermChk->Checked());
    EXPECT_FALSE(form.AlermSel->Checked());
    EXPECT_TRUE(form.AlermEdit->isEnabled());
    EXPECT_EQ(form.AlermEdit->text(), QStringLiteral("00:00:00"));
    // The ticks visit the times at which a misread value might ring. Midnight lies after 18:00, so
    // it is reached on the following day and the clock does not run backwards.
    for (QTime time : {QTime(6, 0, 0), QTime(18, 0, 0), QTime(0, 0, 0)})
        TickAt(time, time.hour() == 0 ? 1 : 0);
    EXPECT_THAT(Boxes.Calls, IsEmpty());
    form.close();
    // The save stores the alarm as off, so the next start does not find it armed.
    EXPECT_TRUE(ReadFileBytes(IniPath()).contains("AlermChk=0\n"));
}

// A decimal comma and spaces around the number are accepted. 1E400 is too large for a double and
// NAN is not finite, so both are refused as numbers. The last three are numbers, but a time of day
// has to be at least 0 and less than 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoredFixedTime,
    testing::Values(StoredTimeCase{"0.3125", nullptr}, StoredTimeCase{"0,3125", nullptr},
                    StoredTimeCase{" 0,3125 ", nullptr},
                    StoredTimeCase{"soon", "'soon' は浮動小数点数ではありません"},
                    StoredTimeCase{"1E400", "'1E400' は浮動小数点数ではありません"},
                    StoredTimeCase{"NAN", "'NAN' は浮動小数点数ではありません"},
                    StoredTimeCase{"-0.25", "'-0.25' は時刻ではありません"},
                    StoredTimeCase{"1", "'1' は時刻ではありません"},
                    StoredTimeCase{"45000.5", "'45000.5' は時刻ではありません"}));

TEST_F(DorrikFormStart, TheErrorOfAMalformedValueKeepsTheStoresMessage) {
    WriteSettings("[Config]\nArmColor=blue\n");
    MakeForm();
    // Errors belongs to the fixture and so keeps the form's message after the form is gone.
    Form.reset();
    TIniGT store(nullptr);
    // This store has no owner, so the test makes the Loaded call itself before it reads a value.
    store.Loaded();
    std::vector<QString> direct;
    try {
        store.ReadColor(QStringLiteral("Config"), QStringLiteral("ArmColor"), clWhite);
    } catch (const Exception& error) {
        direct.push_back(error.Message());
    }
    // The form must pass on the exception's text as it is: a prefix or a cut in the reported
    // message would make the two lists differ.
    EXPECT_EQ(Errors, direct);
}

} // namespace
