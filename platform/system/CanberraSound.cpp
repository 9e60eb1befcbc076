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
    if (!FContext)
        return false;
    ca_context_cancel(FContext, SoundId);
    if (name.isEmpty())
        return false;
    return PlayFirstFound(
        name, [this](SoundSource source, const QString& sought) { return Play(source, sought); });
}

bool CanberraSound::Play(SoundSource source, const QString& name) {
    const QByteArray text = name.toLocal8Bit();
    switch (source) {
    case SoundSource::ThemeEvent:
        return ca_context_play(FContext, SoundId, CA_PROP_EVENT_ID, text.constData(), nullptr) ==
               CA_SUCCESS;
    case SoundSource::File:
        return ca_context_play(FContext, SoundId, CA_PROP_MEDIA_FILENAME, text.constData(),
                               nullptr) == CA_SUCCESS;
    case SoundSource::DefaultSound:
        return ca_context_play(FContext, SoundId, CA_PROP_EVENT_ID, DefaultEvent, nullptr) ==
               CA_SUCCESS;
    }
    return false;
}

} // namespace platform
