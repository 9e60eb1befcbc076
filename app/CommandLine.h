#pragma once

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>

// The program's own options and Qt's. All of it is answered before the desktop is reached, so that
// it works on any terminal: the options that only print or change something and end the program
// (--help, --version, --autostart), and an argument that is neither the program's nor Qt's.

// The status to end with when the arguments ask for one of the ending options (0 or 1), or are
// not the program's nor Qt's (2, with the usage line).
std::optional<int> RunEndingOption(int argc, char** argv);

// The Qt platforms the program asks for where the user chose none (neither QT_QPA_PLATFORM nor
// -platform): in a Wayland session native Wayland, where the program's menus close as menus do,
// and XWayland should Qt's Wayland platform be missing; none elsewhere, Qt's own choice. The
// environment is read through the function given.
std::optional<QByteArray> SessionPlatform(const QStringList& arguments,
                                          const std::function<QByteArray(const char*)>& variable);
