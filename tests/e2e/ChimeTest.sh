#!/usr/bin/env bash
# A chime or the fixed alarm at its time: with a wave file in each of the four slots and the given
# settings, the program runs with its clock twenty minutes before the time, in the same hour; once
# it ticks, its clock is set three seconds before the time. Nothing plays for two seconds, then the
# one slot's wave reaches the sound server's null sink. The fixed alarm (slot 3) also shows the box
# "時刻です"; a chime shows none.
# Arguments after the program and the face renderer: the time it is due (HH:MM:SS), the slot, the
# waves' sample format as sox options ("-b 24", "-e floating-point -b 32"), settings lines.
source "$(dirname "$0")/fixture.sh"
due=$3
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
start_program_at "$(date -d "today $due 20 minutes ago" +%H:%M:%S)"
wait_ticking
sound_playing && fail "a sound played before the clock was set near $due: $(pactl list sink-inputs)"

set_clock "$(date -d "today $due 3 seconds ago" +%H:%M:%S)"
false_until_ms 2000 sound_playing ||
    fail "a sound played $(since_clock_set_ms) ms after the clock was set, before it was due"
wait_for 300 sound_playing "$work/slot$slot.wav" ||
    fail "slot $slot's wave did not reach the null sink when due: $(pactl list sink-inputs)"
at=$(since_clock_set_ms)
# Due 3,000 ms after the clock was set; a loaded machine may hold the tick and the stream back.
[ "$at" -le 13000 ] || fail "slot $slot's wave came $at ms after the clock was set, late"
others=$(pactl list sink-inputs | grep -F media.filename | grep -vF "\"$work/slot$slot.wav\"" || true)
[ -z "$others" ] || fail "other sounds played with slot $slot's: $others"
if [ "$slot" = 3 ]; then
    expect_time_box
    close_time_box
else
    sleep 1
    [ -z "$(window_titled Dorrik)" ] || fail "a chime showed a box"
fi
echo "slot $slot's wave (sox ${wave_format[*]}) played $at ms after the clock was set 3 s before $due"
