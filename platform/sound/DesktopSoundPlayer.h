#pragma once

#include "platform/sound/PulseWaveOutput.h"
#include "platform/sound/Sound.h"

#include <memory>

struct ca_context;

namespace platform {

// The desktop's sounds: theme events and the default sound through libcanberra, the desktop's
// event-sound library, and wave files decoded here and streamed to the sound server, as
// canberra's own wave reader takes only 8- and 16-bit PCM. Every sound plays asynchronously and a
// new one cancels the one still playing; neither path waits for a busy device, which is what
// SND_NOWAIT asks. The libraries and the connection to the sound server come with the first sound
// that needs them, not at start; a library that cannot be loaded makes its sounds fail.
class DesktopSoundPlayer : public SoundPlayer {
public:
    // The desktop's default sound, played when a name is neither a theme event nor a file.
    static constexpr const char* DefaultEvent = "bell";

    DesktopSoundPlayer();
    ~DesktopSoundPlayer() override;
    DesktopSoundPlayer(const DesktopSoundPlayer&) = delete;
    DesktopSoundPlayer& operator=(const DesktopSoundPlayer&) = delete;

    bool PlaySound(const QString& name, DWORD flags) override;

private:
    bool Play(SoundSource source, const QString& name);
    bool PlayEvent(const QByteArray& id);
    bool PlayFile(const QString& name);
    ca_context* Context();

    ca_context* FContext = nullptr;
    std::unique_ptr<PulseWaveOutput> FWaves;
};

} // namespace platform
