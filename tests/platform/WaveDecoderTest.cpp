/*
 * Builds wave files byte by byte, sound ones and broken ones, and checks what the decoder makes of
 * them: the format it reports, the samples it yields as floats and the headers it refuses. A
 * Layout goes through MakeWave and its WaveWriter to become bytes; the broken cases start from the
 * bytes of Plain and alter them at fixed offsets. The remaining tests read from disk, play to a
 * sound server that is not there, and run the desktop player in a child process whose libraries
 * lack the functions it needs.
 */
#include "platform/sound/WaveDecoder.h"
#include "platform/sound/DesktopSoundPlayer.h"
#include "platform/sound/PulseWaveOutput.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <sys/stat.h>

using namespace platform;

namespace platform {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WaveFormat for a failed comparison to print these fields.
void PrintTo(const WaveFormat& format, std::ostream* out) {
    *out << format.Rate << " Hz, " << format.Channels << " channels, " << format.Frames
         << " frames, encoding " << static_cast<int>(format.Encoding) << ", speakers "
         << format.Speakers;
}

} // namespace platform

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint16_t PcmTag = 1;
constexpr std::uint16_t FloatTag = 3;
// Goes into the header's leading tag field of an extensible wave, whose own tag moves into the
// sub-format.
constexpr std::uint16_t ExtensibleTag = 0xFFFE;
// The sub-format GUID of an extensible header after its leading format tag.
constexpr unsigned char GuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// One wave's layout; every sample holds Half, the encoding's bits of the value 0.5.
struct Layout {
    std::uint16_t Tag = PcmTag;
    int Channels = 2;
    std::uint32_t Rate = 44100;
    int Bits = 16;
    // For signed PCM this is a quarter of the whole range: 0x4000 / 0x8000 = 0.5. 8-bit PCM is
    // unsigned around 128, so there it is 0xC0: (192 - 128) / 128 = 0.5.
    std::uint64_t Half = 0x4000;
    int Frames = 1000;
    bool Extensible = false;
    bool BigEndian = false;
    // Only an extensible header has a field for this; for the others it stays 0, which is also
    // what the decoder has to report.
    std::uint32_t Speakers = 0;
};

class WaveWriter {
public:
    explicit WaveWriter(bool bigEndian) : FBigEndian(bigEndian) {}

    void Text(std::string_view text) { Out.insert(Out.end(), text.begin(), text.end()); }
    // Writes the low bytes of the value in the writer's byte order and drops the rest. With size
    // 2, 0x1234 becomes 34 12 in little-endian order (shifts 0, 8) and 12 34 in big-endian order
    // (shifts 8, 0). The size may be 8 at most, the width of the value.
    void Int(std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (FBigEndian ? size - 1 - i : i);
            Out.push_back(static_cast<unsigned char>(value >> shift));
        }
    }

    Bytes Out;

private:
    bool FBigEndian;
};

// Expects Bits to be a multiple of 8. The default layout gives frames of 2 * 16 / 8 = 4 bytes and
// so 4000 bytes of samples after a 44-byte header.
Bytes MakeWave(const Layout& layout) {
    WaveWriter w(layout.BigEndian);
    const int blockAlign = layout.Channels * layout.Bits / 8;
    const int dataSize = layout.Frames * blockAlign;
    // The name tells the reader the byte order of every number after it; chunk names are written
    // the same way in both.
    w.Text(layout.BigEndian ? "RIFX" : "RIFF");
    w.Int(0, 4); // the size, set below
    w.Text("WAVEfmt ");
    // The extension adds 2 + 2 + 4 + 2 + 14 = 24 bytes to the 16 of the plain format chunk.
    w.Int(layout.Extensible ? 40 : 16, 4);
    w.Int(layout.Extensible ? ExtensibleTag : layout.Tag, 2);
    w.Int(layout.Channels, 2);
    w.Int(layout.Rate, 4);
    w.Int(layout.Rate * blockAlign, 4);
    w.Int(blockAlign, 2);
    w.Int(layout.Bits, 2);
    if (layout.Extensible) {
        // Counts the extension's bytes after this field: 2 + 4 + 2 + 14.
        w.Int(22, 2);
        w.Int(layout.Bits, 2);
        w.Int(layout.Speakers, 4);
        w.Int(layout.Tag, 2);
        w.Out.insert(w.Out.end(), std::begin(GuidTail), std::end(GuidTail));
    }
    w.Text("data");
    w.Int(dataSize, 4);
    // No pad byte follows an odd number of bytes, so the wave of 999 one-byte frames ends right
    // after its last sample.
    for (int i = 0; i < layout.Frames * layout.Channels; ++i)
        w.Int(layout.Half, layout.Bits / 8);
    // The size counts all that follows the first 8 bytes, so it is known only now. A second writer
    // puts it in the same byte order before it replaces the four zeros at byte 4.
    WaveWriter size(layout.BigEndian);
    size.Int(w.Out.size() - 8, 4);
    std::copy(size.Out.begin(), size.Out.end(), w.Out.begin() + 4);
    return w.Out;
}

struct FormatCase {
    const char* Name;
    Layout Wave;
    WaveEncoding Encoding;
};

// The layouts are filled by position and fields left out keep their defaults, so {} is 16-bit
// stereo at 44.1 kHz. A new field in the middle of Layout would shift the values of these cases.
const FormatCase formatCases[] = {
    {"8-bit PCM, mono, 8 kHz", {PcmTag, 1, 8000, 8, 0xC0}, WaveEncoding::Pcm8},
    {"8-bit PCM of an odd length without its pad byte",
     {PcmTag, 1, 11025, 8, 0xC0, 999},
     WaveEncoding::Pcm8},
    {"16-bit PCM, stereo, 44.1 kHz", {}, WaveEncoding::Pcm16},
    {"24-bit PCM, stereo, 48 kHz", {PcmTag, 2, 48000, 24, 0x400000}, WaveEncoding::Pcm24},
    {"32-bit PCM, mono, 96 kHz", {PcmTag, 1, 96000, 32, 0x40000000}, WaveEncoding::Pcm32},
    {"32-bit float, stereo, 192 kHz", {FloatTag, 2, 192000, 32, 0x3F000000}, WaveEncoding::Float32},
    {"64-bit float, mono, 22.05 kHz",
     {FloatTag, 1, 22050, 64, 0x3FE0000000000000},
     WaveEncoding::Float64},
    {"extensible header, 24-bit PCM, 5.1 with side speakers, 48 kHz",
     {PcmTag, 6, 48000, 24, 0x400000, 1000, true, false, 0x60F},
     WaveEncoding::Pcm24},
    {"extensible header, 32-bit float, stereo, 44.1 kHz",
     {FloatTag, 2, 44100, 32, 0x3F000000, 1000, true, false, 0x3},
     WaveEncoding::Float32},
    {"big-endian RIFX, 16-bit PCM, stereo",
     {PcmTag, 2, 11025, 16, 0x4000, 1000, false, true},
     WaveEncoding::Pcm16},
};

TEST(WaveDecoder, DecodesEveryCommonFormatToItsOwnSamplesInSmallPieces) {
    for (const FormatCase& c : formatCases) {
        SCOPED_TRACE(c.Name);
        const Bytes bytes = MakeWave(c.Wave);
        const WaveFormat expected{static_cast<int>(c.Wave.Rate), c.Wave.Channels, c.Wave.Frames,
                                  c.Encoding, c.Wave.Speakers};
        EXPECT_EQ(CheckWave(bytes), expected);

        // The assertion ends the test on a refused wave, since the loop below reads through the
        // pointer.
        const std::unique_ptr<WaveDecoder> wave = WaveDecoder::Open(MemorySource(bytes));
        ASSERT_TRUE(wave);
        // A piece smaller than the wave, not a whole number of frames for 5.1.
        std::vector<float> piece(64);
        std::int64_t frames = 0;
        std::vector<float> samples;
        // Read counts frames, not floats, and 0 ends the loop. For 5.1 the 64 floats have room for
        // 10 whole frames, 60 floats, so only read * Channels of them are taken and the rest of
        // the piece is left out.
        while (const std::int64_t read = wave->Read(piece)) {
            frames += read;
            samples.insert(samples.end(), piece.begin(), piece.begin() + read * c.Wave.Channels);
        }
        // The matcher below also holds for an empty list, so this count is what proves that
        // samples came at all.
        EXPECT_EQ(frames, c.Wave.Frames);
        EXPECT_THAT(samples, testing::Each(0.5f));
    }
}

// The plain 16-bit stereo wave of 100 frames: channels at byte 22, rate at 24, bits at 34, the
// data chunk's size at 40, its samples from 44.
Bytes Plain() {
    // 100 frames of 4 bytes make 400 bytes of samples and 444 bytes in all; the sizes in the
    // broken cases are chosen against these numbers.
    return MakeWave({.Frames = 100});
}

// Overwrites four bytes in little-endian order, which fits the RIFF wave of Plain but not a RIFX
// one. The bytes must reach to at + 4, as nothing is appended.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

void Put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

struct BrokenCase {
    const char* Name;
    // Changes a fresh copy of the plain wave in place; what it leaves must be refused.
    std::function<void(Bytes&)> Break;
};

const BrokenCase brokenCases[] = {
    {"no bytes", [](Bytes& b) { b.clear(); }},
    {"cut off inside the format chunk", [](Bytes& b) { b.resize(30); }},
    {"cut off before the data chunk's samples", [](Bytes& b) { b.resize(44); }},
    {"a data size past the end", [](Bytes& b) { Put32(b, 40, 1000); }},
    {"a data size one byte past the end", [](Bytes& b) { Put32(b, 40, 401); }},
    {"the unknown data size of a stream", [](Bytes& b) { Put32(b, 40, 0xFFFFFFFF); }},
    {"an empty data chunk",
     [](Bytes& b) {
         // Size and samples go together, so the chunk is consistent and merely empty, unlike the
         // case above that cuts the samples but leaves the size at 400.
         Put32(b, 40, 0);
         b.resize(44);
     }},
    {"no data chunk", [](Bytes& b) { std::copy_n("junk", 4, b.begin() + 36); }},
    {"a format chunk past the end", [](Bytes& b) { Put32(b, 16, 0x7FFFFFF0); }},
    {"zero channels", [](Bytes& b) { Put16(b, 22, 0); }},
    {"more channels than the sound server takes", [](Bytes& b) { Put16(b, 22, 33); }},
    {"a rate of zero", [](Bytes& b) { Put32(b, 24, 0); }},
    {"a rate above the sound server's", [](Bytes& b) { Put32(b, 24, 400000); }},
    {"an absurd rate", [](Bytes& b) { Put32(b, 24, 0xFFFFFFF0); }},
    {"zero bits a sample", [](Bytes& b) { Put16(b, 34, 0); }},
    {"an unknown format tag", [](Bytes& b) { Put16(b, 20, 0x7777); }},
    {"a RIFF file of another kind", [](Bytes& b) { std::copy_n("AVI ", 4, b.begin() + 8); }},
    {"no RIFF file", [](Bytes& b) { std::copy_n("RIFG", 4, b.begin()); }},
    {"thousands of empty chunks before the samples",
     [](Bytes& b) {
         // Each chunk is a name and a size of zero, 8 bytes, so 40,000 bytes come between the
         // format chunk and the data chunk, which began at byte 36.
         Bytes junk;
         for (int i = 0; i < 5000; ++i)
             junk.insert(junk.end(), {'j', 'u', 'n', 'k', 0, 0, 0, 0});
         b.insert(b.begin() + 36, junk.begin(), junk.end());
     }},
};

TEST(WaveDecoder, RefusesTruncatedLyingAndHostileHeaders) {
    // If the unbroken wave were refused too, the refusals below would prove nothing about the
    // changes.
    ASSERT_TRUE(CheckWave(Plain())) << "the wave the cases break plays";
    for (const BrokenCase& c : brokenCases) {
        SCOPED_TRACE(c.Name);
        Bytes bytes = Plain();
        c.Break(bytes);
        EXPECT_EQ(CheckWave(bytes), std::nullopt);
    }
}

TEST(FileSource, OpensRegularFilesOnlyAndNeverWaitsOnAPipe) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString wave = folder.filePath(QStringLiteral("chime.wav"));
    const Bytes bytes = Plain();
    {
        // The block closes the file, so its bytes are on disk before the source opens it.
        QFile file(wave);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    const std::unique_ptr<WaveDecoder> decoder = WaveDecoder::Open(FileSource(wave));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->Format(), (WaveFormat{44100, 2, 100, WaveEncoding::Pcm16}));

    EXPECT_FALSE(FileSource(folder.filePath(QStringLiteral("missing.wav"))));
    EXPECT_FALSE(FileSource(folder.path())) << "a folder";
    const QString pipe = folder.filePath(QStringLiteral("pipe.wav"));
    // A plain open for reading would block until someone opens the other end for writing. Nobody
    // does here, so waiting would show as a hanging test, not as a failed expectation.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(FileSource(pipe)) << "a pipe, with no writer to wait for";
}

// Both calls to Play answer true although no server can be reached: the missing connection does
// not show in their result.
TEST(PulseWaveOutput, WithoutASoundServerPlaysNothingAndEndsCleanly) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Names a socket in a fresh folder where none was made, so connecting has to fail even on a
    // machine with a running sound server.
    const QByteArray server = "unix:" + QFile::encodeName(folder.filePath(QStringLiteral("none")));
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", server);
    const Bytes bytes = Plain();
    const auto started = std::chrono::steady_clock::now();
    {
        PulseWaveOutput output;
        // The second wave comes while the first connection fails, or after it failed.
        EXPECT_TRUE(output.Play(WaveDecoder::Open(MemorySource(bytes)), QStringLiteral("a.wav")));
        EXPECT_TRUE(output.Play(WaveDecoder::Open(MemorySource(bytes)), QStringLiteral("b.wav")));
        output.Stop();
    }
    // The output's destructor has run by now, so the limit covers its shutdown as well as the
    // calls.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // A null value means the variable was not set, which differs from set but empty; each is put
    // back as it was.
    if (previous.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previous);
}

// The sound server's client and the event-sound library replaced by a library without their
// functions, as where they are broken: nothing plays, the caller is told, and each says why once.
// The libraries are looked up once per process, so the player runs in a child of this program.
TEST(DesktopSoundPlayer, WithoutItsLibrariesPlaysNothingAndSaysWhy) {
    // The child uses its folder for the wave, the parent uses its own for the library links.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Parent and child run this same test; the variable marks the child. Without this branch and
    // its return each child would start another one.
    if (qEnvironmentVariableIsSet("DORRIK_SOUND_CHILD")) {
        const QString wave = folder.filePath(QStringLiteral("plain.wav"));
        QFile file(wave);
        const Bytes bytes = Plain();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        DesktopSoundPlayer sound;
        // The same wave is played twice so that the parent can tell a message given once from one
        // given at each call.
        EXPECT_FALSE(sound.PlaySound(wave, SND_ASYNC));
        EXPECT_FALSE(sound.PlaySound(wave, SND_ASYNC));
        EXPECT_FALSE(
            sound.PlaySound(QString::fromLatin1(DesktopSoundPlayer::DefaultEvent), SND_ASYNC));
        return;
    }
    // Qt's core library is linked under both names: it loads without trouble but has neither the
    // pa_ nor the ca_ functions, so the failure comes at looking up a symbol.
    const QString standIn =
        QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
    for (const char* soname : {"libpulse.so.0", "libcanberra.so.0"})
        ASSERT_TRUE(QFile::link(standIn, folder.filePath(QString::fromLatin1(soname))));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DORRIK_SOUND_CHILD"), QStringLiteral("1"));
    // The loader searches this folder before the system's own, so the links win over installed
    // libraries of the same names.
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), folder.path());
    child.setProcessEnvironment(environment);
    child.start(
        QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
        {QStringLiteral(
            "--gtest_filter=DesktopSoundPlayer.WithoutItsLibrariesPlaysNothingAndSaysWhy")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A filter that matches no test also exits with 0, so the count of passed tests is checked
    // too. Renaming this test means changing the filter above with it.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    const QStringList said = QString::fromLocal8Bit(child.readAllStandardError())
                                 .split(u'\n', Qt::SkipEmptyParts)
                                 .filter(QStringLiteral("Dorrik: "));
    // Three sounds were refused, yet only two lines may appear, one for each library.
    ASSERT_EQ(said.size(), 2) << said.join(u'\n').toStdString();
    EXPECT_EQ(said.filter(QStringLiteral("undefined symbol: pa_")).size(), 1);
    EXPECT_EQ(said.filter(QStringLiteral("undefined symbol: ca_")).size(), 1);
}

} // namespace
