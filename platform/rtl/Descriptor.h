#pragma once

#include <unistd.h>
#include <utility>

namespace platform {

// A file or socket descriptor, closed when it goes unless it was released; errno of a failed step
// is taken before that.
class Descriptor {
public:
    explicit Descriptor(int fd) : FFd(fd) {}
    ~Descriptor() {
        if (FFd >= 0)
            ::close(FFd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return FFd; }
    // Hands the descriptor over to the caller, who closes it.
    int Release() { return std::exchange(FFd, -1); }

private:
    int FFd;
};

} // namespace platform
