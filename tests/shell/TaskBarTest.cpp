/*
 * Checks what a TTaskBar sends to the shell for its tray icon and how it answers the mouse
 * messages that come back. RecordingDesktop serves as both tray and window service and logs the
 * calls; the mouse tests add their own lines with Note, so calls and events can be compared in one
 * order. MakeLoaded clears the log after Loaded, so tests about loading itself start from Make.
 * Mouse messages go to the component's window under CallbackMessage, with the mouse message in the
 * LParam.
 */
#include "TaskBarFixture.h"

#include "QtPrinters.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <cstring>
#include <gmock/gmock.h>

using namespace platform;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

std::string App(int command) {
    return "ShowWindow(" + std::to_string(Application().Handle()) + "," + std::to_string(command) +
           ")";
}

std::string Foreground() {
    return "SetForegroundWindow(" + std::to_string(Application().Handle()) + ")";
}

std::string TipOf(const RecordingDesktop::NotifyCall& call) {
    return std::string(call.Data.szTip, strnlen(call.Data.szTip, sizeof call.Data.szTip));
}

using TaskBarTest = TaskBarFixture;

TEST_F(TaskBarTest, ProgramLoadSequenceAddsTwiceAndHidesTheTaskbarEntry) {
    Form->SetLoading(true);
    TTaskBar& taskBar = Make();
    taskBar.SetEnableTaskBar(false);
    taskBar.SetEnableTaskTray(true);
    taskBar.Loaded();

    // The second add is refused because the icon is already there, which leaves a single icon in
    // the tray. Hiding the taskbar entry twice changes nothing further.
    EXPECT_THAT(Desktop.Log(),
                ElementsAre(App(SW_HIDE), "NIM_ADD(ok)", "NIM_ADD(refused)", App(SW_HIDE)));
    const NOTIFYICONDATA added = Desktop.NotifyCalls().front().Data;
    EXPECT_EQ(added.cbSize, 88u);
    EXPECT_EQ(added.hWnd, taskBar.WindowHandle());
    EXPECT_NE(added.hWnd, 0u);
    EXPECT_EQ(added.uID, 1u);
    EXPECT_EQ(added.uFlags, 7u);
    EXPECT_EQ(added.uCallbackMessage, 0x8064u);
    EXPECT_EQ(added.hIcon, Application().Icon().Handle());
    EXPECT_EQ(TipOf(Desktop.NotifyCalls().front()), "");
}

TEST_F(TaskBarTest, IconAndTipsModifyTheIconInPlace) {
    TTaskBar& taskBar = MakeLoaded();
    HICON given = 0;
    {
        TIcon icon;
        icon.SetImage(Picture(Qt::red));
        given = icon.Handle();
        taskBar.SetIcon(&icon);
    } // the caller frees its icon at once, as the tick handler does
    // The TIcon is gone, yet its handle still leads to the red picture: the component's own icon
    // keeps it alive.
    EXPECT_EQ(TIcon::ImageOf(given), Picture(Qt::red));
    taskBar.SetTips(QStringLiteral("12:00:00"));
    taskBar.Icon()->SetImage(Picture(Qt::green));

    // Each of the three changes sends one modify. The one for the tip carries the red icon's
    // handle again, and a picture set directly on Icon() is sent without a call of SetIcon.
    const auto calls = Desktop.NotifyCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(Desktop.Log(), std::vector<std::string>(3, "NIM_MODIFY(ok)"));
    EXPECT_EQ(calls[0].Data.hIcon, given);
    EXPECT_EQ(TipOf(calls[1]), "12:00:00");
    EXPECT_EQ(calls[1].Data.hIcon, given);
    EXPECT_EQ(calls[2].Data.hIcon, taskBar.Icon()->Handle());
    EXPECT_EQ(TIcon::ImageOf(calls[2].Data.hIcon), Picture(Qt::green));
}

TEST_F(TaskBarTest, AnEmptyIconShowsTheApplicationIcon) {
    TTaskBar& taskBar = MakeLoaded();
    TIcon icon;
    icon.SetImage(Picture(Qt::red));
    taskBar.SetIcon(&icon);
    // A null icon empties the one the component holds, and an empty icon is replaced by the
    // application's when sent.
    taskBar.SetIcon(nullptr);

    EXPECT_TRUE(taskBar.Icon()->Empty());
    EXPECT_EQ(Desktop.NotifyCalls().back().Data.hIcon, Application().Icon().Handle());
}

TEST_F(TaskBarTest, WhileTheTrayIsOffNothingIsSentAndTheNextAddShowsTheLatest) {
    TTaskBar& taskBar = MakeLoaded();
    taskBar.SetEnableTaskTray(false);
    TIcon icon;
    icon.SetImage(Picture(Qt::red));
    taskBar.SetIcon(&icon);
    taskBar.SetTips(QStringLiteral("latest"));
    // Only the switching off is logged. The icon and the tip are kept in the component and go out
    // with the next add.
    EXPECT_THAT(Desktop.Log(), ElementsAre("NIM_DELETE(ok)"));

    taskBar.SetEnableTaskTray(true);
    EXPECT_THAT(Desktop.Log(), ElementsAre("NIM_DELETE(ok)", "NIM_ADD(ok)"));
    EXPECT_EQ(Desktop.NotifyCalls().back().Data.hIcon, icon.Handle());
    EXPECT_EQ(TipOf(Desktop.NotifyCalls().back()), "latest");
}

TEST_F(TaskBarTest, MadeInCodeItShowsNothingUntilTheTrayIsSwitchedOn) {
    TTaskBar& taskBar = Make();
    taskBar.SetTips(QStringLiteral("early"));
    // A tip is sent as a modify even before any add, and refused because no icon exists yet. The
    // zero cbSize shows that the size is not filled in at that point; the add below must still
    // carry the tip set here.
    EXPECT_THAT(Desktop.Log(), ElementsAre("NIM_MODIFY(refused)"));
    EXPECT_EQ(Desktop.NotifyCalls().front().Data.cbSize, 0u);

    taskBar.SetEnableTaskTray(true);
    EXPECT_EQ(Desktop.Log().back(), "NIM_ADD(ok)");
    EXPECT_EQ(TipOf(Desktop.NotifyCalls().back()), "early");
}

TEST_F(TaskBarTest, DestroyingDeletesTheIconEvenWhenTheTrayIsOff) {
    for (const bool enabled : {true, false}) {
        TTaskBar& taskBar = MakeLoaded();
        taskBar.SetEnableTaskTray(enabled);
        // With the tray off the icon is already deleted, so the delete sent on destruction is
        // refused. Clearing the log here leaves only that last call to compare.
        Desktop.Clear();
        delete TaskBar;
        EXPECT_THAT(Desktop.Log(), ElementsAre(enabled ? "NIM_DELETE(ok)" : "NIM_DELETE(refused)"))
            << "enabled " << enabled;
    }
}

TEST_F(TaskBarTest, AtDesignTimeNoIconIsAddedAndTheTaskbarEntryIsLeftAlone) {
    Form->SetDesigning(true);
    TTaskBar& taskBar = Make();
    taskBar.SetEnableTaskBar(false);
    taskBar.SetEnableTaskTray(true);
    taskBar.Loaded();
    taskBar.SetTips(QStringLiteral("x"));
    delete TaskBar;
    // No ShowWindow and no NIM_ADD appear. The modify from SetTips and the delete from the
    // destructor are still sent, and refused since there is no icon.
    EXPECT_THAT(Desktop.Log(), ElementsAre("NIM_MODIFY(refused)", "NIM_DELETE(refused)"));
}

struct TipCase {
    const char* name;
    QString tips;
    QByteArray shown;
};

class TipTest : public TaskBarFixture, public testing::WithParamInterface<TipCase> {};

TEST_P(TipTest, ReachesTheShellCutToWholeCharactersWithinSixtyThreeBytes) {
    TTaskBar& taskBar = MakeLoaded();
    // A long tip first, so nothing of it may remain behind a shorter one.
    taskBar.SetTips(QString(200, QLatin1Char('#')));
    taskBar.SetTips(GetParam().tips);

    // Filled with zeros and compared over all 64 bytes, so a remnant behind a short tip shows. The
    // longest cases have 63 bytes, which leaves the closing zero.
    char expected[64] = {};
    std::memcpy(expected, GetParam().shown.constData(), GetParam().shown.size());
    const NOTIFYICONDATA data = Desktop.NotifyCalls().back().Data;
    EXPECT_EQ(QByteArray(data.szTip, 64), QByteArray(expected, 64));
}

const QString Kanji = QStringLiteral("時");         // three bytes in UTF-8
const QString Emoji = QStringLiteral("\U0001F550"); // four bytes

// A character that would cross the limit is left out whole. In KanjiStraddlingTheLimitLeftOut 1 +
// 21 * 3 = 64 bytes is one too many, so 20 characters remain and the tip ends at 61 bytes; in
// FourByteCharacterLeftOut 60 + 4 = 64 leaves 60.
INSTANTIATE_TEST_SUITE_P(
    Tips, TipTest,
    testing::Values(
        TipCase{"Empty", QString(), QByteArray()},
        TipCase{"SixtyThreeBytesWhole", QString(63, QLatin1Char('a')), QByteArray(63, 'a')},
        TipCase{"SixtyFourCut", QString(64, QLatin1Char('b')), QByteArray(63, 'b')},
        TipCase{"TwoHundredFiftyFiveCut", QString(255, QLatin1Char('c')), QByteArray(63, 'c')},
        TipCase{"KanjiFillingTheFieldWhole", Kanji.repeated(21), Kanji.repeated(21).toUtf8()},
        TipCase{"KanjiStraddlingTheLimitLeftOut", "a" + Kanji.repeated(21),
                ("a" + Kanji.repeated(20)).toUtf8()},
        TipCase{"FourByteCharacterLeftOut", QString(60, QLatin1Char('d')) + Emoji,
                QByteArray(60, 'd')}),
    [](const testing::TestParamInfo<TipCase>& tip) { return std::string(tip.param.name); });

TEST_F(TaskBarTest, TipsKeepsAtMost255BytesOfWholeCharacters) {
    TTaskBar& taskBar = Make();
    taskBar.SetTips(QString(300, QLatin1Char('e')));
    EXPECT_EQ(taskBar.Tips(), QString(255, QLatin1Char('e')));
    // 90 * 3 = 270 bytes are cut to 85 * 3 = 255, which fits exactly. This is the limit of the
    // stored tip; the shell gets at most 63 bytes of it.
    taskBar.SetTips(Kanji.repeated(90));
    EXPECT_EQ(taskBar.Tips(), Kanji.repeated(85));
}

// A component with every event and menu set, and the cursor at a known place.
class TrayMouseTest : public TaskBarFixture {
protected:
    TrayMouseTest() {
        TTaskBar& taskBar = MakeLoaded();
        const std::pair<TPopupMenu*, const char*> menus[] = {
            {Left, "Left"}, {Middle, "Middle"}, {Right, "Right"}};
        for (const auto& [menu, name] : menus)
            menu->OnPopup = [this, name = std::string(name)](TPopupMenu*) {
                Desktop.Note("popup " + name);
            };
        taskBar.SetPopupMenuLeft(Left);
        taskBar.SetPopupMenuMiddle(Middle);
        taskBar.SetPopupMenuRight(Right);
        taskBar.OnTrayClick = [this](TMouseButton button) {
            Desktop.Note("click " + std::to_string(static_cast<int>(button)));
        };
        Desktop.SetCursor(Cursor);
    }
    ~TrayMouseTest() override {
        for (TPopupMenu* menu : {Left, Middle, Right})
            menu->Menu().hide();
    }

    LRESULT Mouse(UINT message) {
        // Sent rather than posted, so the handlers have run and written their lines when this
        // returns.
        return SendMessageA(TaskBar->WindowHandle(), TTaskBar::CallbackMessage, 1,
                            static_cast<LPARAM>(message));
    }

    const TPoint Cursor{120, 90};
    TPopupMenu* Left = new TPopupMenu(Form.get());
    TPopupMenu* Middle = new TPopupMenu(Form.get());
    TPopupMenu* Right = new TPopupMenu(Form.get());
};

struct MouseCase {
    const char* name;
    UINT message;
    std::vector<std::string> actions;
};

class TrayMouseCases : public TrayMouseTest, public testing::WithParamInterface<MouseCase> {};

TEST_P(TrayMouseCases, ButtonDownFiresTheEventAndButtonUpOpensItsMenu) {
    EXPECT_EQ(Mouse(GetParam().message), 0);
    EXPECT_EQ(Desktop.Actions(), GetParam().actions);
}

// The numbers after click are the values of TMouseButton, where right is 1 and middle 2. The
// application comes to the foreground before the menu opens, since a Windows tray menu otherwise
// does not close when the user clicks elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Messages, TrayMouseCases,
    testing::Values(MouseCase{"LeftDown", WM_LBUTTONDOWN, {"click 0"}},
                    MouseCase{"RightDown", WM_RBUTTONDOWN, {"click 1"}},
                    MouseCase{"MiddleDown", WM_MBUTTONDOWN, {"click 2"}},
                    MouseCase{"LeftUp", WM_LBUTTONUP, {Foreground(), "popup Left"}},
                    MouseCase{"MiddleUp", WM_MBUTTONUP, {Foreground(), "popup Middle"}},
                    MouseCase{"RightUp", WM_RBUTTONUP, {Foreground(), "popup Right"}},
                    MouseCase{"LeftDoubleClick", WM_LBUTTONDBLCLK, {}},
                    MouseCase{"Move", 0x0200, {}}),
    [](const testing::TestParamInfo<MouseCase>& mouse) { return std::string(mouse.param.name); });

TEST_F(TrayMouseTest, TheMenuOpensWhereTheMouseWasWhenTheMessageCame) {
    Mouse(WM_RBUTTONUP);
    EXPECT_TRUE(Right->Menu().isVisible());
    EXPECT_EQ(Right->Menu().pos(), QPoint(Cursor.X, Cursor.Y));
    EXPECT_FALSE(Left->Menu().isVisible());
}

// A panel that tells where it was clicked (a point it passes along) gets the menu there.
TEST_F(TrayMouseTest, TheMenuOpensWhereTheAreaSaysTheClickWas) {
    ASSERT_TRUE(PostMessageAt(TaskBar->WindowHandle(), TTaskBar::CallbackMessage, 1,
                              static_cast<LPARAM>(WM_RBUTTONUP), TPoint{300, 200}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Right->Menu().isVisible());
    // The point posted with the message wins over the cursor, which is still at (120, 90).
    EXPECT_EQ(Right->Menu().pos(), QPoint(300, 200));
}

TEST_F(TrayMouseTest, WithOnlyTheRightMenuOtherButtonsDoNothing) {
    TaskBar->OnTrayClick = nullptr;
    TaskBar->SetPopupMenuLeft(nullptr);
    TaskBar->SetPopupMenuMiddle(nullptr);
    for (const UINT message :
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MBUTTONUP, WM_RBUTTONDOWN})
        Mouse(message);
    // A button without a menu does not bring the application to the foreground either.
    EXPECT_THAT(Desktop.Actions(), IsEmpty());
    Mouse(WM_RBUTTONUP);
    EXPECT_THAT(Desktop.Actions(), ElementsAre(Foreground(), "popup Right"));
}

TEST_F(TrayMouseTest, ADestroyedMenuIsForgotten) {
    delete Right;
    Right = new TPopupMenu(Form.get()); // the fixture hides it at the end
    EXPECT_EQ(TaskBar->PopupMenuRight(), nullptr);
    Mouse(WM_RBUTTONUP);
    EXPECT_THAT(Desktop.Actions(), IsEmpty());
}

TEST_F(TrayMouseTest, AnErrorInAHandlerReachesTheErrorBoxAndTheWindowGoesOn) {
    std::vector<QString> reported;
    Application().SetErrorReporter(
        [&](const QString&, const QString& message) { reported.push_back(message); });
    TaskBar->OnTrayClick = [](TMouseButton) { throw EInvalidOperation(QStringLiteral("壊れた")); };
    Right->OnPopup = [](TPopupMenu*) { throw EInvalidOperation(QStringLiteral("menu")); };

    // The error is reported and the message still answered with 0, so nothing is thrown through
    // SendMessageA into the caller.
    EXPECT_EQ(Mouse(WM_RBUTTONDOWN), 0);
    EXPECT_EQ(Mouse(WM_RBUTTONUP), 0);
    Mouse(WM_LBUTTONUP);
    // The reporter holds a reference to the local list, so it is removed before the list goes out
    // of scope.
    Application().SetErrorReporter(nullptr);

    EXPECT_EQ(reported, (std::vector<QString>{QStringLiteral("壊れた"), QStringLiteral("menu")}));
    EXPECT_TRUE(Left->Menu().isVisible());
}

TEST_F(TaskBarTest, OtherMessagesGetTheDefaultHandlingAndItsResult) {
    TTaskBar& taskBar = MakeLoaded();
    // The default answer to WM_QUERYENDSESSION is 1, which lets the session end; a plain 0 for
    // every unhandled message would refuse it.
    EXPECT_EQ(SendMessageA(taskBar.WindowHandle(), WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_EQ(SendMessageA(taskBar.WindowHandle(), WM_USER, 0, 0), 0);
    EXPECT_THAT(Desktop.Actions(), IsEmpty());
}

TEST_F(TaskBarTest, PostedMouseMessagesArriveThroughTheEventLoop) {
    TTaskBar& taskBar = MakeLoaded();
    std::vector<TMouseButton> clicks;
    taskBar.OnTrayClick = [&](TMouseButton button) { clicks.push_back(button); };
    ASSERT_TRUE(PostMessageA(taskBar.WindowHandle(), TTaskBar::CallbackMessage, 1,
                             static_cast<LPARAM>(WM_MBUTTONDOWN)));
    // A posted message only waits in the queue, so no click has come until the events are
    // processed.
    EXPECT_THAT(clicks, IsEmpty());
    QApplication::processEvents();
    EXPECT_THAT(clicks, ElementsAre(TMouseButton::mbMiddle));
}

} // namespace
