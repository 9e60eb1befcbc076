/*
 * Drops files on widgets and checks what a TDropDst hands to its OnFileDrop handler, and when a
 * window takes files at all. MakeLoaded builds the component on Form and finishes it with Loaded;
 * DropOn and DropUrls then perform a drop and tell whether it was taken. Drops keeps the calls of
 * the handler that MakeLoaded installs, while Errors and a PreviousProcedure show whether a
 * failure was reported or the drop went on to the window's earlier procedure.
 */
#include "shell/DROPDST.h"
#include "HookFixture.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

using namespace platform;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// One call of OnFileDrop.
struct FileDrop {
    Component* Sender;
    QStringList Files;
    int X;
    int Y;
};

// A drop target owned by the form, made and loaded the way the form loads it, with a handler
// that keeps every call.
class DropDstTest : public HookFixture {
protected:
    TDropDst& MakeLoaded(THookTarget target, Component* control) {
        // Root is put into loading before the component is made, and the handler, target and
        // control are in place before Loaded ends the set-up. Form owns the component, so the
        // pointer kept here is not deleted by this class.
        Root->SetLoading(true);
        DropDst = new TDropDst(Form);
        DropDst->OnFileDrop = [this](Component* sender, const QStringList& files, int x, int y) {
            Drops.push_back({sender, files, x, y});
        };
        DropDst->SetTarget(target);
        DropDst->SetControl(control);
        DropDst->Loaded();
        return *DropDst;
    }

    static bool DropOn(QWidget* widget, QPoint point = {5, 5}) {
        return DropUrls(*widget, FileUrls({"/tmp/one.wav"}), point);
    }

    TDropDst* DropDst = nullptr;
    std::vector<FileDrop> Drops;
};

TEST_F(DropDstTest, WithoutAControlNothingTakesFiles) {
    EXPECT_NO_THROW(MakeLoaded(THookTarget::htControl, nullptr));
    EXPECT_EQ(DropDst->HookedWnd(), 0u);
    EXPECT_FALSE(DropOn(Form));
    EXPECT_FALSE(DropOn(Control));
    EXPECT_THAT(Drops, IsEmpty());
}

TEST_F(DropDstTest, ThreeFilesArriveInOrderWithTheClientPoint) {
    MakeLoaded(THookTarget::htForm, nullptr);
    const QStringList paths{"/tmp/z.wav", QString::fromUtf8("/tmp/時計/a b.exe"), "/tmp/m"};
    EXPECT_TRUE(DropUrls(*Form, FileUrls(paths), {120, 70}));
    ASSERT_EQ(Drops.size(), 1u);
    EXPECT_EQ(Drops[0].Sender, DropDst);
    EXPECT_EQ(Drops[0].Files, paths);
    EXPECT_EQ(Drops[0].X, 120);
    EXPECT_EQ(Drops[0].Y, 70);
    EXPECT_EQ(Form->QtDrops, 0);
}

TEST_F(DropDstTest, NamesLongerThan259BytesArriveWhole) {
    MakeLoaded(THookTarget::htForm, nullptr);
    // 1 + 300 + 3 * 200 bytes: far past the old 260-byte buffer, with characters of three bytes.
    const QString name = "/" + QString(300, 'n') + QString(200, QChar(0x6642));
    // The second, short name shows that a long one neither cuts off nor displaces the file after
    // it.
    DropUrls(*Form, FileUrls({name, "/tmp/short"}), {1, 1});
    ASSERT_EQ(Drops.size(), 1u);
    EXPECT_EQ(Drops[0].Files, (QStringList{name, "/tmp/short"}));
}

TEST_F(DropDstTest, AcceptDropTurnsTheWindowsAcceptanceOffAndOn) {
    MakeLoaded(THookTarget::htControl, Control);
    DropDst->SetAcceptDrop(false);
    EXPECT_FALSE(DropDst->AcceptDrop());
    EXPECT_FALSE(DropOn(Control));
    // Switching off twice and on once must leave it on: acceptance is a state, not a count.
    DropDst->SetAcceptDrop(false);
    EXPECT_FALSE(DropOn(Control));
    DropDst->SetAcceptDrop(true);
    EXPECT_TRUE(DropOn(Control));
    EXPECT_EQ(Drops.size(), 1u);
}

TEST_F(DropDstTest, ADropWithoutAHandlerIsFinishedAndNotPassedOn) {
    // Made before the drop target, so that a message passed on by the hook would land here.
    PreviousProcedure previous(Handle(Form));
    MakeLoaded(THookTarget::htForm, nullptr);
    DropDst->OnFileDrop = nullptr;
    EXPECT_TRUE(DropOn(Form));
    EXPECT_THAT(previous.Received, IsEmpty());
    EXPECT_EQ(Form->QtDrops, 0);
}

TEST_F(DropDstTest, AFailingHandlerIsReportedAndTheDropStillFinished) {
    PreviousProcedure previous(Handle(Form));
    MakeLoaded(THookTarget::htForm, nullptr);
    DropDst->OnFileDrop = [](Component*, const QStringList&, int, int) {
        throw Exception("no room");
    };
    EXPECT_TRUE(DropOn(Form));
    EXPECT_THAT(Errors, ElementsAre("no room"));
    EXPECT_THAT(previous.Received, IsEmpty());
}

TEST_F(DropDstTest, OtherMessagesReachThePreviousProcedureWithTheirResult) {
    PreviousProcedure previous(Handle(Control));
    previous.Answer = 77;
    MakeLoaded(THookTarget::htControl, Control);
    EXPECT_EQ(SendMessageA(Handle(Control), WM_USER + 5, 6, 7), 77);
    EXPECT_THAT(previous.Messages(), ElementsAre(WM_USER + 5));
}

TEST_F(DropDstTest, AWindowMadeAgainTakesFilesAgain) {
    MakeLoaded(THookTarget::htControl, Control);
    Control->destroy();
    EXPECT_FALSE(DropOn(Control)) << "a window made again starts without taking files";
    // The posted request hooks the new window and makes it accept files again.
    QCoreApplication::processEvents();
    EXPECT_NE(DropDst->HookedWnd(), 0u);
    EXPECT_TRUE(DropOn(Control));
    EXPECT_EQ(Drops.size(), 1u);
}

TEST_F(DropDstTest, ALaterChangeOfWindowMovesTheDropTarget) {
    MakeLoaded(THookTarget::htControl, Control);
    DropDst->SetControl(OtherControl);
    EXPECT_FALSE(DropOn(Control));
    EXPECT_TRUE(DropOn(OtherControl));
    DropDst->SetTarget(THookTarget::htForm);
    // The control no longer takes files itself; the drop goes on to its form, as from the desktop.
    EXPECT_TRUE(DropOn(OtherControl, {5, 5}));
    ASSERT_EQ(Drops.size(), 2u);
    // The control lies at (10, 10) in its form, so the point (5, 5) in it becomes (15, 15) there.
    EXPECT_EQ(Drops[1].X, 15);
    EXPECT_EQ(Drops[1].Y, 15);
    // The form is that of the chosen control, so Form takes nothing although it owns the
    // component.
    EXPECT_FALSE(DropOn(Form));
}

} // namespace
