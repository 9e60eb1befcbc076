/*
 * Sound requests go to the one installed player, which is not owned here, and fail while there is
 * none.
 */
#include "platform/system/Sound.h"

namespace platform {

namespace {

SoundPlayer* currentPlayer = nullptr;

} // namespace

void SetSoundPlayer(SoundPlayer* player) {
    currentPlayer = player;
}

bool PlaySoundA(const QString& name, std::uintptr_t, DWORD flags) {
    return currentPlayer && currentPlayer->PlaySound(name, flags);
}

bool PlayFirstFound(const QString& name,
                    const std::function<bool(SoundSource source, const QString& name)>& play) {
    // Stops at the first source that plays; a later one is tried only after the earlier failed.
    return play(SoundSource::ThemeEvent, name) || play(SoundSource::File, name) ||
           play(SoundSource::DefaultSound, name);
}

} // namespace platform
