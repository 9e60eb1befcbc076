/*
 * Checks how the name of the desktop's shell is found: from an installed service if it answers,
 * otherwise a fixed fallback. The Qt service is tested by itself, with the environment variables
 * it reads set for one case at a time and put back afterwards.
 */
#include "platform/tray/DesktopShell.h"
#include "FixedDesktopShell.h"
#include "platform/services/Services.h"

#include <QSystemTrayIcon>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// No service and a service without an answer must end in the same name. The first check relies on
// no shell being installed when the test starts.
TEST(DesktopShellName, IsProgmanWhenNothingAnswers) {
    EXPECT_EQ(DesktopShellName(), QStringLiteral("progman.exe"));
    // Declared before the installation that points to it, so it is destroyed after it.
    FixedDesktopShell silent(std::nullopt);
    const InstalledServices installed({.Shell = &silent});
    EXPECT_EQ(DesktopShellName(), QStringLiteral("progman.exe"));
}

TEST(DesktopShellName, IsTheChosenShellsAnswer) {
    FixedDesktopShell shell(QStringLiteral("EXPLORER.EXE"));
    const InstalledServices installed({.Shell = &shell});
    EXPECT_EQ(DesktopShellName(), QStringLiteral("EXPLORER.EXE"));
}

// Restores an environment variable when it goes.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const QByteArray& value)
        : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name)) {
        // A null value removes the variable, while an empty one sets it to nothing. The old state
        // is already saved, since the initializers run before this body.
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    ~EnvironmentScope() { FHad ? qputenv(FName, FOld) : qunsetenv(FName); }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    const char* FName;
    // Kept apart from the value so that a variable that was set but empty is not removed on
    // restoring.
    bool FHad;
    QByteArray FOld;
};

struct DesktopCase {
    const char* Current;
    const char* Session;
    std::optional<QString> Expected;
};

class QtDesktopShellName : public testing::TestWithParam<DesktopCase> {};

TEST_P(QtDesktopShellName, WithoutANotificationAreaIsTheDesktopsOwnName) {
    // The expected names hold only without a notification area, so the case stops if there is one.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has none";
    EnvironmentScope current("XDG_CURRENT_DESKTOP", GetParam().Current);
    EnvironmentScope session("DESKTOP_SESSION", GetParam().Session);
    EXPECT_EQ(QtDesktopShell().ShellName(), GetParam().Expected);
}

// XDG_CURRENT_DESKTOP wins over DESKTOP_SESSION and only its part before the colon counts:
// "ubuntu:GNOME" gives "ubuntu". With neither set there is no answer.
INSTANTIATE_TEST_SUITE_P(Desktops, QtDesktopShellName,
                         testing::Values(DesktopCase{"ubuntu:GNOME", "x", QStringLiteral("ubuntu")},
                                         DesktopCase{"XFCE", nullptr, QStringLiteral("XFCE")},
                                         DesktopCase{nullptr, "openbox", QStringLiteral("openbox")},
                                         DesktopCase{nullptr, nullptr, std::nullopt}));

} // namespace
