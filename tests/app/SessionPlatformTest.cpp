/*
 * Checks how SessionPlatform picks Qt's platform list from the arguments and the environment, with
 * no value where it makes no choice. A table of cases goes through one call, and the environment
 * is handed in as a lookup function, so the test never touches the real one.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

TEST(SessionPlatform, NativeWaylandInAWaylandSessionUnlessTheUserChoseAPlatform) {
    using Environment = std::map<std::string, QByteArray>;
    const Environment wayland{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}};
    const struct {
        const char* Case;
        Environment Variables;
        QStringList Arguments;
        // Qt tries the listed platforms in order; xcb is expected as the second only where DISPLAY
        // is set.
        std::optional<QByteArray> Expected;
    } cases[] = {
        {"a Wayland session", wayland, {}, "wayland;xcb"},
        {"the user's variable",
         {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}, {"DISPLAY", ":0"}},
         {},
         std::nullopt},
        {"the user's option",
         wayland,
         {QStringLiteral("-platform"), QStringLiteral("xcb")},
         std::nullopt},
        {"the user's long option",
         wayland,
         {QStringLiteral("--platform"), QStringLiteral("xcb")},
         std::nullopt},
        {"no XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, "wayland"},
        {"an X session", {{"DISPLAY", ":0"}}, {}, std::nullopt},
        {"an empty Wayland display",
         {{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}},
         {},
         std::nullopt},
    };
    for (const auto& [name, variables, arguments, expected] : cases) {
        // A missing variable gives an empty value, so unset and empty look alike to the function.
        const auto variable = [&variables](const char* key) {
            const auto found = variables.find(key);
            return found == variables.end() ? QByteArray() : found->second;
        };
        EXPECT_EQ(SessionPlatform(QStringList{QStringLiteral("Dorrik")} + arguments, variable),
                  expected)
            << name;
    }
}

} // namespace
