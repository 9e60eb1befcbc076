#pragma once

#include "platform/sound/WaveDecoder.h"

#include <QByteArray>
#include <memory>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace platform {

// Plays decoded waves on the desktop's sound server (PulseAudio or PipeWire's pulse server), one
// at a time. The connection runs on a thread of its own, which decodes each piece as the server
// asks for it; the server converts the wave's own rate and channels to the device's.
class PulseWaveOutput {
public:
    PulseWaveOutput();
    // Ends the sound still playing and the connection; the thread ends with it.
    ~PulseWaveOutput();
    PulseWaveOutput(const PulseWaveOutput&) = delete;
    PulseWaveOutput& operator=(const PulseWaveOutput&) = delete;

    // Ends the wave still playing and starts this one, returning at once; the stream carries
    // fileName as its media.filename. Answers false without a wave or a connection thread, which
    // an output whose client library could not be loaded does not have.
    bool Play(std::unique_ptr<WaveDecoder> wave, const QString& fileName);
    // Ends the wave still playing, if any.
    void Stop();

private:
    // Everything below runs with the connection thread's lock held.
    void Connect();
    void StartStream();
    void EndStream();
    void Feed(std::size_t bytes);
    static void ContextChanged(pa_context* context, void* self);
    static void StreamChanged(pa_stream* stream, void* self);
    static void Writable(pa_stream* stream, std::size_t bytes, void* self);
    static void Drained(pa_stream* stream, int success, void* self);

    pa_threaded_mainloop* FLoop = nullptr;
    pa_context* FContext = nullptr;
    pa_stream* FStream = nullptr;
    // The wave playing, or waiting for the connection to be ready.
    std::unique_ptr<WaveDecoder> FWave;
    QByteArray FFileName;
    std::vector<float> FBuffer;
};

} // namespace platform
