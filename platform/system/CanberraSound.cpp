#include "platform/system/CanberraSound.h"

#include <canberra.h>

namespace platform {

namespace {

// The one id every sound of this program plays under.
constexpr uint32_t SoundId = 1;

} // namespace

CanberraSound::CanberraSound() {
    if (ca_context_create(&FContext) != CA_SUCCESS)
        FContext = nullptr;
}

CanberraSound::~CanberraSound() {
    if (FContext)
        ca_context_destroy(FContext);
}

bool CanberraSound::PlaySound(const QString& name, DWORD) {
    FWaves.Stop();
    if (FContext)
        ca_context_cancel(FContext, SoundId);
    if (name.isEmpty())
        return false;
    return PlayFirstFound(
        name, [this](SoundSource source, const QString& sought) { return Play(source, sought); });
}

bool CanberraSound::Play(SoundSource source, const QString& name) {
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

bool CanberraSound::PlayEvent(const QByteArray& id) {
    return FContext && ca_context_play(FContext, SoundId, CA_PROP_EVENT_ID, id.constData(),
                                       nullptr) == CA_SUCCESS;
}

// A file that is no playable wave is refused here, before anything plays, so that the default
// sound takes its place.
bool CanberraSound::PlayFile(const QString& name) {
    std::unique_ptr<WaveDecoder> wave = WaveDecoder::Open(FileSource(name));
    return wave && FWaves.Play(std::move(wave), name);
}

} // namespace platform
