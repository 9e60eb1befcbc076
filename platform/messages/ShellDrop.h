#pragma once

#include "platform/graphics/Graphics.h"
#include "platform/messages/Messages.h"

namespace platform {

// Files dropped on a window that accepts them: WM_DROPFILES carries this handle in WParam. It
// holds the names and the point until DragFinish.
using HDROP = std::uint32_t;

// The index that asks DragQueryFileA for the number of files.
inline constexpr UINT DragFileCount = 0xFFFFFFFF;

// With index DragFileCount: the number of files. With a null buffer: the length of the name in
// bytes. Otherwise copies at most size - 1 bytes of the name (never part of a character) and a
// terminating zero, and returns the bytes copied. 0 for an unknown drop or index.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size);

// The drop point in client coordinates of the window that received the drop; true when it lies
// in the client area.
bool DragQueryPoint(HDROP drop, TPoint& point);

// Frees the drop; the handle is unknown afterwards.
void DragFinish(HDROP drop);

} // namespace platform
