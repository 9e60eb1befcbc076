#pragma once

#include "platform/messages/Messages.h"

class QWidget;

namespace platform {

// The handle of widget's native window, made first when the widget has none; 0 for no widget.
// The window's first procedure hands the messages that come from Qt's events (a drop) back to
// Qt's own handling and treats the rest as DefWindowProcA. When Qt destroys the native window,
// WM_DESTROY goes through the window's procedure and the handle ends; the window made again
// gets a new handle.
HWND WidgetHandle(QWidget* widget);

// Turns on or off the window's acceptance of files dropped from the desktop (file URLs); each
// drop it accepts arrives as WM_DROPFILES with a drop handle. A window made again starts without
// it.
void DragAcceptFiles(HWND window, bool accept);

} // namespace platform
