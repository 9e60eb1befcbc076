/*
 * Checks what the form asks of the file and colour choosers and what it does with the answers,
 * including a cancel and a desktop that offers no choosers. Tests queue answers in the Dialogs
 * double, click the buttons, then compare the recorded requests and the form's state. One test
 * stands apart and checks how QtNameFilters turns a filter string into Qt's name filters.
 */
#include "DorrikFormFixture.h"

#include <gmock/gmock.h>

using namespace platform;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using DorrikFormDialogs = DorrikFormFixture;

const QStringList WaveFilters = {QStringLiteral("ｳｪｰﾌﾞﾌｧｲﾙ (*.wav)"),
                                 QStringLiteral("全てのﾌｧｲﾙ (*)")};
const QString WaveTitle = QStringLiteral("ｳｪｰﾌﾞﾌｧｲﾙを選択してください");

TEST_F(DorrikFormDialogs, AChosenWaveFileEnablesItsPlayButtonAndOpensTheNextChooserThere) {
    TDorrikForm& form = MakeForm();
    const QString bell = QStringLiteral("/sounds/bells/bell.wav");
    // Answers are used in order, one per chooser; the null string stands for a cancel.
    Dialogs.FileAnswers = {bell, QString()};
    form.WaveSelBtn3->click();
    form.WaveSelBtn3->click(); // cancelled

    // The first request has neither folder nor file. The second starts in /sounds/bells with
    // bell.wav chosen, both taken from the first answer.
    EXPECT_THAT(Dialogs.FileRequests,
                ElementsAre(OpenFileRequest{WaveTitle, WaveFilters, QString(), QString()},
                            OpenFileRequest{WaveTitle, WaveFilters, QStringLiteral("/sounds/bells"),
                                            bell}));
    EXPECT_EQ(form.WaveFile(3), bell);
    EXPECT_EQ(form.WaveSelBtn3->toolTip(), bell);
    EXPECT_TRUE(form.PlayBtn3->isEnabled());
    // Only slot 3 was filled, so the other play buttons stay disabled.
    for (TBitBtn* other : {form.PlayBtn1, form.PlayBtn2, form.PlayBtn4})
        EXPECT_FALSE(other->isEnabled()) << other->objectName().toStdString();
    EXPECT_EQ(form.WaveSelBtn1->toolTip(), QStringLiteral("[ 設定されていません ]"));
}

TEST_F(DorrikFormDialogs, ACancelledWaveChooserKeepsTheSlot) {
    // Written before the form is made, so that slot 2 already holds a file. No answer is queued,
    // and the test counts on that acting as a cancel.
    WriteSettings("[Wave]\nWaveSelBtn2=" + Fenced("/a/chime.wav") + "\n");
    TDorrikForm& form = MakeForm();
    form.WaveSelBtn2->click();
    EXPECT_EQ(form.WaveFile(2), QStringLiteral("/a/chime.wav"));
    EXPECT_EQ(form.WaveSelBtn2->toolTip(), QStringLiteral("/a/chime.wav"));
    EXPECT_TRUE(form.PlayBtn2->isEnabled());
}

TEST_F(DorrikFormDialogs, TheColourChooserStartsAtTheSampleAndOnlyAConfirmedColourChangesTheHands) {
    TDorrikForm& form = MakeForm();
    form.ArmSample->SetBrushColor(clRed);
    form.Clock->SetArmColor(clRed);
    // The first chooser is cancelled, the second confirms a new colour.
    Dialogs.ColorAnswers = {std::nullopt, TColor{0x00FF0000}};

    form.ArmColorBtn->click();
    EXPECT_EQ(form.ArmSample->BrushColor(), clRed);
    EXPECT_EQ(form.Clock->ArmColor(), clRed);

    form.ArmColorBtn->click();
    // Both requests start at clRed, because the cancel left the sample as it was.
    EXPECT_THAT(Dialogs.ColorRequests, ElementsAre(clRed, clRed));
    EXPECT_EQ(form.ArmSample->BrushColor(), TColor{0x00FF0000});
    EXPECT_EQ(form.Clock->ArmColor(), TColor{0x00FF0000});
}

TEST_F(DorrikFormDialogs, TheExecutableChooserListsProgramsFirstAndSetsTheProgramField) {
    TDorrikForm& form = MakeForm();
    form.ExecEdit->setText(QStringLiteral("/old/tool"));
    Dialogs.FileAnswers = {QString(), QStringLiteral("/usr/bin/xclock")};

    // The handler is called directly, with the edit as its own sender; the first call is cancelled
    // and must keep the old path.
    form.ExecEdit->OnEllipsisClick(form.ExecEdit);
    EXPECT_EQ(form.ExecEdit->text(), QStringLiteral("/old/tool"));
    form.ExecEdit->OnEllipsisClick(form.ExecEdit);
    EXPECT_EQ(form.ExecEdit->text(), QStringLiteral("/usr/bin/xclock"));

    // Stops the test here when requests are missing, since the next line indexes the list.
    ASSERT_EQ(Dialogs.FileRequests.size(), 2u);
    const OpenFileRequest& request = Dialogs.FileRequests[0];
    EXPECT_EQ(request.Title, QStringLiteral("実行ﾌｧｲﾙを選択してください"));
    EXPECT_THAT(request.Filters, ElementsAre(QStringLiteral("実行ﾌｧｲﾙ (*.exe *.com *.bat)"),
                                             QStringLiteral("全てのﾌｧｲﾙ (*)")));
    // The start folder is empty although the field held /old/tool at the time.
    EXPECT_EQ(request.InitialDir, QString());
}

TEST(QtNameFilters, EachEntryEndsInItsPatternsSeparatedByBlanks) {
    // Names and patterns alternate between the bars: "Pictures|*.png; *.bmp|All|*" gives two
    // entries. Semicolons become blanks, *.* becomes *, and patterns already in the name are
    // replaced, not repeated. A name without patterns gives no entry.
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"Text (*.txt)|*.txt", {QStringLiteral("Text (*.txt)")}},
        {"Pictures|*.png; *.bmp|All|*",
         {QStringLiteral("Pictures (*.png *.bmp)"), QStringLiteral("All (*)")}},
        {"全てのﾌｧｲﾙ(*.*)|*.*", {QStringLiteral("全てのﾌｧｲﾙ (*)")}},
        {"Some|*.*;*.txt", {QStringLiteral("Some (* *.txt)")}},
        {"A name without patterns", {}},
        {"", {}},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(QtNameFilters(QString::fromUtf8(filter)), expected) << filter;
}

TEST_F(DorrikFormDialogs, WithoutADesktopEveryChooserIsCancelled) {
    TDorrikForm& form = MakeForm();
    // Copies the current services and takes away only the choosers; the replacement lasts until
    // the end of the test, so it covers both clicks.
    Services without = CurrentServices();
    without.Dialogs = nullptr;
    const InstalledServices installed(without);
    form.WaveSelBtn1->click();
    form.ArmColorBtn->click();
    EXPECT_FALSE(form.PlayBtn1->isEnabled());
    EXPECT_EQ(form.ArmSample->BrushColor(), clWhite);
    // The fixture's own double must not have been asked either.
    EXPECT_THAT(Dialogs.FileRequests, IsEmpty());
}

} // namespace
