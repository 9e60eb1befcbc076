#pragma once

#include "platform/sound/Sound.h"

#include <vector>

// Takes the place of the desktop's sound service once installed and records every sound.
class RecordingSound : public platform::SoundPlayer {
public:
    struct Call {
        QString Name;
        platform::DWORD Flags = 0;
        bool operator==(const Call&) const = default;
    };

    RecordingSound() = default;
    RecordingSound(const RecordingSound&) = delete;
    RecordingSound& operator=(const RecordingSound&) = delete;

    bool PlaySound(const QString& name, platform::DWORD flags) override {
        Calls.push_back({name, flags});
        return true;
    }

    std::vector<Call> Calls;
};
