#pragma once

#include "platform/messages/Messages.h"
#include "platform/messages/ShellDrop.h"

#include <QByteArray>
#include <vector>

// The library's own view of the windows and procedures; not for the code above it.
namespace platform::windows {

// A new window whose first procedure is procedure; that one is freed with the window.
HWND Create(TWndProc procedure);
void Release(HWND window);

// A drop of files (local 8-bit names) at point, in client coordinates of the receiving window.
HDROP NewDrop(std::vector<QByteArray> files, TPoint point, bool inClientArea);

} // namespace platform::windows
