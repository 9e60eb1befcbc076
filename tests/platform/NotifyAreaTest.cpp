/*
 * Drives a tray icon through Shell_NotifyIconA and checks both directions of its traffic. Requests
 * go from any thread into the Qt area, are answered at once and are carried out when the main
 * thread handles its events; mouse actions on the icon come back as messages posted to the owner's
 * window. The rules for accepting a request and for joining queued ones are tested apart, on
 * NotifyIconSet and QtNotifyArea::Joined, without a tray. An icon is identified by its window
 * together with its id.
 */
#include "platform/services/Services.h"
#include "platform/tray/NotifyIcon.h"
#include "platform/tray/QtNotifyArea.h"

#include "QtPrinters.h"

#include <QCoreApplication>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

using namespace platform;
using testing::ElementsAre;

namespace {

// Names message, icon and tip in uFlags even when the arguments are left out. A NIM_MODIFY made
// from the defaults therefore clears the tip and the icon instead of leaving them alone.
NOTIFYICONDATA Record(HWND window, UINT id, const char* tip = "", HICON icon = 0) {
    NOTIFYICONDATA data;
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = id;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_APP + 100;
    data.hIcon = icon;
    std::strncpy(data.szTip, tip, sizeof data.szTip - 1);
    return data;
}

// One request together with the answer expected for it.
struct Request {
    DWORD message;
    UINT id;
    bool taken;
};

struct ShellCase {
    const char* name;
    std::vector<Request> requests;
};

class ShellAnswers : public testing::TestWithParam<ShellCase> {};

// The requests of a case run against one set that starts empty, so an answer depends on those
// before it. The window number 5 serves as part of the icon's identity; no such window is made.
TEST_P(ShellAnswers, AnswerAsTheShellDoes) {
    NotifyIconSet icons;
    for (const Request& request : GetParam().requests)
        EXPECT_EQ(icons.Take(request.message, Record(5, request.id)), request.taken)
            << "message " << request.message << " id " << request.id;
}

// The answers follow from whether the icon is present: adding needs it absent, modifying and
// deleting need it present. After a delete the same id may be added again. The last argument names
// each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Requests, ShellAnswers,
    testing::Values(ShellCase{"SecondAddRefused", {{NIM_ADD, 1, true}, {NIM_ADD, 1, false}}},
                    ShellCase{"OtherIdIsAnotherIcon", {{NIM_ADD, 1, true}, {NIM_ADD, 2, true}}},
                    ShellCase{"ModifyOfMissingRefused",
                              {{NIM_MODIFY, 1, false}, {NIM_DELETE, 1, false}}},
                    ShellCase{"DeleteThenAddAgain",
                              {{NIM_ADD, 1, true},
                               {NIM_MODIFY, 1, true},
                               {NIM_DELETE, 1, true},
                               {NIM_MODIFY, 1, false},
                               {NIM_ADD, 1, true}}},
                    ShellCase{"UnknownRequestRefused", {{NIM_ADD, 1, true}, {7, 1, false}}}),
    [](const testing::TestParamInfo<ShellCase>& shell) { return std::string(shell.param.name); });

TEST(NotifyArea, WithoutAnAreaEveryRequestIsRefused) {
    const NOTIFYICONDATA data = Record(5, 1);
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));
}

// The Qt area installed, and a hidden window that receives the icon's mouse messages.
class QtNotifyAreaTest : public testing::Test {
protected:
    // Releases the window before the members go, as its callback writes into Received.
    ~QtNotifyAreaTest() override { DeallocateHWnd(Window); }

    // Runs the event loop after the request, because the area touches the icon only then. The
    // value returned is the answer given before that.
    bool Send(DWORD message, const NOTIFYICONDATA& data) {
        const bool taken = Shell_NotifyIconA(message, &data);
        QCoreApplication::processEvents();
        return taken;
    }

    QtNotifyArea Area;
    // Declared after Area, whose address it holds, so the service is uninstalled before the area
    // is destroyed.
    InstalledServices Installed{{.Tray = &Area}};
    std::vector<TMessage> Received;
    const HWND Window = AllocateHWnd([this](TMessage& message) { Received.push_back(message); });
};

TEST_F(QtNotifyAreaTest, ShowsChangesAndRemovesTheIcon) {
    TIcon picture;
    picture.SetImage(QImage(16, 16, QImage::Format_ARGB32));
    ASSERT_TRUE(Send(NIM_ADD, Record(Window, 1, "2026/12/15", picture.Handle())));
    QSystemTrayIcon* icon = Area.Find(Window, 1);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), QStringLiteral("2026/12/15"));
    EXPECT_FALSE(icon->icon().isNull());
    EXPECT_TRUE(icon->isVisible());
    // The refused second add carries an empty tip and no icon, and must not alter the icon on
    // show.
    EXPECT_FALSE(Send(NIM_ADD, Record(Window, 1)));

    ASSERT_TRUE(Send(NIM_MODIFY, Record(Window, 1, "時刻です")));
    EXPECT_EQ(icon->toolTip(), QStringLiteral("時刻です"));
    // The record named the icon field with handle 0, so the picture is taken away.
    EXPECT_TRUE(icon->icon().isNull());

    ASSERT_TRUE(Send(NIM_DELETE, Record(Window, 1)));
    EXPECT_EQ(Area.Find(Window, 1), nullptr);
    EXPECT_FALSE(Send(NIM_MODIFY, Record(Window, 1)));
}

TEST_F(QtNotifyAreaTest, MouseActionsArePostedAsTheCallbackMessageInMouseOrder) {
    ASSERT_TRUE(Send(NIM_ADD, Record(Window, 3)));
    QSystemTrayIcon* icon = Area.Find(Window, 3);
    ASSERT_NE(icon, nullptr);
    // The signals are emitted by hand in place of a desktop's clicks.
    emit icon->activated(QSystemTrayIcon::Trigger);
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    emit icon->activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(Received.empty()) << "posted, not sent";
    QCoreApplication::processEvents();

    std::vector<LPARAM> mouse;
    for (const TMessage& message : Received) {
        EXPECT_EQ(message.Msg, WM_APP + 100);
        EXPECT_EQ(message.WParam, 3u);
        mouse.push_back(message.LParam);
    }
    // The double click begins with WM_LBUTTONDBLCLK instead of a second WM_LBUTTONDOWN, and each
    // press is followed by its own release.
    EXPECT_THAT(mouse, ElementsAre(WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                   WM_RBUTTONDOWN, WM_RBUTTONUP));
}

TEST_F(QtNotifyAreaTest, EachActivationMapsToAButtonGoingDownThenUp) {
    using Reason = QSystemTrayIcon::ActivationReason;
    // An unknown reason maps to no message at all.
    const std::pair<Reason, std::vector<UINT>> cases[] = {
        {QSystemTrayIcon::Trigger, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {QSystemTrayIcon::Context, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
        {QSystemTrayIcon::MiddleClick, {WM_MBUTTONDOWN, WM_MBUTTONUP}},
        {QSystemTrayIcon::DoubleClick, {WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {QSystemTrayIcon::Unknown, {}}};
    for (const auto& [reason, messages] : cases)
        EXPECT_EQ(QtNotifyArea::MouseMessagesFor(reason), messages) << reason;
}

// A tick sets the icon, then the tip: the desktop gets one update with both.
TEST(QtNotifyAreaJoin, AModifyJoinsTheAddOrModifyOfTheSameIconBeforeIt) {
    using Queued = QtNotifyArea::Request;
    const QImage face(2, 2, QImage::Format_ARGB32);
    // A request with an icon handle carries one picture, and one with handle 0 carries none, so
    // the list of pictures can be followed through a join.
    const auto request = [&](DWORD message, UINT id, const char* tip, HICON icon, UINT flags) {
        NOTIFYICONDATA data = Record(5, id, tip, icon);
        data.uFlags = flags;
        return Queued{message, data, icon ? std::vector{face} : std::vector<QImage>()};
    };
    // Turns requests into rows that can be compared. Pictures are left out here and checked by the
    // last join below.
    const auto summary = [](const std::vector<Queued>& requests) {
        std::vector<std::tuple<DWORD, UINT, std::string, HICON, UINT>> rows;
        for (const Queued& r : requests)
            rows.emplace_back(r.Message, r.Data.uID, r.Data.szTip, r.Data.hIcon, r.Data.uFlags);
        return rows;
    };
    using Row = std::tuple<DWORD, UINT, std::string, HICON, UINT>;
    const UINT all = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    // A later modify overwrites just the fields its flags name, and the flags are united: a
    // tip-only "a" with handle 7, followed by an icon-only "b" with handle 8, becomes tip "a" with
    // handle 8. Only neighbours join, so a request for icon 2 keeps two requests for icon 1 apart.
    // A delete takes in nothing, and an add is not folded into the modify before it.
    const struct {
        const char* Name;
        std::vector<Queued> In;
        std::vector<Row> Out;
    } cases[] = {
        {"TickIconThenTip",
         {request(NIM_MODIFY, 1, "10:00:00", 8, all), request(NIM_MODIFY, 1, "10:00:01", 8, all)},
         {{NIM_MODIFY, 1, "10:00:01", 8, all}}},
        {"AddTakesTheModifyAfterIt",
         {request(NIM_ADD, 1, "a", 7, all), request(NIM_MODIFY, 1, "b", 8, all)},
         {{NIM_ADD, 1, "b", 8, all}}},
        {"OnlyTheFieldsNamedChange",
         {request(NIM_MODIFY, 1, "a", 7, NIF_TIP), request(NIM_MODIFY, 1, "b", 8, NIF_ICON)},
         {{NIM_MODIFY, 1, "a", 8, NIF_TIP | NIF_ICON}}},
        {"AnotherIconBetweenKeepsBoth",
         {request(NIM_MODIFY, 1, "a", 7, all), request(NIM_MODIFY, 2, "b", 7, all),
          request(NIM_MODIFY, 1, "c", 7, all)},
         {{NIM_MODIFY, 1, "a", 7, all},
          {NIM_MODIFY, 2, "b", 7, all},
          {NIM_MODIFY, 1, "c", 7, all}}},
        {"DeleteAndAddAgainStay",
         {request(NIM_DELETE, 1, "a", 7, all), request(NIM_MODIFY, 1, "b", 7, all),
          request(NIM_ADD, 1, "c", 7, all)},
         {{NIM_DELETE, 1, "a", 7, all}, {NIM_MODIFY, 1, "b", 7, all}, {NIM_ADD, 1, "c", 7, all}}},
    };
    for (const auto& c : cases) {
        const std::vector<Queued> joined = QtNotifyArea::Joined(c.In);
        EXPECT_EQ(summary(joined), c.Out) << c.Name;
    }
    // The first request has handle 0 and no picture; the second names only the icon. The joined
    // request must hold the second one's picture, as the handle alone would not show it.
    const std::vector<Queued> joined = QtNotifyArea::Joined(
        {request(NIM_MODIFY, 1, "a", 0, all), request(NIM_MODIFY, 1, "b", 8, NIF_ICON)});
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].Images, std::vector{face})
        << "the later picture goes with the later handle";
}

// An older frame from another thread never overtakes a later request of the main thread.
TEST_F(QtNotifyAreaTest, RequestsOfEveryThreadReachTheDesktopInTheOrderMade) {
    ASSERT_TRUE(Send(NIM_ADD, Record(Window, 1, "added")));
    std::thread([&] {
        const NOTIFYICONDATA frame = Record(Window, 1, "frame");
        Shell_NotifyIconA(NIM_MODIFY, &frame);
    }).join();
    // The frame from the other thread is still waiting, since the main loop has not run. Were this
    // request carried out at once because it comes from the main thread, the frame would follow it
    // and the tip would end as "frame".
    const NOTIFYICONDATA tick = Record(Window, 1, "tick");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &tick));
    QCoreApplication::processEvents();
    EXPECT_EQ(Area.Find(Window, 1)->toolTip(), QStringLiteral("tick"));
}

TEST_F(QtNotifyAreaTest, RequestsFromAnotherThreadAreCarriedOutOnTheMainThreadInOrder) {
    bool added = false;
    bool modified = false;
    std::thread([&] {
        const NOTIFYICONDATA first = Record(Window, 1, "first");
        added = Shell_NotifyIconA(NIM_ADD, &first);
        const NOTIFYICONDATA second = Record(Window, 1, "second");
        modified = Shell_NotifyIconA(NIM_MODIFY, &second);
    }).join();
    // The thread gets its answers before any icon exists, so accepting a request does not depend
    // on the main thread running. The join makes the two plain flags readable here.
    EXPECT_TRUE(added);
    EXPECT_TRUE(modified);
    EXPECT_EQ(Area.Find(Window, 1), nullptr) << "nothing happens until the main thread runs";
    QCoreApplication::processEvents();
    ASSERT_NE(Area.Find(Window, 1), nullptr);
    EXPECT_EQ(Area.Find(Window, 1)->toolTip(), QStringLiteral("second"));
}

} // namespace
