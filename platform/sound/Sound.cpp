/*
 * Passes a sound request to the player in the current services, answering false when there is
 * none, and fixes the fallback order by short-circuiting, so a source after the accepted one is
 * never tried.
 */
#include "platform/sound/Sound.h"

#include "platform/services/Services.h"

namespace platform {

bool PlaySoundA(const QString& name, std::uintptr_t, DWORD flags) {
    SoundPlayer* player = CurrentServices().Sound;
    return player && player->PlaySound(name, flags);
}

bool PlayFirstFound(const QString& name,
                    const std::function<bool(SoundSource source, const QString& name)>& play) {
    return play(SoundSource::ThemeEvent, name) || play(SoundSource::File, name) ||
           play(SoundSource::DefaultSound, name);
}

} // namespace platform
