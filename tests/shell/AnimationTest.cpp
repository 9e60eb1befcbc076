/*
 * Runs the icon animation on its own thread and checks which notify calls reach a recording
 * desktop, with which icons and when. Tests that need pictures queue them with AddFrames, and
 * StartAnimation sets the thread going. Because calls arrive asynchronously, Shown polls the
 * recording until enough are there, and Frame gives the handles to compare them with. Checks that
 * nothing happens sleep for a fixed time instead.
 */
#include "TaskBarFixture.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// A loaded component with frames of distinct pictures.
class AnimationTest : public TaskBarFixture {
protected:
    AnimationTest() { MakeLoaded(); }

    void AddFrames(std::initializer_list<QColor> colors, std::uint32_t delay) {
        for (const QColor& color : colors) {
            auto icon = std::make_unique<TIcon>();
            icon->SetImage(Picture(color));
            TaskBar->AddFrame(icon.get(), delay);
            Icons.push_back(std::move(icon));
        }
    }

    // The icons the thread has shown so far, once at least count are there (or time is up).
    std::vector<RecordingDesktop::NotifyCall> Shown(std::size_t count,
                                                    std::chrono::milliseconds limit = 5s) const {
        // Running out of time is not an error here: the result may hold fewer than count calls, so
        // check its size before indexing. It may also hold more, as the thread keeps going.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::vector<RecordingDesktop::NotifyCall> calls = Desktop.NotifyCalls();
        while (calls.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
            calls = Desktop.NotifyCalls();
        }
        return calls;
    }

    // Counts icons in the order AddFrames made them over the whole test; ClearAnimation does not
    // reset it, and frames added directly to TaskBar are not counted.
    HICON Frame(std::size_t index) const { return Icons[index]->Handle(); }

    std::vector<std::unique_ptr<TIcon>> Icons;
};

std::vector<HICON> IconsOf(const std::vector<RecordingDesktop::NotifyCall>& calls) {
    std::vector<HICON> icons;
    for (const auto& call : calls)
        icons.push_back(call.Data.hIcon);
    return icons;
}

TEST_F(AnimationTest, ThreeFramesShowSecondThirdFirstAndOn) {
    AddFrames({Qt::red, Qt::green, Qt::blue}, 5);
    TaskBar->StartAnimation();
    auto calls = Shown(5);
    // Drops extra calls and pads a short list, so exactly five are compared.
    calls.resize(5);

    // The animation steps on before it shows, so index 1 comes first and 2 wraps to 0.
    EXPECT_EQ(IconsOf(calls),
              (std::vector<HICON>{Frame(1), Frame(2), Frame(0), Frame(1), Frame(2)}));
    for (const auto& call : calls) {
        EXPECT_EQ(call.Message, NIM_MODIFY);
        EXPECT_TRUE(call.Answer);
        EXPECT_EQ(call.Data.hWnd, TaskBar->WindowHandle());
    }
}

TEST_F(AnimationTest, OneFrameIsShownAgainEveryDelay) {
    AddFrames({Qt::red}, 500);
    TaskBar->StartAnimation();
    const auto calls = Shown(3);
    ASSERT_GE(calls.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(calls[i].Data.hIcon, Frame(0));
    for (std::size_t i = 1; i < 3; ++i) {
        const auto gap = calls[i].At - calls[i - 1].At;
        EXPECT_GE(gap, 500ms);
        EXPECT_LT(gap, 900ms) << "one delay, not two";
    }
}

TEST_F(AnimationTest, WithTheTrayOffItIdlesWithoutSpendingTimeAndGoesOnWhereItStopped) {
    AddFrames({Qt::red, Qt::green, Qt::blue}, 20);
    TaskBar->StartAnimation();
    ASSERT_FALSE(Shown(1).empty());
    TaskBar->SetEnableTaskTray(false);
    const auto before = Desktop.NotifyCalls();
    // Searches from the end for the last picture shown, passing over other messages.
    const HICON last = std::find_if(before.rbegin(), before.rend(), [](const auto& call) {
                           return call.Message == NIM_MODIFY;
                       })->Data.hIcon;
    Desktop.Clear();

    // Processor time, not elapsed time: sleeping adds almost nothing, while a thread spinning for
    // 300 ms would far exceed the limit of 60.
    const std::clock_t start = std::clock();
    std::this_thread::sleep_for(300ms);
    const double spentMs = 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_TRUE(Desktop.NotifyCalls().empty());
    EXPECT_LT(spentMs, 60.0);

    TaskBar->SetEnableTaskTray(true);
    const auto calls = Shown(2); // the add, then the thread's next frame
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].Message, NIM_ADD);
    std::size_t index = 0;
    while (Frame(index) != last)
        ++index;
    // If the last picture was Frame(2), the next is (2 + 1) % 3 = 0.
    EXPECT_EQ(calls[1].Data.hIcon, Frame((index + 1) % 3));
}

TEST_F(AnimationTest, ClearingARunningAnimationStopsItAndFreesEveryFrame) {
    AddFrames({Qt::red, Qt::green}, 5);
    HICON onlyInFrame = 0;
    {
        // This icon dies with the block, before the animation starts, so afterwards only the added
        // frame can keep its picture alive.
        TIcon icon;
        icon.SetImage(Picture(Qt::yellow));
        onlyInFrame = icon.Handle();
        TaskBar->AddFrame(&icon, 5);
    }
    TaskBar->StartAnimation();
    ASSERT_GE(Shown(4).size(), 4u);

    TaskBar->ClearAnimation();
    EXPECT_FALSE(TIcon::ImageOf(onlyInFrame));
    const std::size_t sent = Desktop.NotifyCalls().size();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Desktop.NotifyCalls().size(), sent);

    // New frames run again once started.
    AddFrames({Qt::cyan}, 5);
    TaskBar->StartAnimation();
    // The recording was not cleared, so one call beyond sent proves the restart.
    EXPECT_GT(Shown(sent + 1).size(), sent);
    EXPECT_EQ(Desktop.NotifyCalls().back().Data.hIcon, Frame(2));
}

TEST_F(AnimationTest, DestroyingDoesNotWaitForAFrameToEnd) {
    AddFrames({Qt::red}, 60000);
    TaskBar->StartAnimation();
    ASSERT_FALSE(Shown(1).empty());
    // The thread is now in a one-minute delay, which delete must cut short.
    const auto before = std::chrono::steady_clock::now();
    delete TaskBar;
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

TEST_F(AnimationTest, AComponentWithoutFramesNeverShowsAnything) {
    TaskBar->StartAnimation();
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(Desktop.NotifyCalls().empty());
}

} // namespace
