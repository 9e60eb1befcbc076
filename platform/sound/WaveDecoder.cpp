/*
 * Decodes waves from a file or from bytes in memory through libsndfile, which is loaded at run
 * time. WaveDecoder::Open first walks the chunks itself to refuse a source whose data chunk does
 * not fit, then lets libsndfile read the same source through the Cursor callbacks, and last checks
 * the format the library reports. The decoder keeps the cursor and the library's handle together,
 * and Read pulls samples through both. Reads move the cursor's one position, so a decoder must not
 * be read from two threads at once.
 */
#include "platform/sound/WaveDecoder.h"
#include "platform/rtl/Descriptor.h"
#include "platform/sound/LoadedLibrary.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The functions of the wave file library the decoder calls, loaded with the first wave opened.
struct SndfileCalls {
    // The pointer types come from the declarations in sndfile.h, so calls through the table are
    // type-checked like direct ones.
    decltype(&sf_close) close;
    decltype(&sf_open_virtual) open_virtual;
    decltype(&sf_readf_float) readf_float;
};

const SndfileCalls* LoadSndfile() {
    return LoadOnce<SndfileCalls>("libsndfile.so.1",
                                  [](LoadedLibrary& library, SndfileCalls& calls) {
                                      return library.Find({{calls.close, "sf_close"},
                                                           {calls.open_virtual, "sf_open_virtual"},
                                                           {calls.readf_float, "sf_readf_float"}});
                                  });
}

// Called only once LoadSndfile has answered with the table.
const SndfileCalls& Sf() {
    // Open tests LoadSndfile before the first use of this, and Read and the destructor run only on
    // a decoder that Open made, so the pointer is not null here.
    return *LoadSndfile();
}

class FileWaveSource : public WaveSource {
public:
    FileWaveSource(int descriptor, std::int64_t size) : FDescriptor(descriptor), FSize(size) {}

    std::int64_t Size() const override { return FSize; }
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t size) override {
        // pread takes the offset with each call and leaves the descriptor's own position alone, so
        // Cursor::Position is the only one to keep right.
        const ssize_t read = pread(FDescriptor.Get(), buffer, static_cast<size_t>(size), offset);
        // A failed read looks like the end of the file, as the callers expect a count that is
        // never negative.
        return read < 0 ? 0 : read;
    }

private:
    Descriptor FDescriptor;
    std::int64_t FSize;
};

class MemoryWaveSource : public WaveSource {
public:
    explicit MemoryWaveSource(std::span<const unsigned char> bytes) : FBytes(bytes) {}

    std::int64_t Size() const override { return static_cast<std::int64_t>(FBytes.size()); }
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t size) override {
        if (offset < 0 || offset >= Size() || size <= 0)
            return 0;
        // Cuts the read at the end of the bytes: 20 bytes asked at offset 90 of 100 give 10.
        const std::int64_t count = std::min(size, Size() - offset);
        std::memcpy(buffer, FBytes.data() + offset, static_cast<size_t>(count));
        return count;
    }

private:
    std::span<const unsigned char> FBytes;
};

// Puts size bytes, at most 4, together in the file's byte order: 12 34 in hex gives 0x1234 when
// bigEndian, else 0x3412.
std::uint32_t ReadInt(const unsigned char* bytes, int size, bool bigEndian) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= std::uint32_t(bytes[i]) << 8 * (bigEndian ? size - 1 - i : i);
    return value;
}

constexpr std::uint32_t ExtensibleTag = 0xFFFE;

// Real waves carry a handful of chunks before their samples; a file of thousands of empty chunks
// is made to keep the reader busy.
constexpr int MaxChunksBeforeData = 1000;

// The extensible header's speaker mask (0 without one) of a RIFF or big-endian RIFX wave whose
// data chunk holds samples and lies wholly inside the file; nothing for any other source.
// libsndfile quietly plays what there is of a data chunk that claims more than the file holds;
// such a header lies, and its file is refused.
std::optional<std::uint32_t> SpeakersIfDataFits(WaveSource& source) {
    unsigned char head[12];
    if (source.ReadAt(0, head, sizeof head) != sizeof head || std::memcmp(head + 8, "WAVE", 4) != 0)
        return std::nullopt;
    const bool bigEndian = std::memcmp(head, "RIFX", 4) == 0;
    if (!bigEndian && std::memcmp(head, "RIFF", 4) != 0)
        return std::nullopt;
    std::uint32_t speakers = 0;
    std::int64_t offset = sizeof head;
    // Each turn steps over one chunk and its 8-byte header: a chunk at offset 36 with a length of
    // 5 has its body at 44, and with the pad byte the next chunk is at 50.
    for (int chunk = 0; chunk < MaxChunksBeforeData; ++chunk) {
        unsigned char header[8];
        if (source.ReadAt(offset, header, sizeof header) != sizeof header)
            return std::nullopt;
        // Held in 64 bits, so that adding even the largest 32-bit length to an offset cannot wrap
        // and slip past the size check.
        const std::int64_t length = ReadInt(header + 4, 4, bigEndian);
        const std::int64_t start = offset + std::int64_t(sizeof header);
        if (std::memcmp(header, "data", 4) == 0) {
            // With the body at 44 in a file of 1000 bytes, a length of 956 just fits and 957 is
            // refused.
            if (length > 0 && start + length <= source.Size())
                return speakers;
            return std::nullopt;
        }
        // The format tag, and after the plain fields, the extension's size, valid bits and mask.
        unsigned char format[24];
        // A shorter format chunk or another tag leaves the mask at 0, which is still an answer;
        // only an empty optional refuses the wave.
        if (std::memcmp(header, "fmt ", 4) == 0 && length >= std::int64_t(sizeof format) &&
            source.ReadAt(start, format, sizeof format) == sizeof format &&
            ReadInt(format, 2, bigEndian) == ExtensibleTag)
            speakers = ReadInt(format + 20, 4, bigEndian);
        // Chunks are padded to an even length.
        offset = start + length + (length & 1);
    }
    return std::nullopt;
}

// The mask drops the container and byte order bits, leaving the sample encoding. Signed and
// unsigned 8-bit count as one, and whatever is not listed counts as Compressed.
WaveEncoding EncodingOf(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
        return WaveEncoding::Pcm8;
    case SF_FORMAT_PCM_16:
        return WaveEncoding::Pcm16;
    case SF_FORMAT_PCM_24:
        return WaveEncoding::Pcm24;
    case SF_FORMAT_PCM_32:
        return WaveEncoding::Pcm32;
    case SF_FORMAT_FLOAT:
        return WaveEncoding::Float32;
    case SF_FORMAT_DOUBLE:
        return WaveEncoding::Float64;
    default:
        return WaveEncoding::Compressed;
    }
}

// The lower bounds matter to later code too: Read divides by the channel count, which must not be
// 0.
bool Playable(const SF_INFO& info) {
    const int container = info.format & SF_FORMAT_TYPEMASK;
    return (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX) && info.channels > 0 &&
           info.channels <= MaxWaveChannels && info.samplerate > 0 &&
           info.samplerate <= MaxWaveRate && info.frames > 0;
}

} // namespace

std::unique_ptr<WaveSource> FileSource(const QString& fileName) {
    // Opened without waiting, so that a pipe cannot block the caller before it is refused.
    Descriptor descriptor(
        open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (descriptor.Get() < 0)
        return nullptr;
    struct stat status {};
    // Asks about the open descriptor, not the name, so the file checked is the very one that will
    // be read, even if the name is given to another file meanwhile.
    if (fstat(descriptor.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    return std::make_unique<FileWaveSource>(descriptor.Release(), status.st_size);
}

std::unique_ptr<WaveSource> MemorySource(std::span<const unsigned char> bytes) {
    return std::make_unique<MemoryWaveSource>(bytes);
}

// libsndfile's view of a source: a stream with a position.
struct WaveDecoder::Cursor {
    std::unique_ptr<WaveSource> Source;
    sf_count_t Position = 0;

    static Cursor& Of(void* data) { return *static_cast<Cursor*>(data); }

    static sf_count_t Length(void* data) { return Of(data).Source->Size(); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* data) {
        Cursor& cursor = Of(data);
        const sf_count_t base = whence == SEEK_CUR   ? cursor.Position
                                : whence == SEEK_END ? cursor.Source->Size()
                                                     : 0;
        // Refuses a target before the start and leaves the position as it was: from position 100,
        // an offset of -120 answers -1. A target past the end is allowed, and a read there gets 0
        // bytes.
        if (offset < -base)
            return -1;
        cursor.Position = base + offset;
        return cursor.Position;
    }
    static sf_count_t Read(void* buffer, sf_count_t count, void* data) {
        Cursor& cursor = Of(data);
        const sf_count_t read = cursor.Source->ReadAt(cursor.Position, buffer, count);
        cursor.Position += read;
        return read;
    }
    static sf_count_t Tell(void* data) { return Of(data).Position; }
};

std::unique_ptr<WaveDecoder> WaveDecoder::Open(std::unique_ptr<WaveSource> source) {
    if (!source || !LoadSndfile())
        return nullptr;
    const std::optional<std::uint32_t> speakers = SpeakersIfDataFits(*source);
    if (!speakers)
        return nullptr;
    // On the heap because libsndfile keeps this address as its user data for as long as the file
    // is open; the cursor must not move when its ownership passes to the decoder.
    auto cursor = std::make_unique<Cursor>(Cursor{std::move(source), 0});
    // The empty slot is the write callback, which a file opened with SFM_READ does not need.
    SF_VIRTUAL_IO io{&Cursor::Length, &Cursor::Seek, &Cursor::Read, nullptr, &Cursor::Tell};
    SF_INFO info{};
    SNDFILE* file = Sf().open_virtual(&io, SFM_READ, &info, cursor.get());
    if (!file)
        return nullptr;
    if (!Playable(info)) {
        // No decoder owns the handle yet, so it is closed by hand, while the cursor its callbacks
        // use is still alive.
        Sf().close(file);
        return nullptr;
    }
    const WaveFormat format{info.samplerate, info.channels, info.frames, EncodingOf(info.format),
                            *speakers};
    return std::unique_ptr<WaveDecoder>(new WaveDecoder(std::move(cursor), file, format));
}

WaveDecoder::WaveDecoder(std::unique_ptr<Cursor> cursor, SNDFILE* file, const WaveFormat& format)
    : FCursor(std::move(cursor)), FFile(file), FFormat(format) {}

// Members are destroyed after this body, so the handle is closed before FCursor, which it points
// to, goes away.
WaveDecoder::~WaveDecoder() {
    Sf().close(FFile);
}

std::int64_t WaveDecoder::Read(std::span<float> buffer) {
    // Rounds down to whole frames: 4100 floats with 6 channels take 683 frames, or 4098 samples,
    // and the last 2 floats stay untouched.
    const auto frames = static_cast<sf_count_t>(buffer.size()) / FFormat.Channels;
    const sf_count_t read = Sf().readf_float(FFile, buffer.data(), frames);
    return read < 0 ? 0 : read;
}

std::optional<WaveFormat> CheckWave(std::span<const unsigned char> bytes) {
    const std::unique_ptr<WaveDecoder> wave = WaveDecoder::Open(MemorySource(bytes));
    if (!wave)
        return std::nullopt;
    // Room for 4096 frames, so 8192 floats for stereo. Each read overwrites the last, as only the
    // format is wanted.
    std::vector<float> buffer(4096 * static_cast<size_t>(wave->Format().Channels));
    while (wave->Read(buffer) > 0) {
    }
    return wave->Format();
}

} // namespace platform
