/*
 * Exercises hidden windows that are known by a handle and served by a callback, without any
 * visible widget. A sent message runs the callback at once and brings back its result, while a
 * posted one waits until processEvents delivers it. The later tests swap the procedure behind a
 * window and call procedures directly. Windows and procedures are released by hand, so many of the
 * checks are about what an old handle or procedure answers afterwards.
 */
#include "platform/messages/Messages.h"

#include <QCoreApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

using namespace platform;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A hidden window that keeps every message it gets and answers with a result of its choice.
class Collector {
public:
    // The callback holds this, which is why copying is deleted: a copy would also release the same
    // handle a second time.
    Collector()
        : Handle(AllocateHWnd([this](TMessage& message) {
              // The copy is kept before the answer is filled in, so Received shows the result
              // field as it arrived.
              Received.push_back(message);
              message.Result = Answer;
          })) {}
    ~Collector() { DeallocateHWnd(Handle); }
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    std::vector<UINT> Messages() const {
        std::vector<UINT> messages;
        for (const TMessage& message : Received)
            messages.push_back(message.Msg);
        return messages;
    }

    LRESULT Answer = 0;
    std::vector<TMessage> Received;
    // Declared after Answer and Received, which the callback uses, so both exist before the window
    // does.
    const HWND Handle;
};

TEST(Messages, SendRunsTheWindowMethodAndReturnsItsResult) {
    Collector window;
    window.Answer = -7;
    EXPECT_EQ(SendMessageA(window.Handle, WM_USER + 1, 3, -4), -7);
    ASSERT_EQ(window.Received.size(), 1u);
    EXPECT_EQ(window.Received[0].Msg, WM_USER + 1);
    EXPECT_EQ(window.Received[0].WParam, 3u);
    EXPECT_EQ(window.Received[0].LParam, -4);
    EXPECT_EQ(window.Received[0].Result, 0) << "a message starts with no result";
}

// The point a message was posted with is told while that message is delivered, and only then.
TEST(Messages, APostedMessageTellsItsPointWhileDelivered) {
    std::vector<std::pair<UINT, std::optional<TPoint>>> seen;
    const HWND window = AllocateHWnd([&](TMessage& message) {
        TPoint point;
        // Records an empty point when GetMessagePos answers false, which keeps "no point" apart
        // from the point 0, 0.
        seen.emplace_back(message.Msg, GetMessagePos(point) ? std::optional(point) : std::nullopt);
        if (message.Msg == WM_USER)
            SendMessageA(message.WParam, WM_USER + 2, 0, 0); // inside: the same message's point
    });
    // The window's own handle travels in WParam, and the callback sends its nested message to it.
    ASSERT_TRUE(PostMessageAt(window, WM_USER, window, 0, TPoint{300, 200}));
    // A plain post between two with points shows that the first point does not linger.
    ASSERT_TRUE(PostMessageA(window, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessageAt(window, WM_USER + 3, 0, 0, TPoint{-5, 7}));
    QCoreApplication::processEvents();
    DeallocateHWnd(window);
    using Seen = std::pair<UINT, std::optional<TPoint>>;
    // WM_USER + 2 comes second although the other two were queued before it was sent: a send runs
    // at once, inside the delivery of WM_USER, and so sees 300, 200 as well.
    EXPECT_THAT(seen,
                ElementsAre(Seen{WM_USER, TPoint{300, 200}}, Seen{WM_USER + 2, TPoint{300, 200}},
                            Seen{WM_USER + 1, std::nullopt}, Seen{WM_USER + 3, TPoint{-5, 7}}));
    TPoint after;
    EXPECT_FALSE(GetMessagePos(after)) << "no message is being delivered";
    EXPECT_FALSE(PostMessageAt(window, WM_USER, 0, 0, TPoint{1, 1})) << "the window is gone";
}

TEST(Messages, PostedMessagesWaitForTheEventLoopAndKeepTheirOrder) {
    Collector window;
    EXPECT_TRUE(PostMessageA(window.Handle, WM_USER, 0, 0));
    EXPECT_TRUE(PostMessageA(window.Handle, WM_APP, 0, 0));
    EXPECT_THAT(window.Received, IsEmpty());
    QCoreApplication::processEvents();
    EXPECT_THAT(window.Messages(), ElementsAre(WM_USER, WM_APP));
}

TEST(Messages, AMessageForAWindowThatIsGoneIsDropped) {
    std::vector<UINT> received;
    const HWND window = AllocateHWnd([&](TMessage& message) { received.push_back(message.Msg); });
    // The post is accepted because the window still exists; the message is dropped later, at
    // delivery.
    EXPECT_TRUE(PostMessageA(window, WM_USER, 0, 0));
    DeallocateHWnd(window);
    QCoreApplication::processEvents();
    EXPECT_THAT(received, IsEmpty());
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    // Default handling would agree with 1, but a window that is gone answers 0 even to this
    // message.
    EXPECT_EQ(SendMessageA(window, WM_QUERYENDSESSION, 0, 0), 0);
}

TEST(Messages, HandlesAreNeverZeroOrReused) {
    const HWND first = AllocateHWnd([](TMessage&) {});
    DeallocateHWnd(first);
    // Allocated right after the release, when a handle taken from a free list would come back
    // first.
    Collector second;
    EXPECT_NE(first, 0u);
    EXPECT_NE(second.Handle, first);
    EXPECT_FALSE(PostMessageA(first, WM_USER, 0, 0));
}

TEST(Messages, AWindowMayReleaseItselfWhileHandlingAMessage) {
    HWND window = 0;
    window = AllocateHWnd([&](TMessage& message) {
        // The callback releases the window it is running for. It must stay usable until it
        // returns, and the result written after the release must still reach the sender.
        DeallocateHWnd(window);
        message.Result = 5;
    });
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 5);
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
}

TEST(Messages, DefaultHandlingAgreesToEndTheSessionAndIgnoresTheRest) {
    EXPECT_EQ(DefWindowProcA(1, WM_QUERYENDSESSION, 0, 0), 1);
    for (const UINT message : {WM_USER, WM_APP + 100, WM_LBUTTONDOWN})
        EXPECT_EQ(DefWindowProcA(1, message, 1, 1), 0) << message;
}

TEST(WindowProcedures, AReplacedProcedureSeesMessagesFirstAndCanPassThemOn) {
    Collector window;
    window.Answer = 9;
    std::vector<UINT> seen;
    WNDPROC previous = 0;
    // Passes on WM_USER alone; for other messages the result stays 0, which tells a kept message
    // from a forwarded one answered with 9.
    const WNDPROC subclass = MakeObjectInstance([&](TMessage& message) {
        seen.push_back(message.Msg);
        if (message.Msg == WM_USER)
            message.Result = CallWindowProcA(previous, window.Handle, message.Msg, message.WParam,
                                             message.LParam);
    });
    // The callback reads previous by reference, so it has to be filled before the first message is
    // sent.
    previous = SetWindowLongA(window.Handle, GWL_WNDPROC, subclass);
    EXPECT_NE(previous, 0);
    EXPECT_EQ(GetWindowLongA(window.Handle, GWL_WNDPROC), subclass);

    EXPECT_EQ(SendMessageA(window.Handle, WM_USER, 1, 2), 9) << "passed on with its result";
    EXPECT_EQ(SendMessageA(window.Handle, WM_APP, 1, 2), 0) << "kept by the subclass";
    EXPECT_THAT(seen, ElementsAre(WM_USER, WM_APP));
    EXPECT_THAT(window.Messages(), ElementsAre(WM_USER));

    // The old procedure goes back before the subclass is freed, since a window left with a freed
    // procedure answers 0.
    EXPECT_EQ(SetWindowLongA(window.Handle, GWL_WNDPROC, previous), subclass);
    FreeObjectInstance(subclass);
    EXPECT_EQ(SendMessageA(window.Handle, WM_APP, 0, 0), 9) << "the window's own procedure again";
}

TEST(WindowProcedures, AFreedProcedureIsNeverCalled) {
    int calls = 0;
    const WNDPROC procedure = MakeObjectInstance([&](TMessage& message) {
        ++calls;
        message.Result = 4;
    });
    Collector window;
    EXPECT_EQ(CallWindowProcA(procedure, window.Handle, WM_USER, 0, 0), 4);
    SetWindowLongA(window.Handle, GWL_WNDPROC, procedure);
    FreeObjectInstance(procedure);
    // The freed procedure is tried both directly and through the window that still has it set.
    // Both answer 0, and the count stays at the one call made before.
    EXPECT_EQ(CallWindowProcA(procedure, window.Handle, WM_USER, 0, 0), 0);
    EXPECT_EQ(SendMessageA(window.Handle, WM_USER, 0, 0), 0);
    EXPECT_EQ(calls, 1);
}

TEST(WindowProcedures, OnlyTheProcedureIndexOfAnExistingWindowIsKept) {
    Collector window;
    const WNDPROC own = GetWindowLongA(window.Handle, GWL_WNDPROC);
    EXPECT_NE(own, 0);
    // An index other than GWL_WNDPROC reads as 0, and writing to it neither stores the value nor
    // disturbs the procedure.
    EXPECT_EQ(GetWindowLongA(window.Handle, -16), 0);
    EXPECT_EQ(SetWindowLongA(window.Handle, -16, 5), 0);
    EXPECT_EQ(GetWindowLongA(window.Handle, GWL_WNDPROC), own);

    const HWND gone = AllocateHWnd([](TMessage&) {});
    EXPECT_TRUE(IsWindow(gone));
    DeallocateHWnd(gone);
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_FALSE(IsWindow(0));
    EXPECT_EQ(GetWindowLongA(gone, GWL_WNDPROC), 0);
    EXPECT_EQ(SetWindowLongA(gone, GWL_WNDPROC, own), 0);
}

} // namespace
