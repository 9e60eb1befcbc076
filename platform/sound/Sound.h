#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace platform {

using DWORD = std::uint32_t;

// Start the sound and return at once; a sound this program is still playing stops.
inline constexpr DWORD SND_ASYNC = 0x0001;
// When the sound device is busy, return at once without playing.
inline constexpr DWORD SND_NOWAIT = 0x2000;

// Where sounds are played: the desktop's sound service, or a double that records the calls.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Answers whether a sound started.
    virtual bool PlaySound(const QString& name, DWORD flags) = 0;
};

// PlaySoundA uses the player installed (Services::Sound); without one no sound plays.

// Plays name: a sound of the desktop's sound theme of that name, else the file of that name, else
// the desktop's default sound. module is always 0 here, as no sound lives in the program itself.
bool PlaySoundA(const QString& name, std::uintptr_t module, DWORD flags);

// Where a sound name is looked for, in the order PlayFirstFound tries them.
enum class SoundSource { ThemeEvent, File, DefaultSound };

// Tries name as a theme event, then as a file, then the default sound, and stops at the first
// that play accepts. Answers whether one did.
bool PlayFirstFound(const QString& name,
                    const std::function<bool(SoundSource source, const QString& name)>& play);

} // namespace platform
