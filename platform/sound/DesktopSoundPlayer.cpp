#include "platform/sound/DesktopSoundPlayer.h"
#include "platform/sound/LoadedLibrary.h"

#include <canberra.h>

namespace platform {

namespace {

// The functions of the desktop's event-sound library this player calls, loaded with the first
// sound played.
struct CanberraCalls {
    decltype(&ca_context_cancel) context_cancel;
    decltype(&ca_context_create) context_create;
    decltype(&ca_context_destroy) context_destroy;
    decltype(&ca_context_play) context_play;
};

const CanberraCalls* LoadCanberra() {
    return LoadOnce<CanberraCalls>(
        "libcanberra.so.0", [](LoadedLibrary& library, CanberraCalls& calls) {
            return library.Find({{calls.context_cancel, "ca_context_cancel"},
                                 {calls.context_create, "ca_context_create"},
                                 {calls.context_destroy, "ca_context_destroy"},
                                 {calls.context_play, "ca_context_play"}});
        });
}

// Called only once LoadCanberra has answered with the table.
const CanberraCalls& Ca() {
    return *LoadCanberra();
}

// The one id every sound of this program plays under.
constexpr uint32_t SoundId = 1;

} // namespace

DesktopSoundPlayer::DesktopSoundPlayer() = default;

DesktopSoundPlayer::~DesktopSoundPlayer() {
    if (FContext)
        Ca().context_destroy(FContext);
}

bool DesktopSoundPlayer::PlaySound(const QString& name, DWORD) {
    if (FWaves)
        FWaves->Stop();
    if (FContext)
        Ca().context_cancel(FContext, SoundId);
    if (name.isEmpty())
        return false;
    return PlayFirstFound(
        name, [this](SoundSource source, const QString& sought) { return Play(source, sought); });
}

bool DesktopSoundPlayer::Play(SoundSource source, const QString& name) {
    switch (source) {
    case SoundSource::ThemeEvent:
        return PlayEvent(name.toLocal8Bit());
    case SoundSource::File:
        return PlayFile(name);
    case SoundSource::DefaultSound:
        return PlayEvent(DefaultEvent);
    }
    return false;
}

ca_context* DesktopSoundPlayer::Context() {
    if (!FContext && LoadCanberra() && Ca().context_create(&FContext) != CA_SUCCESS)
        FContext = nullptr;
    return FContext;
}

bool DesktopSoundPlayer::PlayEvent(const QByteArray& id) {
    ca_context* context = Context();
    return context && Ca().context_play(context, SoundId, CA_PROP_EVENT_ID, id.constData(),
                                        nullptr) == CA_SUCCESS;
}

// A file that is no playable wave is refused here, before anything plays, so that the default
// sound takes its place.
bool DesktopSoundPlayer::PlayFile(const QString& name) {
    std::unique_ptr<WaveDecoder> wave = WaveDecoder::Open(FileSource(name));
    if (!wave)
        return false;
    if (!FWaves)
        FWaves = std::make_unique<PulseWaveOutput>();
    return FWaves->Play(std::move(wave), name);
}

} // namespace platform
