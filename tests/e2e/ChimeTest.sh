#!/usr/bin/env bash
# A chime or the fixed alarm at a chosen time: started three seconds before it is due, with a
# wave file in each of the four slots and the given settings, the program plays nothing for two
# seconds, then the one slot's wave reaches the sound server's null sink. The fixed alarm (slot 3)
# also shows the box "時刻です"; a chime shows none.
# Arguments after the program and the face renderer: start time, slot, the waves' sample format
# as sox options ("-b 24", "-e floating-point -b 32"), settings lines.
source "$(dirname "$0")/fixture.sh"
start_time=$3
slot=$4
read -ra wave_format <<<"$5"
shift 5
for n in 1 2 3 4; do make_wave "$work/slot$n.wav" "${wave_format[@]}"; done
write_settings '[Wave]' "$@" "WaveSelBtn1=\xA2$work/slot1.wav\xA3" \
    "WaveSelBtn2=\xA2$work/slot2.wav\xA3" "WaveSelBtn3=\xA2$work/slot3.wav\xA3" \
    "WaveSelBtn4=\xA2$work/slot4.wav\xA3"
start_display
start_tray
start_sound
started=$(date +%s%N)
start_program_at "$start_time"
wait_for 30 icon_geometry || fail "no icon in the tray"

elapsed_ms() { echo $((($(date +%s%N) - started) / 1000000)); }
while [ "$(elapsed_ms)" -lt 2000 ]; do
    sound_playing && fail "a sound played $(elapsed_ms) ms after the start, before it was due"
    sleep 0.1
done
wait_for 50 sound_playing "$work/slot$slot.wav" ||
    fail "slot $slot's wave did not reach the null sink when due: $(pactl list sink-inputs)"
at=$(elapsed_ms)
[ "$at" -le 5500 ] || fail "slot $slot's wave came $at ms after the start, late"
others=$(pactl list sink-inputs | grep -F media.filename | grep -vF "\"$work/slot$slot.wav\"" || true)
[ -z "$others" ] || fail "other sounds played with slot $slot's: $others"
if [ "$slot" = 3 ]; then
    expect_time_box
    close_time_box
else
    sleep 1
    [ -z "$(window_titled Dorrik)" ] || fail "a chime showed a box"
fi
echo "slot $slot's wave (sox ${wave_format[*]}) played $at ms after a start three seconds before it was due"
