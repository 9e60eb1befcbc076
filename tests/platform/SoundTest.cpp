/*
 * Checks the order in which the sources of a sound are tried, and that a play call reaches the
 * installed player. A callable that says yes only to chosen sources stands in for playback, so the
 * attempts it records show where the search stopped. The second test uses a recording player
 * instead and compares the name and flags that arrive.
 */
#include "platform/sound/Sound.h"
#include "RecordingSound.h"
#include "platform/services/Services.h"

#include <gmock/gmock.h>

using namespace platform;
using testing::ElementsAre;

namespace {

using Attempt = std::pair<SoundSource, QString>;

// Answers yes for the sources listed, and records every attempt.
struct Finder {
    std::vector<SoundSource> Found;
    std::vector<Attempt> Attempts;

    bool operator()(SoundSource source, const QString& name) {
        Attempts.emplace_back(source, name);
        return std::find(Found.begin(), Found.end(), source) != Found.end();
    }
};

TEST(PlayFirstFound, TriesTheThemeThenTheFileThenTheDefaultSound) {
    const QString name = QStringLiteral("/sounds/chime.wav");
    Finder theme{{SoundSource::ThemeEvent}, {}};
    // Passed by std::ref so that the attempts land in this object; a copy would leave its list
    // empty.
    EXPECT_TRUE(PlayFirstFound(name, std::ref(theme)));
    EXPECT_THAT(theme.Attempts, ElementsAre(Attempt{SoundSource::ThemeEvent, name}));

    Finder file{{SoundSource::File}, {}};
    EXPECT_TRUE(PlayFirstFound(name, std::ref(file)));
    EXPECT_THAT(file.Attempts, ElementsAre(Attempt{SoundSource::ThemeEvent, name},
                                           Attempt{SoundSource::File, name}));

    Finder fallback{{SoundSource::DefaultSound}, {}};
    EXPECT_TRUE(PlayFirstFound(name, std::ref(fallback)));
    EXPECT_EQ(fallback.Attempts.size(), 3u);
    EXPECT_EQ(fallback.Attempts.back().first, SoundSource::DefaultSound);

    Finder silent{{}, {}};
    EXPECT_FALSE(PlayFirstFound(name, std::ref(silent)));
}

TEST(PlaySoundA, GoesToTheInstalledPlayerWithItsFlags) {
    EXPECT_FALSE(PlaySoundA(QStringLiteral("a.wav"), 0, SND_ASYNC)) << "no player, no sound";
    RecordingSound sound;
    // Declared after the player it points to, so it is destroyed first.
    const InstalledServices installed({.Sound = &sound});
    EXPECT_TRUE(PlaySoundA(QStringLiteral("a.wav"), 0, SND_ASYNC | SND_NOWAIT));
    // 0x2001 is SND_ASYNC (0x0001) combined with SND_NOWAIT (0x2000).
    EXPECT_THAT(sound.Calls, ElementsAre(RecordingSound::Call{QStringLiteral("a.wav"), 0x2001}));
}

} // namespace
