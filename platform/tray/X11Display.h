#pragma once

#include <cstdlib>
#include <memory>

struct xcb_connection_t;

namespace platform {

// The program's connection to its X display, or null off X11.
xcb_connection_t* OwnX11Connection();

// A reply of the X server, freed when it goes.
template <typename Reply> using X11Reply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> X11Reply<Reply> OwnedReply(Reply* reply) {
    return X11Reply<Reply>(reply, &std::free);
}

} // namespace platform
