/*
 * Pins down how the form looks and is wired right after it is made: window size and flags, places
 * and captions of controls, fonts, menus, focus order and pictures. The tests write no settings
 * first, so the texts and states they expect are the defaults. Each makes its own form with
 * MakeForm and reads the widgets directly, without showing the window or clicking anything.
 */
#include "DorrikFormFixture.h"

#include <QFontInfo>
#include <QTabWidget>
#include <gmock/gmock.h>

using namespace platform;
using testing::ElementsAre;

namespace {

using DorrikFormLayout = DorrikFormFixture;

TEST_F(DorrikFormLayout, TheWindowIsFixedAlwaysOnTopWithItsCaption) {
    TDorrikForm& form = MakeForm();
    EXPECT_EQ(form.size(), QSize(217, 213));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Dorrik [設定]"));
    const QTabWidget& pages = *form.ConfigMenu;
    // This must stop the test on a mismatch: the loop below indexes titles, which holds exactly
    // four entries.
    ASSERT_EQ(pages.count(), 4);
    EXPECT_EQ(pages.currentWidget(), form.RingSheet);
    const QStringList titles = {QStringLiteral("表示"), QStringLiteral("ｱﾗｰﾑ"),
                                QStringLiteral("起動"), QStringLiteral("作者")};
    for (int page = 0; page < pages.count(); ++page)
        EXPECT_EQ(pages.tabText(page), titles.at(page));
}

TEST_F(DorrikFormLayout, EachControlHasItsPlaceAndCaption) {
    TDorrikForm& form = MakeForm();
    // A null text means the caption is not compared, while "" demands an empty one. Rectangles are
    // relative to each control's parent, and two of them overlap on purpose: TimerChk spans x 16
    // to 137 and TimerEdit 72 to 113, so the blanks in the check box's caption leave room for the
    // field before the final "分".
    const struct {
        QWidget* control;
        QRect geometry;
        const char* text;
    } controls[] = {
        {form.CloseBtn, {136, 184, 75, 25}, "最小化(&C)"},
        {form.ArmColorBtn, {8, 8, 89, 25}, "長針・短針の色"},
        {form.ArmSample, {104, 8, 49, 25}, nullptr},
        {form.Time1Chk, {16, 18, 81, 17}, "１時間おき"},
        {form.Time2Chk, {16, 40, 81, 17}, "12時間おき"},
        {form.AlermChk, {16, 62, 49, 17}, "定時"},
        {form.AlermEdit, {72, 61, 57, 20}, "00:00:00"},
        {form.WaveSelBtn1, {136, 16, 41, 20}, "選択"},
        {form.PlayBtn1, {176, 16, 25, 20}, nullptr},
        {form.WaveSelBtn4, {136, 84, 41, 20}, "選択"},
        {form.TimerChk, {16, 84, 121, 17}, "ﾀｲﾏｰ              分"},
        {form.TimerEdit, {72, 84, 41, 20}, "0"},
        {form.ExecLbl, {3, 10, 158, 12}, "日付変更時に起動するﾌﾟﾛｸﾞﾗﾑ"},
        {form.OptionLbl, {32, 54, 61, 12}, "ｵﾌﾟｼｮﾝ指定"},
        {form.ExecEdit, {8, 26, 193, 20}, ""},
        {form.ExecOptEdit, {104, 50, 97, 20}, "-OnlyDraw"},
        {form.ExecBtn, {128, 120, 73, 25}, "すぐに実行"},
        {form.AboutImage, {16, 16, 32, 32}, nullptr},
        {form.AboutName, {72, 16, 67, 12}, "Dorrik"},
        {form.AboutVersion, {136, 40, 46, 12}, "ver 1.00b"},
        {form.AboutMail, {24, 96, 121, 20}, nullptr},
        {form.AboutURL, {24, 112, 177, 20}, nullptr},
    };
    for (const auto& [control, geometry, text] : controls) {
        const std::string name = control->objectName().toStdString();
        // A label keeps its place and takes the size of its caption in the real font.
        if (qobject_cast<TLabel*>(control))
            EXPECT_EQ(control->pos(), geometry.topLeft()) << name;
        else
            EXPECT_EQ(control->geometry(), geometry) << name;
        if (!text)
            continue;
        // Reading the property by name serves labels, buttons and line edits alike. For a check
        // box it gives the caption as stored, not the one with a widened gap that is drawn.
        const QVariant shown = control->property("text");
        EXPECT_EQ(shown.toString(), QString::fromUtf8(text)) << name;
    }
    EXPECT_TRUE(form.AboutName->font().bold());
}

TEST_F(DorrikFormLayout, TheStoredJapaneseFontsResolveToInstalledOnesOfTheSameKind) {
    TDorrikForm& form = MakeForm();
    // QFontInfo reports the font actually found on the system, whereas QFont::family would only
    // repeat the name asked for.
    const QFontInfo fixed(form.ExecEdit->font());
    const QFontInfo proportional(form.AboutName->font());
    // Without an exact match the system substitutes some other family, and the names compared
    // below would say nothing about the form.
    if (!QFontInfo(QFont(QStringLiteral("IPAGothic"))).exactMatch())
        GTEST_SKIP() << "the IPA fonts are not installed";
    EXPECT_EQ(fixed.family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(proportional.family(), QStringLiteral("IPAPGothic"));
}

TEST_F(DorrikFormLayout, TheMenuTreeInOrder) {
    TDorrikForm& form = MakeForm();
    // Turns a menu into a list of texts with "-" for each separator, so one comparison covers
    // order, grouping and the access-key marks.
    const auto captions = [](const QList<QAction*>& actions) {
        QStringList texts;
        for (const QAction* action : actions)
            texts.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    };
    EXPECT_THAT(captions(form.RMenu->Menu().actions()),
                ElementsAre(QStringLiteral("設定画面(&F)"), QStringLiteral("-"),
                            QStringLiteral("秒針は表示しない(&S)"), QStringLiteral("ｱﾗｰﾑ(&A)"),
                            QStringLiteral("拡張(&E)"), QStringLiteral("-"),
                            QStringLiteral("時刻の設定(&T)"), QStringLiteral("-"),
                            QStringLiteral("終了(&X)")));
    ASSERT_NE(form.AlermMenuSel->Action().menu(), nullptr);
    // The last two entries are compared with the items' own live captions; the literal texts of
    // those captions are checked at the end of this test.
    EXPECT_THAT(captions(form.AlermMenuSel->Action().menu()->actions()),
                ElementsAre(QStringLiteral("１時間おき(&1)"), QStringLiteral("12時間おき(&2)"),
                            form.AlermSel->Caption(), form.TimerSel->Caption()));
    ASSERT_NE(form.ExternalSel->Action().menu(), nullptr);
    EXPECT_THAT(captions(form.ExternalSel->Action().menu()->actions()),
                ElementsAre(QStringLiteral("日付変更時ﾌﾟﾛｸﾞﾗﾑを実行(&R)")));
    EXPECT_EQ(form.TimerSel->Caption(), QStringLiteral("ﾀｲﾏｰ(&T) : 0 分後"));
    EXPECT_EQ(form.AlermSel->Caption(), QStringLiteral("定時(&L)  : 00:00:00"));
}

TEST_F(DorrikFormLayout, TabOrderTagsAndHintsOfTheControls) {
    TDorrikForm& form = MakeForm();
    const std::vector<QWidget*> order = {
        form.CloseBtn,  form.ConfigMenu,  form.ArmColorBtn, form.Time1Chk,    form.WaveSelBtn1,
        form.PlayBtn1,  form.Time2Chk,    form.WaveSelBtn2, form.PlayBtn2,    form.AlermChk,
        form.AlermEdit, form.WaveSelBtn3, form.PlayBtn3,    form.TimerChk,    form.WaveSelBtn4,
        form.PlayBtn4,  form.TimerEdit,   form.ExecEdit,    form.ExecOptEdit, form.ExecBtn,
        form.AboutMail, form.AboutURL};
    std::vector<QWidget*> chain;
    QWidget* next = form.CloseBtn;
    // The focus chain is a ring that also holds widgets not listed in order, which are skipped.
    // The walk starts at CloseBtn, so the end test has to come after the first step. It stops on
    // coming round or once 22 controls are collected; a control missing from the ring leaves chain
    // shorter and fails the comparison.
    do {
        if (std::find(order.begin(), order.end(), next) != order.end())
            chain.push_back(next);
        next = next->nextInFocusChain();
    } while (next != form.CloseBtn && chain.size() < order.size());
    EXPECT_EQ(chain, order);

    const std::pair<TButton*, TBitBtn*> waveSlots[] = {{form.WaveSelBtn1, form.PlayBtn1},
                                                       {form.WaveSelBtn2, form.PlayBtn2},
                                                       {form.WaveSelBtn3, form.PlayBtn3},
                                                       {form.WaveSelBtn4, form.PlayBtn4}};
    intptr_t slot = 0;
    for (const auto& [select, play] : waveSlots) {
        // Counting up before the checks makes the tags run from 1 to 4, the same numbering that
        // WaveFile and the WaveSelBtn keys in the settings file use.
        ++slot;
        EXPECT_EQ(select->Tag(), slot);
        EXPECT_EQ(play->Tag(), slot);
        EXPECT_EQ(select->toolTip(), QStringLiteral("[ 設定されていません ]"));
        // With no sound file set for the slot there is nothing to play, so the button starts
        // disabled.
        EXPECT_FALSE(play->isEnabled());
    }
}

TEST_F(DorrikFormLayout, ThePicturesHaveTheirSizesAndThePlayGlyphItsTransparentGround) {
    TDorrikForm& form = MakeForm();
    EXPECT_EQ(QImage(QStringLiteral(":/icons/MAINICON")).size(), QSize(32, 32));
    EXPECT_EQ(QImage(QStringLiteral(":/icons/FORMICON")).size(), QSize(16, 16));
    EXPECT_EQ(form.Icon().Image().size(), QSize(16, 16));
    const QImage glyph = form.PlayBtn1->icon().pixmap(18, 16).toImage();
    // The pixels read below must lie inside the image, so a wrong size ends the test here. Row 15
    // is the last of 16, which makes (0, 15) the bottom left corner, part of the ground around the
    // triangle.
    ASSERT_EQ(glyph.size(), QSize(18, 16));
    EXPECT_EQ(qAlpha(glyph.pixel(0, 15)), 0);
    EXPECT_EQ(glyph.pixel(8, 8), qRgb(0, 0, 0)) << "the triangle is black";
}

} // namespace
