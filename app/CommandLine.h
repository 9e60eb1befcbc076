#pragma once

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>

// The program's own options. Those that only print or change something and end the program
// (--help, --version, --autostart) are answered before the desktop is reached, so that they work
// on any terminal; Qt's own options are taken off by the application object and whatever is left
// must then be known.

// The status to end with when the arguments ask for one of the ending options.
std::optional<int> RunEndingOption(int argc, char** argv);
// The status to end with (2) when the arguments left over after Qt's own are not the program's.
std::optional<int> RefuseUnknownArguments(const QStringList& arguments);

// The Qt platforms the program asks for where the user chose none (neither QT_QPA_PLATFORM nor
// -platform): in a Wayland session native Wayland, where the program's menus close as menus do,
// and XWayland should Qt's Wayland platform be missing; none elsewhere, Qt's own choice. The
// environment is read through the function given.
std::optional<QByteArray> SessionPlatform(const QStringList& arguments,
                                          const std::function<QByteArray(const char*)>& variable);
