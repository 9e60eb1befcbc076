#include "DorrikFormFixture.h"
#include "RecordingDesktop.h"

#include "platform/graphics/Colors.h"

#include <QDir>
#include <QFile>

using namespace platform;

namespace {

using DorrikFormSave = DorrikFormFixture;

// A known state whose file is spelled out in full: the sample's colour differs from the colour
// dialog's, the timer text is not yet plain decimal, the fixed time is armed.
void SetKnownState(TDorrikForm& form) {
    form.ArmSample->SetBrushColor(0x0000FF00);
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
    Desktop.Clear();
    form.CloseBtn->click();
    EXPECT_EQ(ReadFileBytes(IniPath()), KnownStateFile);
    EXPECT_EQ(form.TimerEdit->text(), QStringLiteral("7"));
    EXPECT_EQ(form.TimerSel->Caption(), QStringLiteral("ﾀｲﾏｰ(&T) : 7 分後"));
    EXPECT_EQ(form.AlermSel->Caption(), QStringLiteral("定時(&L)  : 07:30:00"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Desktop.Log(), std::vector<std::string>{
                                 "ShowWindow(" + std::to_string(Application().Handle()) + ",0)"});
    EXPECT_EQ(Terminations, 0);
}

TEST_F(DorrikFormSave, ExitWritesWhatTheMinimizeButtonWrites) {
    TDorrikForm& form = MakeForm();
    SetKnownState(form);
    form.CloseBtnClick(form.CloseBtn);
    const QByteArray minimized = ReadFileBytes(IniPath());
    ASSERT_TRUE(QFile::remove(IniPath()));
    form.ExitSel->Action().trigger();
    EXPECT_EQ(ReadFileBytes(IniPath()), minimized);
    EXPECT_EQ(Terminations, 1);
}

TEST_F(DorrikFormSave, TheCloseBoxSavesEndsAndTheIconGoesWithTheForm) {
    TDorrikForm& form = MakeForm();
    form.show();
    form.close();
    EXPECT_NE(ReadFileBytes(IniPath()), QByteArray("<missing>"));
    EXPECT_EQ(Terminations, 1);
    Desktop.Clear();
    Form.reset();
    EXPECT_EQ(Desktop.Log(), std::vector<std::string>{"NIM_DELETE(ok)"});
}

TEST_F(DorrikFormSave, ASettingsFileThatCannotBeWrittenKeepsTheProgramRunning) {
    TDorrikForm& form = MakeForm();
    ASSERT_TRUE(QDir(IniPath()).mkpath(QStringLiteral(".")));
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Terminations, 0);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(DorrikFormSave, SettingsReadBackAsTheyWereSaved) {
    TDorrikForm& first = MakeForm();
    SetKnownState(first);
    first.close();
    TDorrikForm& second = MakeForm();
    EXPECT_EQ(second.ArmSample->BrushColor(), 0x0000FF00);
    EXPECT_TRUE(second.HideSArmSel->Checked());
    EXPECT_TRUE(second.AlermChk->Checked());
    EXPECT_EQ(second.AlermEdit->text(), QStringLiteral("07:30:00"));
    EXPECT_EQ(second.TimerEdit->text(), QStringLiteral("7"));
    EXPECT_EQ(second.WaveFile(1), QStringLiteral("/sounds/hour.wav"));
    EXPECT_EQ(second.Left(), 12);
    EXPECT_EQ(second.Top(), 34);
}

} // namespace
