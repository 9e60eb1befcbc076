#!/usr/bin/env bash
# The twelve-hourly chime: a few seconds before noon nothing plays; at 12:00:00 the wave of its
# slot reaches the sound server's null sink.
source "$(dirname "$0")/fixture.sh"
make_wave "$work/noon.wav"
write_settings '[Wave]' 'Time2Chk=1' "WaveSelBtn2=\xA2$work/noon.wav\xA3"
start_display
start_tray
start_sound
started=$(date +%s%N)
start_program_at 11:59:57
wait_for 30 icon_geometry || fail "no icon in the tray"

# The chime is due three seconds after the start; before two have passed nothing may play.
elapsed_ms() { echo $((($(date +%s%N) - started) / 1000000)); }
while [ "$(elapsed_ms)" -lt 2000 ]; do
    sound_playing && fail "a sound played $(elapsed_ms) ms after the start, before noon"
    sleep 0.1
done
wait_for 50 sound_playing "$work/noon.wav" ||
    fail "the chime's wave did not reach the null sink by noon"
at=$(elapsed_ms)
[ "$at" -le 5500 ] || fail "the chime came $at ms after the start, late for noon"
echo "the chime played $at ms after a start three seconds before noon"
