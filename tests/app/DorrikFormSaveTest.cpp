/*
 * Checks what the form writes to its settings file, on which occasions, and what happens when
 * writing fails. The minimize button saves and hides the window; the exit item and the close box
 * save and end the program; EndQuietly and SaveQuietly save without a message box. Many tests
 * bring the form to one known state and compare the file byte for byte, often deleting it between
 * two steps to see whether the second writes again. Failures are collected in Errors, or go to the
 * error output when the form ends quietly.
 */
#include "DorrikFormFixture.h"
#include "RecordingDesktop.h"

#include "platform/graphics/Colors.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cerrno>
#include <cstring>
#include <gmock/gmock.h>

using namespace platform;

namespace {

using DorrikFormSave = DorrikFormFixture;

// A known state whose file is spelled out in full: the sample's colour differs from the colour
// dialog's, the timer text is not yet plain decimal, the fixed time is armed.
void SetKnownState(TDorrikForm& form) {
    form.ArmSample->SetBrushColor(0x0000FF00);
    // The menu item and the clock are set separately, and the file has a key for each. With the
    // second hand off, HideSArmSel is 1 but Hide2ndArm is 0, so the latter cannot be read as a
    // "hidden" flag.
    form.HideSArmSel->SetChecked(true);
    form.Clock->SetShowSecondArm(false);
    form.Time1Chk->SetChecked(true);
    form.AlermEdit->setText(QStringLiteral("7:30"));
    form.AlermChk->SetChecked(true);
    form.TimerEdit->setText(QStringLiteral("007"));
    form.ExecEdit->setText(QStringLiteral("/opt/tool"));
    form.WaveFile(1) = QStringLiteral("/sounds/hour.wav");
    form.SetLeft(12);
    form.SetTop(34);
}

// What a save of SetKnownState must produce, including the order of sections and keys. The time
// 7:30 is stored as a fraction of a day, 7.5 / 24 = 0.3125, and the timer text "007" as the number
// 7. Option was not set there and keeps its default; sound slots without a file are still written,
// as an empty pair of fences.
const QByteArray KnownStateFile = "[System]\n"
                                  "Execute=\xA2/opt/tool\xA3\n"
                                  "Option=\xA2-OnlyDraw\xA3\n"
                                  "[Config]\n"
                                  "Left=12\n"
                                  "Top=34\n"
                                  "ArmColor=0x0000FF00\n"
                                  "Hide2ndArm=0\n"
                                  "HideSArmSel=1\n"
                                  "[Wave]\n"
                                  "Time1Chk=1\n"
                                  "Time2Chk=0\n"
                                  "AlermChk=1\n"
                                  "Alerm=0.3125\n"
                                  "Timer=7\n"
                                  "WaveSelBtn1=\xA2/sounds/hour.wav\xA3\n"
                                  "WaveSelBtn2=\xA2\xA3\n"
                                  "WaveSelBtn3=\xA2\xA3\n"
                                  "WaveSelBtn4=\xA2\xA3\n";

TEST_F(DorrikFormSave, TheMinimizeButtonWritesTheWholeFileAndPutsTheWindowAway) {
    TDorrikForm& form = MakeForm();
    SetKnownState(form);
    form.show();
    // Showing the window may log calls of its own; clearing here leaves just what the click
    // causes.
    Desktop.Clear();
    form.CloseBtn->click();
    EXPECT_EQ(ReadFileBytes(IniPath()), KnownStateFile);
    // Saving also writes the parsed number back to the field, so "007" becomes "7", and the menu
    // captions follow.
    EXPECT_EQ(form.TimerEdit->text(), QStringLiteral("7"));
    EXPECT_EQ(form.TimerSel->Caption(), QStringLiteral("ﾀｲﾏｰ(&T) : 7 分後"));
    EXPECT_EQ(form.AlermSel->Caption(), QStringLiteral("定時(&L)  : 07:30:00"));
    EXPECT_FALSE(form.isVisible());
    // The single entry hides the application's window (0 is SW_HIDE). A removal of the tray icon
    // would show up here as a further entry.
    EXPECT_EQ(Desktop.Log(), std::vector<std::string>{
                                 "ShowWindow(" + std::to_string(Application().Handle()) + ",0)"});
    EXPECT_EQ(Terminations, 0);
}

TEST_F(DorrikFormSave, TheWindowsPositionIsWrittenOnlyWhereTheDesktopTellsIt) {
    const struct {
        bool Known;
        QByteArray Stored;
        QByteArray Expected; // the position's lines in the file written
    } cases[] = {
        {true, "[Config]\nLeft=40\nTop=50\n", "Left=12\nTop=34\n"},
        {false, "[Config]\nLeft=40\nTop=50\n", "Left=40\nTop=50\n"},
        // Nothing stored, nothing known: the file gains no position.
        {false, "", ""},
    };
    for (const auto& [known, stored, expected] : cases) {
        WriteSettings(stored);
        TDorrikForm& form = MakeForm();
        SetKnownState(form);
        // The window has already been moved to 12, 34 at this point. In the second case the file
        // must nevertheless keep the stored 40, 50, because the desktop does not vouch for the new
        // position.
        Desktop.SetWindowPositionsKnown(known);
        form.ExitSel->Action().trigger();
        const QByteArray written = ReadFileBytes(IniPath());
        // Gathers just the position lines, in file order, so that an empty result proves that
        // neither key was written.
        QByteArray position;
        for (const QByteArray& line : written.split('\n'))
            if (line.startsWith("Left=") || line.startsWith("Top="))
                position += line + '\n';
        EXPECT_EQ(position, expected) << known << " " << stored.constData();
        // Everything else is written as ever.
        EXPECT_TRUE(written.contains("Timer=7\n")) << written.constData();
    }
}

TEST_F(DorrikFormSave, ExitWritesWhatTheMinimizeButtonWrites) {
    TDorrikForm& form = MakeForm();
    SetKnownState(form);
    form.CloseBtnClick(form.CloseBtn);
    const QByteArray minimized = ReadFileBytes(IniPath());
    // With the old file left in place, an exit that wrote nothing would pass the comparison below.
    ASSERT_TRUE(QFile::remove(IniPath()));
    form.ExitSel->Action().trigger();
    EXPECT_EQ(ReadFileBytes(IniPath()), minimized);
    EXPECT_EQ(Terminations, 1);
}

TEST_F(DorrikFormSave, TheCloseBoxSavesEndsAndTheIconGoesWithTheForm) {
    TDorrikForm& form = MakeForm();
    form.show();
    form.close();
    // "<missing>" is what ReadFileBytes returns when there is no file.
    EXPECT_NE(ReadFileBytes(IniPath()), QByteArray("<missing>"));
    EXPECT_EQ(Terminations, 1);
    // The log is emptied after the close so that the icon's removal can be put down to destroying
    // the form.
    Desktop.Clear();
    Form.reset();
    EXPECT_EQ(Desktop.Log(), std::vector<std::string>{"NIM_DELETE(ok)"});
}

// The settings file is a folder: no save can succeed, and the user learns why.
class DorrikFormFailedSave : public DorrikFormFixture {
protected:
    TDorrikForm& MakeFormThatCannotSave() {
        TDorrikForm& form = MakeForm();
        // Creates a folder at the very path of the settings file. This comes after MakeForm, so
        // the form itself starts normally and only its later saves fail.
        EXPECT_TRUE(QDir(IniPath()).mkpath(QStringLiteral(".")));
        form.show();
        return form;
    }
    QString Reason() const {
        // strerror gives its text in the locale's encoding, hence the conversion from local bytes.
        // EISDIR is the error for opening a folder for writing.
        return IniPath() + QStringLiteral(" に書き込めません\n") +
               QString::fromLocal8Bit(std::strerror(EISDIR));
    }
};

TEST_F(DorrikFormFailedSave, TheMinimizeButtonReportsItAndStillPutsTheWindowAway) {
    TDorrikForm& form = MakeFormThatCannotSave();
    form.CloseBtn->click();
    EXPECT_EQ(Errors, std::vector<QString>{Reason()});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Terminations, 0);
}

TEST_F(DorrikFormFailedSave, ExitReportsItOnceAndStillEnds) {
    TDorrikForm& form = MakeFormThatCannotSave();
    form.ExitSel->Action().trigger();
    // Comparing the whole list also rules out a second report, as would appear if ending the
    // program tried to save again.
    EXPECT_EQ(Errors, std::vector<QString>{Reason()});
    EXPECT_EQ(Terminations, 1);
    EXPECT_FALSE(form.isVisible());
}

// A signal or the end of the session: nobody is there to answer a box.
TEST_F(DorrikFormFailedSave, EndingQuietlyWritesTheReasonToTheErrorOutputOnly) {
    TDorrikForm& form = MakeFormThatCannotSave();
    testing::internal::CaptureStderr();
    form.EndQuietly();
    form.close(); // as Qt closes the windows of a program that quits
    const std::string output = testing::internal::GetCapturedStderr();
    // The reason appears once although close follows EndQuietly, so the closing window does not
    // try the failed save again.
    EXPECT_EQ(output, Reason().toStdString() + "\n");
    EXPECT_THAT(Errors, testing::IsEmpty());
    EXPECT_THAT(Boxes.Calls, testing::IsEmpty());
}

TEST_F(DorrikFormSave, EndingQuietlySavesOnceAndTheClosingWindowDoesNotSaveAgain) {
    TDorrikForm& form = MakeForm();
    SetKnownState(form);
    form.EndQuietly();
    EXPECT_EQ(ReadFileBytes(IniPath()), KnownStateFile);
    // Once the file is gone, a second save by close would be noticed because it would bring the
    // file back.
    ASSERT_TRUE(QFile::remove(IniPath()));
    form.close();
    EXPECT_EQ(ReadFileBytes(IniPath()), "<missing>");
    EXPECT_THAT(Errors, testing::IsEmpty());
}

// The session manager asks for a save before the logout, which the user may still cancel.
TEST_F(DorrikFormSave, SavingForTheSessionKeepsTheProgramRunning) {
    TDorrikForm& form = MakeForm();
    form.SaveQuietly();
    EXPECT_NE(ReadFileBytes(IniPath()), "<missing>");
    EXPECT_EQ(Terminations, 0);
    // Unlike EndQuietly, SaveQuietly must not use up the final save: after it, close has to create
    // the file anew and end the program.
    ASSERT_TRUE(QFile::remove(IniPath()));
    form.close();
    EXPECT_NE(ReadFileBytes(IniPath()), "<missing>");
    EXPECT_EQ(Terminations, 1);
}

// Every key of a save reaches the file in one replace: a save that fails at its last key (a
// value no line can hold) leaves the file exactly as it was, not the first keys changed.
TEST_F(DorrikFormSave, ASaveThatFailsPartWayWritesNothing) {
    const QByteArray before = "[Config]\r\nArmColor=0x000000FF\r\n";
    WriteSettings(before);
    TDorrikForm& form = MakeForm();
    SetKnownState(form);
    // WaveSelBtn4 is the last key written, so all the keys before it hold valid values by the time
    // the save fails.
    form.WaveFile(4) = QStringLiteral("two\nlines");
    form.CloseBtn->click();
    EXPECT_EQ(Errors,
              std::vector<QString>{IniPath() + QStringLiteral(" に書き込めません\n") +
                                   QStringLiteral("WaveSelBtn4 の値に改行か NUL 文字があります")});
    EXPECT_EQ(ReadFileBytes(IniPath()), before);
    // The settings file must be the only one in the folder, so a failed save may not leave a
    // temporary file behind.
    EXPECT_EQ(QDir(FolderPath()).entryList(QDir::Files), QStringList{QStringLiteral("Dorrik.ini")});
}

// Text pasted with a line break ends at the break, as in any one-line field, so what the user
// sees is what is saved.
TEST_F(DorrikFormSave, APastedLineBreakEndsTheLineAndTheSaveSucceeds) {
    TDorrikForm& form = MakeForm();
    QGuiApplication::clipboard()->setText(QStringLiteral(" -a\r\n-b\n"));
    // The cursor stands after the "-" of the default "-OnlyDraw". Of the pasted text only " -a"
    // comes before the break, giving "-" + " -a" + "OnlyDraw", and the cursor moves from 1 to 1 +
    // 3 = 4.
    form.ExecOptEdit->setCursorPosition(1);
    form.ExecOptEdit->paste();
    EXPECT_EQ(form.ExecOptEdit->text(), QStringLiteral("- -aOnlyDraw"));
    EXPECT_EQ(form.ExecOptEdit->cursorPosition(), 4);
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{form.ExecEdit, form.TimerEdit,
                                                             form.AlermEdit, form.ExecOptEdit}) {
        edit->setText(QStringLiteral("first\nsecond"));
        EXPECT_EQ(edit->text(), QStringLiteral("first")) << edit->objectName().toStdString();
        // A NUL ends the text just as a line break does. Here it comes first, so nothing is
        // inserted and the "x" after it is dropped too.
        edit->insert(QString(QChar(u'\0')) + QStringLiteral("x"));
        EXPECT_EQ(edit->text(), QStringLiteral("first")) << edit->objectName().toStdString();
    }
    form.ExecOptEdit->setText(QStringLiteral("-a"));
    // setText leaves the cursor at the end, so "b" is appended, and a lone carriage return cuts
    // off the "c". TimerEdit and AlermEdit still hold "first", which is neither a number nor a
    // time, yet the save must succeed.
    form.ExecOptEdit->insert(QStringLiteral("b\rc"));
    form.CloseBtn->click();
    EXPECT_THAT(Errors, testing::IsEmpty());
    EXPECT_TRUE(ReadFileBytes(IniPath()).contains("Option=" + Fenced("-ab") + "\n"));
}

// Values from another system, in bytes that are not UTF-8, and values of any length go through
// start and exit again and again unchanged.
TEST_F(DorrikFormSave, ForeignAndLongValuesSurviveEveryStartAndExit) {
    // Only some of the keys are present; the first save adds the others. Among the bytes of the
    // path is 0x5B, the character "[", which inside a value must not be taken for the start of a
    // section.
    const QByteArray settings = "[System]\n"
                                "Execute=" +
                                Fenced("/opt/\x83\x63\x81\x5B\x83\x8B/" + QByteArray(4200, 'd')) +
                                "\n"
                                "Option=" +
                                Fenced("-f caf\xE9 " + QByteArray(3000, 'o')) +
                                "\n"
                                "[Wave]\n"
                                "WaveSelBtn1=" +
                                Fenced("/snd/\xA4\xB3\xA4\xF3.wav") + "\n";
    WriteSettings(settings);
    MakeForm().close();
    const QByteArray first = ReadFileBytes(IniPath());
    // Everything before [Wave] must come back byte for byte at the head of the file. The sound
    // entry is only searched for, because the save puts new keys around it.
    EXPECT_TRUE(first.startsWith(settings.left(settings.indexOf("[Wave]"))))
        << first.left(80).toStdString();
    EXPECT_TRUE(first.contains("WaveSelBtn1=" + Fenced("/snd/\xA4\xB3\xA4\xF3.wav") + "\n"));
    // The first save may complete the file, but from then on each start and exit must reproduce it
    // exactly, so values neither grow nor get encoded twice.
    for (int cycle = 0; cycle < 2; ++cycle) {
        MakeForm().close();
        EXPECT_EQ(ReadFileBytes(IniPath()), first) << "cycle " << cycle;
    }
    EXPECT_THAT(Errors, testing::IsEmpty());
}

TEST_F(DorrikFormSave, SettingsReadBackAsTheyWereSaved) {
    TDorrikForm& first = MakeForm();
    SetKnownState(first);
    first.close();
    TDorrikForm& second = MakeForm();
    EXPECT_EQ(second.ArmSample->BrushColor(), 0x0000FF00);
    EXPECT_TRUE(second.HideSArmSel->Checked());
    EXPECT_TRUE(second.AlermChk->Checked());
    // The field had "7:30"; it returns in full form because the file holds the time as 0.3125 and
    // not as the text typed.
    EXPECT_EQ(second.AlermEdit->text(), QStringLiteral("07:30:00"));
    EXPECT_EQ(second.TimerEdit->text(), QStringLiteral("7"));
    EXPECT_EQ(second.WaveFile(1), QStringLiteral("/sounds/hour.wav"));
    EXPECT_EQ(second.Left(), 12);
    EXPECT_EQ(second.Top(), 34);
}

} // namespace
