/*
 * Drives a TControlHook subclass against real widgets and checks which window it hooks, what
 * passes through it, and how it follows windows that are destroyed and made again. A test sets a
 * target and a control, reads HookedWnd, sends a message, and compares two records: Seen in the
 * hook and Received in the PreviousProcedure the window had before. A PreviousProcedure replaces
 * the window's procedure when constructed, so it has to be made before the hook. A destroyed
 * window is hooked again by a posted request, which runs when the test calls processEvents.
 */
#include "HookFixture.h"
#include "platform/rtl/Exceptions.h"
#include "shell/CTLHOOK.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

using namespace platform;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

const QString NoTarget = QString::fromUtf8("フック先を特定できません。");

// A hook that notes the messages it sees before passing them on.
class RecordingHook : public TControlHook {
public:
    using TControlHook::TControlHook;
    std::vector<UINT> Seen;

protected:
    void HookWndProc(TMessage& message) override {
        Seen.push_back(message.Msg);
        TControlHook::HookWndProc(message);
    }
};

// Which form owns the hook, its target and control, and whose window it ends up hooking.
struct TargetCase {
    const char* Label;
    THookTarget Target;
    Part Owner;
    Part Chosen;
    Part Hooked;
};

class HookTargets : public HookFixture, public testing::WithParamInterface<TargetCase> {};

TEST_P(HookTargets, HooksTheWindowOfTheTarget) {
    const TargetCase& test = GetParam();
    RecordingHook hook(ComponentOf(test.Owner));
    // An htForm target is resolved as soon as it is set, before any control is chosen. Each row is
    // owned by Form, so that first step finds a form; in formOfTheControl the hook sits on Form
    // here and moves to OtherForm with SetControl.
    hook.SetTarget(test.Target);
    hook.SetControl(ComponentOf(test.Chosen));
    hook.Loaded();
    EXPECT_EQ(hook.HookedWnd(), Handle(Widget(test.Hooked)));
    EXPECT_THAT(Errors, IsEmpty());
    // With nothing hooked there is no window to send to. Otherwise exactly one WM_USER must be
    // seen, although three calls each had a chance to hook the window.
    if (hook.HookedWnd()) {
        SendMessageA(hook.HookedWnd(), WM_USER, 0, 0);
        EXPECT_THAT(hook.Seen, ElementsAre(WM_USER));
    }
}

using enum THookTarget;

INSTANTIATE_TEST_SUITE_P(
    ControlHook, HookTargets,
    testing::Values(
        TargetCase{"controlWithoutControl", htControl, Part::Form, Part::None, Part::None},
        TargetCase{"control", htControl, Part::Form, Part::OtherControl, Part::OtherControl},
        TargetCase{"formOfTheOwner", htForm, Part::Form, Part::None, Part::Form},
        TargetCase{"formOfTheControl", htForm, Part::Form, Part::OtherControl, Part::OtherForm},
        TargetCase{"controlThatIsAForm", htForm, Part::Form, Part::OtherForm, Part::OtherForm}),
    [](const auto& param) { return param.param.Label; });

using ControlHookTest = HookFixture;

TEST_F(ControlHookTest, AFormTargetWithNoFormAmongTheOwnersIsAnError) {
    RecordingHook hook(Root.get());
    try {
        hook.SetTarget(htForm);
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), NoTarget);
    }
    EXPECT_EQ(hook.HookedWnd(), 0u);
    // The failed SetTarget leaves htForm set, so Loaded looks for a form again and fails again.
    EXPECT_THROW(hook.Loaded(), Exception);
}

TEST_F(ControlHookTest, EveryMessagePassesOnUnchangedWithItsResult) {
    PreviousProcedure previous(Handle(Control));
    previous.Answer = -12;
    RecordingHook hook(Form);
    hook.SetControl(Control);
    EXPECT_EQ(SendMessageA(Handle(Control), WM_APP + 3, 0xFFFFFFFF, -5), -12);
    ASSERT_EQ(previous.Received.size(), 1u);
    EXPECT_EQ(previous.Received[0].Msg, WM_APP + 3);
    EXPECT_EQ(previous.Received[0].WParam, 0xFFFFFFFFu);
    EXPECT_EQ(previous.Received[0].LParam, -5);
    EXPECT_THAT(hook.Seen, ElementsAre(WM_APP + 3));
}

TEST_F(ControlHookTest, LettingGoPutsThePreviousProcedureBack) {
    const HWND window = Handle(Control);
    const WNDPROC own = GetWindowLongA(window, GWL_WNDPROC);
    {
        RecordingHook hook(Form);
        hook.SetControl(Control);
        EXPECT_NE(GetWindowLongA(window, GWL_WNDPROC), own);
        hook.SetControl(nullptr);
        EXPECT_EQ(GetWindowLongA(window, GWL_WNDPROC), own);
        // Hooked once more so that the destructor has a window to let go of.
        hook.SetControl(Control);
    }
    EXPECT_EQ(GetWindowLongA(window, GWL_WNDPROC), own) << "destroying the hook lets go too";
}

TEST_F(ControlHookTest, FollowsTheWindowThroughDestroyAndMakeAgain) {
    const HWND first = Handle(Form);
    PreviousProcedure previous(first);
    RecordingHook hook(Form);
    hook.SetTarget(htForm);
    Form->destroy();
    EXPECT_THAT(previous.Messages(), ElementsAre(WM_DESTROY)) << "passed on to the old window";
    EXPECT_EQ(hook.HookedWnd(), 0u);
    QCoreApplication::processEvents();
    const HWND second = hook.HookedWnd();
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(second, Handle(Form));
    EXPECT_NE(Form->internalWinId(), 0u);
    hook.Seen.clear();
    SendMessageA(second, WM_USER, 0, 0);
    EXPECT_THAT(hook.Seen, ElementsAre(WM_USER));
}

TEST_F(ControlHookTest, HookingTheSameWindowTwiceNeverPassesMessagesToItself) {
    PreviousProcedure previous(Handle(Control));
    previous.Answer = 3;
    RecordingHook hook(Form);
    hook.SetControl(Control);
    Control->destroy();
    // The window is hooked anew before the posted request, which then hooks it once more.
    PreviousProcedure again(Handle(Control));
    again.Answer = 4;
    hook.SetControl(Control);
    QCoreApplication::processEvents();
    hook.Seen.clear();
    // Were the hook to take its own procedure as the previous one, this message would go round
    // forever. The answer 4 rather than 3 shows that it reaches the procedure of the new window,
    // and the single entries below that it passes once.
    EXPECT_EQ(SendMessageA(hook.HookedWnd(), WM_USER, 0, 0), 4);
    EXPECT_THAT(hook.Seen, ElementsAre(WM_USER));
    EXPECT_THAT(again.Messages(), ElementsAre(WM_USER));
}

TEST_F(ControlHookTest, ARemovedControlIsForgotten) {
    RecordingHook hook(Form);
    hook.SetControl(Control);
    const HWND window = hook.HookedWnd();
    delete Control;
    EXPECT_EQ(hook.Control(), nullptr);
    EXPECT_FALSE(IsWindow(window));
    // The posted request now finds no control, and an htControl target without one hooks nothing
    // and reports nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(hook.HookedWnd(), 0u);
    EXPECT_THAT(Errors, IsEmpty());
}

TEST_F(ControlHookTest, AFailedHookAfterTheWindowIsGoneIsReported) {
    RecordingHook hook(Root.get());
    // The control comes before the target here: the owner Root is no form, so setting htForm first
    // would throw.
    hook.SetControl(OtherForm);
    hook.SetTarget(htForm);
    EXPECT_EQ(hook.HookedWnd(), Handle(OtherForm));
    delete OtherForm;
    QCoreApplication::processEvents();
    EXPECT_THAT(Errors, ElementsAre(NoTarget));
    EXPECT_EQ(hook.HookedWnd(), 0u);
}

TEST_F(ControlHookTest, InTheDesignStateNothingIsHooked) {
    Root->SetDesigning(true);
    RecordingHook hook(Form);
    hook.SetTarget(htForm);
    hook.SetControl(Control);
    hook.Loaded();
    EXPECT_EQ(hook.HookedWnd(), 0u);
    // Outside the design state this same call throws, since Root is no form and has no owner.
    RecordingHook formless(Root.get());
    EXPECT_NO_THROW(formless.SetTarget(htForm));
}

} // namespace
