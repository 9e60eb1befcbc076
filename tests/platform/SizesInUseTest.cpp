/*
 * Checks which picture sizes are to be drawn as reads come in and time passes, on made-up time
 * points so that nothing waits. One object goes through a table of steps, each feeding in its
 * reads before asking for the sizes at its moment, so a step's result rests on the steps before
 * it. A second test reads only a size outside the offer.
 */
#include "platform/tray/SizesInUse.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

const std::vector<QSize> Offered{QSize(32, 32), QSize(16, 16), QSize(22, 22), QSize(48, 48)};

struct Step {
    std::chrono::seconds At;
    std::vector<int> ReadBefore;
    std::vector<QSize> Drawn;
    const char* Why;
};

TEST(SizesInUse, EverySizeUntilReadThenTheSizesReadUntilTheRenewal) {
    static_assert(SizesInUse::Renewal == 10s, "the steps below are timed for it");
    // The whole offer is last drawn at 1s, so the 10s renewal falls due at 11s; at 10s only 9s
    // have passed. At 12s the earlier reads of 16 and 48 no longer count.
    const Step steps[] = {
        {0s, {}, Offered, "the first picture"},
        {1s, {}, Offered, "no read seen yet"},
        {2s, {22}, {QSize(22, 22)}, "the size read"},
        {3s, {}, {QSize(22, 22)}, "kept without a new read"},
        {4s, {48, 16}, {QSize(16, 16), QSize(22, 22), QSize(48, 48)}, "in the order offered"},
        {10s, {22}, {QSize(16, 16), QSize(22, 22), QSize(48, 48)}, "not yet renewed"},
        {11s, {22}, Offered, "renewed once every size was last offered the renewal before"},
        {12s, {22}, {QSize(22, 22)}, "read since the renewal"},
        {13s, {30}, {QSize(22, 22)}, "a size never offered counts for nothing"},
    };
    SizesInUse sizes(Offered);
    const SizesInUse::Clock::time_point start{};
    for (const Step& step : steps) {
        for (const int side : step.ReadBefore)
            sizes.Read(side);
        EXPECT_EQ(sizes.At(start + step.At), step.Drawn) << step.Why;
    }
}

TEST(SizesInUse, OnlyASizeNeverOfferedReadIsNoReadAtAll) {
    SizesInUse sizes(Offered);
    const SizesInUse::Clock::time_point start{};
    sizes.At(start);
    sizes.Read(30);
    EXPECT_EQ(sizes.At(start + 1s), Offered);
}

} // namespace
