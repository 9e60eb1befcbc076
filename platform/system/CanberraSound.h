#pragma once

#include "platform/system/Sound.h"

struct ca_context;

namespace platform {

// Sounds through libcanberra, the desktop's event-sound library. Every sound plays
// asynchronously under one id, so a new one cancels the one still playing; canberra never waits
// for a busy device, which is what SND_NOWAIT asks.
class CanberraSound : public SoundPlayer {
public:
    // The desktop's default sound, played when a name is neither a theme event nor a file.
    static constexpr const char* DefaultEvent = "bell";

    CanberraSound();
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    bool PlaySound(const QString& name, DWORD flags) override;

private:
    bool Play(SoundSource source, const QString& name);

    ca_context* FContext = nullptr;
};

} // namespace platform
