#pragma once

struct xcb_connection_t;

namespace platform {

// The program's connection to its X display, or null off X11.
xcb_connection_t* OwnX11Connection();

} // namespace platform
