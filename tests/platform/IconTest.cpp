#include "platform/graphics/Icon.h"

#include <QColor>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using platform::HICON;
using platform::TIcon;

namespace {

QImage Filled(QColor color) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// An icon that counts the changes it reports.
struct CountedIcon {
    CountedIcon() {
        Icon.OnChange = [this](TIcon* sender) {
            EXPECT_EQ(sender, &Icon);
            ++Changes;
        };
    }
    TIcon Icon;
    int Changes = 0;
};

TEST(Icon, StartsEmptyWithNoHandle) {
    TIcon icon;
    EXPECT_TRUE(icon.Empty());
    EXPECT_EQ(icon.Handle(), 0u);
    EXPECT_TRUE(icon.Image().isNull());
}

TEST(Icon, MakesOneHandleOnDemandThatNamesItsImage) {
    TIcon icon;
    icon.SetImage(Filled(Qt::red));
    EXPECT_FALSE(icon.Empty());
    const HICON handle = icon.Handle();
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(icon.Handle(), handle);
    EXPECT_EQ(TIcon::ImageOf(handle), Filled(Qt::red));
    EXPECT_FALSE(TIcon::ImageOf(0));
}

TEST(Icon, AssignSharesTheImageAndHandleUntilTheLastHolderLetsGo) {
    CountedIcon copy;
    HICON handle = 0;
    {
        TIcon original;
        original.SetImage(Filled(Qt::green));
        handle = original.Handle();
        copy.Icon.Assign(&original);
        EXPECT_EQ(copy.Icon.Handle(), handle);
    }
    EXPECT_EQ(copy.Changes, 1);
    EXPECT_EQ(TIcon::ImageOf(handle), Filled(Qt::green));
    copy.Icon.Assign(nullptr);
    EXPECT_EQ(copy.Changes, 2);
    EXPECT_TRUE(copy.Icon.Empty());
    EXPECT_FALSE(TIcon::ImageOf(handle));
}

TEST(Icon, ANewImageGetsANewHandleAndLeavesSharersAlone) {
    CountedIcon icon;
    icon.Icon.SetImage(Filled(Qt::red));
    TIcon sharer;
    sharer.Assign(&icon.Icon);
    const HICON old = sharer.Handle();
    icon.Icon.SetImage(Filled(Qt::blue));
    EXPECT_EQ(icon.Changes, 2);
    EXPECT_NE(icon.Icon.Handle(), old);
    EXPECT_EQ(sharer.Image(), Filled(Qt::red));
    icon.Icon.SetImage(QImage());
    EXPECT_TRUE(icon.Icon.Empty());
}

TEST(Icon, ThreadsAskingForOneHandleAtOnceGetTheSameOne) {
    TIcon icon;
    icon.SetImage(Filled(Qt::red));
    std::vector<HICON> handles(4);
    std::vector<std::thread> threads;
    for (HICON& handle : handles)
        threads.emplace_back([&icon, &handle] { handle = icon.Handle(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(handles, std::vector<HICON>(4, icon.Handle()));
}

} // namespace
