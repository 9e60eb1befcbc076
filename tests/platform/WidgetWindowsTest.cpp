/*
 * Checks the window handles and messages that are laid over Qt widgets: how long a handle lives,
 * how messages run down a chain of procedures, and how dropped files reach a window. Subclass puts
 * itself in front of a window's procedure and records what passes; the FileDrops fixture joins it
 * to a widget, and DropUrls then plays the part of the user. A drop ends either with the spy,
 * which finishes it, or at the end of the chain, from where it goes back to Qt.
 */
#include "platform/messages/WidgetWindows.h"
#include "FileDrop.h"
#include "platform/messages/ShellDrop.h"

#include <QFile>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A procedure put in front of a window's own: it notes every message and, for a drop, the
// names (read with a 260-byte buffer) and the point; it passes on all but the drops it keeps.
class Subclass {
public:
    // Relies on the members being declared in this order: Previous is set by a call that needs
    // both Window and Procedure.
    explicit Subclass(HWND window)
        : Window(window), Procedure(MakeObjectInstance([this](TMessage& m) { Handle(m); })),
          Previous(SetWindowLongA(window, GWL_WNDPROC, Procedure)) {}
    // Several tests destroy the window while the spy lives, and then there is nothing to put back.
    // Otherwise the old procedure returns before this one is freed, so the window never points at
    // a freed one.
    ~Subclass() {
        if (IsWindow(Window))
            SetWindowLongA(Window, GWL_WNDPROC, Previous);
        FreeObjectInstance(Procedure);
    }
    // The installed procedure holds a pointer to this object, so a copy would not be the one that
    // gets the messages.
    Subclass(const Subclass&) = delete;
    Subclass& operator=(const Subclass&) = delete;

    std::vector<UINT> Messages;
    std::vector<QByteArray> Files;
    TPoint Point;
    bool InClientArea = false;
    // When true the spy finishes the drop and the message stops here; when false the message goes
    // on to the previous procedure.
    bool KeepDrops = true;
    // Runs with the drop while the message is handled, in place of reading the names.
    std::function<void(HDROP)> ReadDrop;

private:
    void Handle(TMessage& message) {
        Messages.push_back(message.Msg);
        if (message.Msg == WM_DROPFILES) {
            const auto drop = static_cast<HDROP>(message.WParam);
            if (ReadDrop)
                ReadDrop(drop);
            else
                ReadNames(drop);
            // Has to come before DragFinish, as a finished drop no longer gives its point.
            InClientArea = DragQueryPoint(drop, Point);
            if (KeepDrops) {
                DragFinish(drop);
                return;
            }
        }
        message.Result =
            CallWindowProcA(Previous, Window, message.Msg, message.WParam, message.LParam);
    }

    void ReadNames(HDROP drop) {
        // With DragFileCount as the index the call answers the number of names and needs no
        // buffer.
        const UINT count = DragQueryFileA(drop, DragFileCount, nullptr, 0);
        for (UINT index = 0; index < count; ++index) {
            char buffer[260];
            DragQueryFileA(drop, index, buffer, sizeof buffer);
            Files.emplace_back(buffer);
        }
    }

    const HWND Window;
    const WNDPROC Procedure;
    const WNDPROC Previous;
};

TEST(WidgetWindows, AWidgetHasOneHandleForItsNativeWindow) {
    DropWidget first;
    DropWidget second;
    const HWND handle = WidgetHandle(&first);
    EXPECT_NE(handle, 0u);
    EXPECT_NE(first.internalWinId(), 0u) << "the native window is made when the handle is read";
    EXPECT_TRUE(IsWindow(handle));
    EXPECT_EQ(WidgetHandle(&first), handle);
    EXPECT_NE(WidgetHandle(&second), handle);
    EXPECT_EQ(WidgetHandle(nullptr), 0u);
}

TEST(WidgetWindows, TheLastProcedureAnswersLikeDefaultHandling) {
    DropWidget form;
    const HWND handle = WidgetHandle(&form);
    // Without a procedure of its own a window agrees to the end of the session with 1, while a
    // message it does not know gets 0.
    EXPECT_EQ(SendMessageA(handle, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_EQ(SendMessageA(handle, WM_USER, 1, 2), 0);
}

TEST(WidgetWindows, ADestroyedWindowSendsDestroyThroughTheChainAndIsMadeAgainWithANewHandle) {
    DropWidget form;
    const HWND first = WidgetHandle(&form);
    {
        // Lives only in this block, so it goes while its window is already destroyed and leaves
        // the procedure alone.
        Subclass spy(first);
        form.destroy();
        EXPECT_THAT(spy.Messages, ElementsAre(WM_DESTROY));
    }
    EXPECT_FALSE(IsWindow(first));
    const HWND second = WidgetHandle(&form);
    EXPECT_NE(second, first);
    EXPECT_TRUE(IsWindow(second));
    EXPECT_NE(form.internalWinId(), 0u);
}

TEST(WidgetWindows, DeletingTheWidgetSendsDestroy) {
    auto form = std::make_unique<DropWidget>();
    const HWND handle = WidgetHandle(form.get());
    Subclass spy(handle);
    form.reset();
    EXPECT_THAT(spy.Messages, ElementsAre(WM_DESTROY));
    EXPECT_FALSE(IsWindow(handle));
}

class FileDrops : public testing::Test {
protected:
    // The order matters: the handle needs the widget and the spy needs the handle. Destruction
    // runs backwards, so the spy lets go of the window while the widget still exists.
    DropWidget Target;
    const HWND Handle = WidgetHandle(&Target);
    Subclass Spy{Handle};
    const QStringList Paths{"/tmp/b one.wav", "/tmp/a/二.txt", "/tmp/c"};
};

TEST_F(FileDrops, AWindowThatDoesNotAcceptFilesGetsNoDrop) {
    EXPECT_FALSE(DropUrls(Target, FileUrls(Paths), {5, 5}));
    // Accepting and then withdrawing must leave the window as if it had never accepted.
    DragAcceptFiles(Handle, true);
    DragAcceptFiles(Handle, false);
    EXPECT_FALSE(DropUrls(Target, FileUrls(Paths), {5, 5}));
    EXPECT_THAT(Spy.Messages, IsEmpty());
    EXPECT_EQ(Target.QtDrops, 0);
}

TEST_F(FileDrops, DroppedFilesArriveInOrderWithTheClientPoint) {
    DragAcceptFiles(Handle, true);
    EXPECT_TRUE(DropUrls(Target, FileUrls(Paths), {30, 40}));
    EXPECT_THAT(Spy.Messages, ElementsAre(WM_DROPFILES));
    EXPECT_THAT(Spy.Files, ElementsAre("/tmp/b one.wav", QByteArray("/tmp/a/二.txt"), "/tmp/c"));
    EXPECT_EQ(Spy.Point, (TPoint{30, 40}));
    EXPECT_TRUE(Spy.InClientArea);
    EXPECT_EQ(Target.QtDrops, 0) << "a drop the window kept does not reach Qt";
}

TEST_F(FileDrops, OnlyLocalFilesCount) {
    DragAcceptFiles(Handle, true);
    // With no local file among the addresses there is no drop at all; in the mixed one below only
    // the local file is passed on.
    EXPECT_FALSE(DropUrls(Target, {QUrl("https://example.org/a.wav")}, {5, 5}));
    EXPECT_TRUE(
        DropUrls(Target, {QUrl("https://example.org/a.wav"), QUrl::fromLocalFile("/x")}, {5, 5}));
    EXPECT_THAT(Spy.Files, ElementsAre("/x"));
}

TEST_F(FileDrops, ADropPassedToTheEndOfTheChainGoesBackToQt) {
    DragAcceptFiles(Handle, true);
    Spy.KeepDrops = false;
    EXPECT_TRUE(DropUrls(Target, FileUrls(Paths), {1, 1}));
    EXPECT_THAT(Spy.Messages, ElementsAre(WM_DROPFILES));
    EXPECT_EQ(Target.QtDrops, 1);
}

TEST_F(FileDrops, ADropIsGoneOnceFinished) {
    DragAcceptFiles(Handle, true);
    HDROP seen = 0;
    // Keeps only the handle's value, to be used after the message is over.
    Spy.ReadDrop = [&](HDROP drop) { seen = drop; };
    Spy.KeepDrops = false;
    DropUrls(Target, FileUrls(Paths), {1, 1});
    ASSERT_NE(seen, 0u);
    // Starts away from the origin so that the last check can show the failed query left it alone.
    TPoint point{7, 7};
    EXPECT_EQ(DragQueryFileA(seen, DragFileCount, nullptr, 0), 0u)
        << "a drop nobody finished is freed after its message";
    EXPECT_FALSE(DragQueryPoint(seen, point));
    EXPECT_EQ(point, (TPoint{7, 7}));
}

// Acceptance belongs to the handle, not to the widget, so the window made again needs its own
// call.
TEST_F(FileDrops, AWindowMadeAgainStartsWithoutAcceptingFiles) {
    DragAcceptFiles(Handle, true);
    Target.destroy();
    const HWND again = WidgetHandle(&Target);
    EXPECT_FALSE(DropUrls(Target, FileUrls(Paths), {5, 5}));
    DragAcceptFiles(again, true);
    EXPECT_TRUE(DropUrls(Target, FileUrls(Paths), {5, 5}));
}

// One name read back through DragQueryFileA with a given buffer.
struct NameCase {
    const char* Label;
    QByteArray Name;
    // 0 stands for no buffer at all.
    UINT BufferSize;
    // The bytes copied without the closing zero; with no buffer, the length of the whole name.
    UINT Returned;
    QByteArray Read;
};

class NameBuffer : public FileDrops, public testing::WithParamInterface<NameCase> {};

TEST_P(NameBuffer, CopiesWholeCharactersAndTerminates) {
    const NameCase& test = GetParam();
    DragAcceptFiles(Handle, true);
    UINT returned = 0;
    QByteArray read;
    Spy.ReadDrop = [&](HDROP drop) {
        // Filled with x, so a missing closing zero would show in the text read back.
        std::vector<char> buffer(test.BufferSize, 'x');
        returned =
            DragQueryFileA(drop, 0, test.BufferSize ? buffer.data() : nullptr, test.BufferSize);
        // With a size of 0 the vector holds no bytes to read.
        if (test.BufferSize)
            read = QByteArray(buffer.data());
    };
    DropUrls(Target, FileUrls({QFile::decodeName(test.Name)}), {1, 1});
    EXPECT_EQ(returned, test.Returned);
    EXPECT_EQ(read, test.Read);
}

// 258 bytes long. One more byte gives 259, which fills a 260-byte buffer with its zero. A
// three-byte character gives 261; only one of its bytes would fit, so the name is cut before it at
// 258.
const QByteArray Long = "/" + QByteArray(257, 'a');

INSTANTIATE_TEST_SUITE_P(WidgetWindows, NameBuffer,
                         testing::Values(NameCase{"fits", Long + "b", 260, 259, Long + "b"},
                                         NameCase{"oneTooLong", Long + "bc", 260, 259, Long + "b"},
                                         NameCase{"characterAtTheCut", Long + "日", 260, 258, Long},
                                         NameCase{"noRoomButTheZero", "/ab", 1, 0, ""},
                                         NameCase{"noBuffer", Long + "日", 0, 261, ""}),
                         [](const auto& param) { return param.param.Label; });

TEST_F(FileDrops, AnIndexPastTheLastNameReadsNothing) {
    DragAcceptFiles(Handle, true);
    UINT returned = 9;
    char buffer[8] = "xxxxxxx";
    // The drop holds one name, so index 1 is the first one past the end; the buffer must come back
    // as an empty string, not with its old x's.
    Spy.ReadDrop = [&](HDROP drop) { returned = DragQueryFileA(drop, 1, buffer, sizeof buffer); };
    DropUrls(Target, FileUrls({"/a"}), {1, 1});
    EXPECT_EQ(returned, 0u);
    EXPECT_STREQ(buffer, "");
}

} // namespace
