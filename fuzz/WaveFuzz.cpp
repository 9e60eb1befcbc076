// Wave files come from wherever the user picked them: every byte sequence must open, decode to
// its end or be refused, without a crash, a hang or unbounded memory.
#include "platform/sound/WaveDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::CheckWave(std::span(data, size));
    return 0;
}
