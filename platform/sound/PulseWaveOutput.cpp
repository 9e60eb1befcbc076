/*
 * Streams one decoded wave at a time to the PulseAudio server from a connection thread. Play
 * stores the wave and makes sure there is a connection; the stream starts at once if that is
 * ready, otherwise from ContextChanged. The server then asks for data through Writable, Feed
 * decodes it, and after the last sample a drain leads to Drained, which ends the stream. The wave,
 * stream and context are shared by callers and callbacks and guarded by the loop's lock: public
 * methods take it, while the callbacks run with it already held.
 */
#include "platform/sound/PulseWaveOutput.h"

#include "platform/sound/LoadedLibrary.h"

#include <QCoreApplication>
#include <algorithm>
#include <bit>
#include <pulse/pulseaudio.h>

namespace platform {

// The narrowing casts of rate and channel count in StartStream, and the channel map's fixed array,
// rely on these bounds.
static_assert(MaxWaveChannels <= PA_CHANNELS_MAX && MaxWaveRate <= PA_RATE_MAX,
              "the decoder lets through only what the sound server takes");

namespace {

// Samples decoded per piece: bounds the memory a wave of any length or channel count uses.
constexpr std::size_t PieceSamples = 8192;
// Sound queued at the server ahead of what plays: small, so that a cancelled sound ends at once.
constexpr pa_usec_t QueuedMicroseconds = 250000;

// The functions of the sound server's client library this output calls, loaded with the first
// output made.
struct PulseCalls {
    decltype(&pa_channel_map_init_extend) channel_map_init_extend;
    decltype(&pa_context_connect) context_connect;
    decltype(&pa_context_disconnect) context_disconnect;
    decltype(&pa_context_get_state) context_get_state;
    decltype(&pa_context_new) context_new;
    decltype(&pa_context_set_state_callback) context_set_state_callback;
    decltype(&pa_context_unref) context_unref;
    decltype(&pa_operation_unref) operation_unref;
    decltype(&pa_proplist_free) proplist_free;
    decltype(&pa_proplist_new) proplist_new;
    decltype(&pa_proplist_sets) proplist_sets;
    decltype(&pa_stream_connect_playback) stream_connect_playback;
    decltype(&pa_stream_disconnect) stream_disconnect;
    decltype(&pa_stream_drain) stream_drain;
    decltype(&pa_stream_get_state) stream_get_state;
    decltype(&pa_stream_new_with_proplist) stream_new_with_proplist;
    decltype(&pa_stream_set_state_callback) stream_set_state_callback;
    decltype(&pa_stream_set_write_callback) stream_set_write_callback;
    decltype(&pa_stream_unref) stream_unref;
    decltype(&pa_stream_write) stream_write;
    decltype(&pa_threaded_mainloop_free) threaded_mainloop_free;
    decltype(&pa_threaded_mainloop_get_api) threaded_mainloop_get_api;
    decltype(&pa_threaded_mainloop_lock) threaded_mainloop_lock;
    decltype(&pa_threaded_mainloop_new) threaded_mainloop_new;
    decltype(&pa_threaded_mainloop_start) threaded_mainloop_start;
    decltype(&pa_threaded_mainloop_stop) threaded_mainloop_stop;
    decltype(&pa_threaded_mainloop_unlock) threaded_mainloop_unlock;
    decltype(&pa_usec_to_bytes) usec_to_bytes;
};

const PulseCalls* LoadPulse() {
    return LoadOnce<PulseCalls>("libpulse.so.0", [](LoadedLibrary& library, PulseCalls& pulse) {
        // Each field must stand beside its own name: the address is stored through an untyped
        // pointer, so the compiler cannot notice a mismatch. A field left out of this list would
        // stay null while loading still succeeds.
        return library.Find({{pulse.channel_map_init_extend, "pa_channel_map_init_extend"},
                             {pulse.context_connect, "pa_context_connect"},
                             {pulse.context_disconnect, "pa_context_disconnect"},
                             {pulse.context_get_state, "pa_context_get_state"},
                             {pulse.context_new, "pa_context_new"},
                             {pulse.context_set_state_callback, "pa_context_set_state_callback"},
                             {pulse.context_unref, "pa_context_unref"},
                             {pulse.operation_unref, "pa_operation_unref"},
                             {pulse.proplist_free, "pa_proplist_free"},
                             {pulse.proplist_new, "pa_proplist_new"},
                             {pulse.proplist_sets, "pa_proplist_sets"},
                             {pulse.stream_connect_playback, "pa_stream_connect_playback"},
                             {pulse.stream_disconnect, "pa_stream_disconnect"},
                             {pulse.stream_drain, "pa_stream_drain"},
                             {pulse.stream_get_state, "pa_stream_get_state"},
                             {pulse.stream_new_with_proplist, "pa_stream_new_with_proplist"},
                             {pulse.stream_set_state_callback, "pa_stream_set_state_callback"},
                             {pulse.stream_set_write_callback, "pa_stream_set_write_callback"},
                             {pulse.stream_unref, "pa_stream_unref"},
                             {pulse.stream_write, "pa_stream_write"},
                             {pulse.threaded_mainloop_free, "pa_threaded_mainloop_free"},
                             {pulse.threaded_mainloop_get_api, "pa_threaded_mainloop_get_api"},
                             {pulse.threaded_mainloop_lock, "pa_threaded_mainloop_lock"},
                             {pulse.threaded_mainloop_new, "pa_threaded_mainloop_new"},
                             {pulse.threaded_mainloop_start, "pa_threaded_mainloop_start"},
                             {pulse.threaded_mainloop_stop, "pa_threaded_mainloop_stop"},
                             {pulse.threaded_mainloop_unlock, "pa_threaded_mainloop_unlock"},
                             {pulse.usec_to_bytes, "pa_usec_to_bytes"}});
    });
}

// Called only where an output has its connection thread, which it has only once these loaded.
const PulseCalls& Pa() {
    return *LoadPulse();
}

// Holds the connection thread's lock, as every call into the connection must.
class Locked {
public:
    // For threads other than the connection's own, which already holds the lock when it runs a
    // callback.
    explicit Locked(pa_threaded_mainloop* loop) : FLoop(loop) {
        Pa().threaded_mainloop_lock(FLoop);
    }
    ~Locked() { Pa().threaded_mainloop_unlock(FLoop); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pa_threaded_mainloop* FLoop;
};

// The speakers of the wave's channels: those its extensible header names, in the order of their
// mask bits, else the usual ones for its number of channels.
pa_channel_map Speakers(const WaveFormat& format) {
    pa_channel_map speakers;
    // Sets the channel count and the usual positions; the mask below only overwrites positions.
    Pa().channel_map_init_extend(&speakers, static_cast<unsigned>(format.Channels),
                                 PA_CHANNEL_MAP_WAVEEX);
    // Every speaker a mask can name, in the order of its bits.
    constexpr unsigned Named = 18;
    // The mask is used only if it names known speakers alone and exactly one for each channel. A
    // mask of 0 therefore keeps the usual layout.
    if (format.Speakers >> Named != 0 || std::popcount(format.Speakers) != format.Channels)
        return speakers;
    pa_channel_map named;
    Pa().channel_map_init_extend(&named, Named, PA_CHANNEL_MAP_WAVEEX);
    // The n-th set bit gives the speaker of channel n: for four channels and mask 0x33, bits 0, 1,
    // 4 and 5 go to channels 0 to 3.
    int channel = 0;
    for (unsigned bit = 0; bit < Named; ++bit)
        if (format.Speakers >> bit & 1)
            speakers.map[channel++] = named.map[bit];
    return speakers;
}

PulseWaveOutput& Self(void* self) {
    // Valid because each callback is registered with this as its user data.
    return *static_cast<PulseWaveOutput*>(self);
}

} // namespace

PulseWaveOutput::PulseWaveOutput() : FBuffer(PieceSamples) {
    if (!LoadPulse())
        return;
    FLoop = Pa().threaded_mainloop_new();
    // A loop whose thread did not start is freed here, so a non-null FLoop means a running thread.
    // The other methods test only that.
    if (FLoop && Pa().threaded_mainloop_start(FLoop) < 0) {
        Pa().threaded_mainloop_free(FLoop);
        FLoop = nullptr;
    }
}

PulseWaveOutput::~PulseWaveOutput() {
    if (!FLoop)
        return;
    {
        // The lock is held just for this block: the loop has to be stopped without it, or the
        // connection thread could never finish and the stop would wait forever.
        Locked lock(FLoop);
        EndStream();
        if (FContext) {
            // Disconnecting changes the state, so the callback is removed first to keep it from
            // reaching an object that is being destroyed.
            Pa().context_set_state_callback(FContext, nullptr, nullptr);
            Pa().context_disconnect(FContext);
            Pa().context_unref(FContext);
            FContext = nullptr;
        }
    }
    Pa().threaded_mainloop_stop(FLoop);
    Pa().threaded_mainloop_free(FLoop);
}

bool PulseWaveOutput::Play(std::unique_ptr<WaveDecoder> wave, const QString& fileName) {
    if (!FLoop)
        return false;
    Locked lock(FLoop);
    // Ends the earlier sound before the new wave is looked at, so even a null wave silences what
    // was playing.
    EndStream();
    if (!wave)
        return false;
    FWave = std::move(wave);
    // Set before any start, as StartStream names the stream after it.
    FFileName = fileName.toUtf8();
    Connect();
    // Otherwise the wave starts once the connection is ready, or is dropped when it fails.
    if (FContext && Pa().context_get_state(FContext) == PA_CONTEXT_READY)
        StartStream();
    return true;
}

void PulseWaveOutput::Stop() {
    if (!FLoop)
        return;
    Locked lock(FLoop);
    EndStream();
}

// Keeps a connection that is ready or on its way; one the server ended is made anew, so that a
// restarted sound server is found again.
void PulseWaveOutput::Connect() {
    // A connection still being set up counts as good, so a second Play during start-up only
    // replaces the waiting wave.
    if (FContext && PA_CONTEXT_IS_GOOD(Pa().context_get_state(FContext)))
        return;
    if (FContext) {
        // This context has already failed or ended, so it needs no disconnect. Its stream is gone
        // too, since Play calls EndStream before coming here.
        Pa().context_set_state_callback(FContext, nullptr, nullptr);
        Pa().context_unref(FContext);
    }
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    FContext = Pa().context_new(Pa().threaded_mainloop_get_api(FLoop), name.constData());
    if (!FContext)
        return;
    // Registered before connecting, so that no change of state is missed.
    Pa().context_set_state_callback(FContext, &ContextChanged, this);
    Pa().context_connect(FContext, nullptr, PA_CONTEXT_NOFLAGS, nullptr);
}

void PulseWaveOutput::StartStream() {
    // Needs a waiting wave, a ready context, no current stream and the lock held.
    const WaveFormat& format = FWave->Format();
    // The decoder hands out floats in the machine's byte order, and the server converts them to
    // what the device takes.
    const pa_sample_spec samples{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(format.Rate),
                                 static_cast<std::uint8_t>(format.Channels)};
    const pa_channel_map channels = Speakers(format);
    pa_proplist* properties = Pa().proplist_new();
    Pa().proplist_sets(properties, PA_PROP_MEDIA_FILENAME, FFileName.constData());
    Pa().proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    FStream = Pa().stream_new_with_proplist(FContext, FFileName.constData(), &samples, &channels,
                                            properties);
    // The stream has its own copy of the properties, so the list is freed whether or not the
    // stream was made.
    Pa().proplist_free(properties);
    if (!FStream) {
        FWave.reset();
        return;
    }
    Pa().stream_set_state_callback(FStream, &StreamChanged, this);
    Pa().stream_set_write_callback(FStream, &Writable, this);
    // This value leaves a field to the server's choice. Only the second field, the target fill, is
    // set: at 44100 Hz in stereo, 250000 microseconds are 11025 frames of 8 bytes, or 88200 bytes.
    const auto unset = static_cast<std::uint32_t>(-1);
    const pa_buffer_attr buffer{
        unset, static_cast<std::uint32_t>(Pa().usec_to_bytes(QueuedMicroseconds, &samples)), unset,
        unset, unset};
    if (Pa().stream_connect_playback(FStream, nullptr, &buffer, PA_STREAM_NOFLAGS, nullptr,
                                     nullptr) < 0)
        EndStream();
}

void PulseWaveOutput::EndStream() {
    // May be called in any state, even with no wave and no stream. Dropping the wave first also
    // cancels one still waiting for the connection.
    FWave.reset();
    if (!FStream)
        return;
    // The callbacks go before the disconnect, whose change of state would otherwise come back
    // through StreamChanged.
    Pa().stream_set_state_callback(FStream, nullptr, nullptr);
    Pa().stream_set_write_callback(FStream, nullptr, nullptr);
    Pa().stream_disconnect(FStream);
    Pa().stream_unref(FStream);
    FStream = nullptr;
}

// Decodes what the server asks for, piece by piece; at the end of the samples the stream plays
// out what it holds and then ends.
void PulseWaveOutput::Feed(std::size_t bytes) {
    // The wave is dropped once its samples run out, so requests that arrive during the drain write
    // nothing.
    if (!FWave)
        return;
    const auto channels = static_cast<std::size_t>(FWave->Format().Channels);
    const std::size_t frameBytes = sizeof(float) * channels;
    // Only whole frames are written; a remainder smaller than one frame is left.
    while (bytes >= frameBytes) {
        // A piece is limited by the request and by the buffer. In stereo the buffer holds 4096
        // frames, so a request for 11025 goes out as 4096, 4096 and 2833 if each read is full.
        const std::size_t frames = std::min(bytes / frameBytes, FBuffer.size() / channels);
        const auto read =
            static_cast<std::size_t>(FWave->Read(std::span(FBuffer.data(), frames * channels)));
        // At least one frame is asked for each time, so zero means the end of the samples. A
        // shorter read is not the end; the loop just asks again.
        if (read == 0) {
            FWave.reset();
            // Releasing the operation gives up only our reference; the drain goes on and calls
            // Drained when the queued sound has played.
            if (pa_operation* drain = Pa().stream_drain(FStream, &Drained, this))
                Pa().operation_unref(drain);
            return;
        }
        // Without a free callback the library copies the data, so the same buffer can take the
        // next piece.
        Pa().stream_write(FStream, FBuffer.data(), read * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
        bytes -= read * frameBytes;
    }
}

void PulseWaveOutput::ContextChanged(pa_context* context, void* self) {
    switch (Pa().context_get_state(context)) {
    case PA_CONTEXT_READY:
        // The wave may be gone by now if Stop was called while the connection was being made.
        if (Self(self).FWave && !Self(self).FStream)
            Self(self).StartStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Drops the playing or waiting wave but keeps the context, which Connect finds no longer
        // good and replaces at the next Play.
        Self(self).EndStream();
        break;
    default:
        break;
    }
}

void PulseWaveOutput::StreamChanged(pa_stream* stream, void* self) {
    const pa_stream_state_t state = Pa().stream_get_state(stream);
    // The comparison ignores news of a stream that is no longer the current one, so it cannot end
    // its successor.
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) &&
        stream == Self(self).FStream)
        Self(self).EndStream();
}

void PulseWaveOutput::Writable(pa_stream* stream, std::size_t bytes, void* self) {
    if (stream == Self(self).FStream)
        Self(self).Feed(bytes);
}

void PulseWaveOutput::Drained(pa_stream* stream, int, void* self) {
    // The result of the drain is not looked at: successful or not, the stream has no more samples
    // to play.
    if (stream == Self(self).FStream)
        Self(self).EndStream();
}

} // namespace platform
