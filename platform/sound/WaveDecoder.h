#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

struct sf_private_tag; // libsndfile's SNDFILE

namespace platform {

// The bytes of a wave, read at any offset: a file on disk, or bytes in memory.
class WaveSource {
public:
    virtual ~WaveSource() = default;
    virtual std::int64_t Size() const = 0;
    // Reads up to size bytes from offset into buffer; answers how many it read, 0 past the end.
    virtual std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t size) = 0;
};

// The regular file of that name, or nullptr when it is missing, unreadable or no regular file (a
// pipe or a device would block or never end).
std::unique_ptr<WaveSource> FileSource(const QString& fileName);
// The bytes given, which must outlive the source.
std::unique_ptr<WaveSource> MemorySource(std::span<const unsigned char> bytes);

enum class WaveEncoding { Pcm8, Pcm16, Pcm24, Pcm32, Float32, Float64, Compressed };

struct WaveFormat {
    int Rate = 0;
    int Channels = 0;
    std::int64_t Frames = 0;
    WaveEncoding Encoding = WaveEncoding::Pcm16;
    // The speakers of an extensible header's channel mask, bit 0 front left, 1 front right, 2
    // front centre, 3 LFE and on; 0 without one.
    std::uint32_t Speakers = 0;
    bool operator==(const WaveFormat&) const = default;
};

// What the desktop's sound server takes in one stream: more channels or a higher rate it refuses.
inline constexpr int MaxWaveChannels = 32;
inline constexpr int MaxWaveRate = 384000;

// A wave file (RIFF or RIFX, plain or extensible header, any encoding libsndfile reads in it)
// decoded to interleaved float samples, a piece at a time so that memory stays bounded however
// long the file is.
class WaveDecoder {
public:
    // The decoder of a playable wave, or nullptr: not a wave, a header libsndfile refuses, a data
    // chunk that runs past the end of the file, no samples, or a rate or channel count out of the
    // sound server's range.
    static std::unique_ptr<WaveDecoder> Open(std::unique_ptr<WaveSource> source);

    ~WaveDecoder();
    WaveDecoder(const WaveDecoder&) = delete;
    WaveDecoder& operator=(const WaveDecoder&) = delete;

    const WaveFormat& Format() const { return FFormat; }
    // Fills buffer with whole frames of samples in [-1, 1]; answers how many frames, 0 at the end
    // of the samples or on a read error.
    std::int64_t Read(std::span<float> buffer);

private:
    struct Cursor;
    WaveDecoder(std::unique_ptr<Cursor> cursor, sf_private_tag* file, const WaveFormat& format);

    std::unique_ptr<Cursor> FCursor;
    sf_private_tag* FFile;
    WaveFormat FFormat;
};

// Whether the bytes are a playable wave, decoded through to the end: its format, or nothing.
std::optional<WaveFormat> CheckWave(std::span<const unsigned char> bytes);

} // namespace platform
