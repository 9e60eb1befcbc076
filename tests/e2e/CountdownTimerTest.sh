#!/usr/bin/env bash
# The countdown timer armed from the tray menu with 0 minutes: at the next second the slot-4
# wave plays and the box "時刻です" titled "Dorrik" appears; closing it leaves the clock running.
source "$(dirname "$0")/fixture.sh"
make_wave "$work/timer.wav"
write_settings '[Wave]' "WaveSelBtn4=\xA2$work/timer.wav\xA3"
start_display
start_tray
start_sound
start_program
open_menu
sound_playing && fail "a sound played before the timer was armed"
# The alarm submenu, then its timer item, by their access keys.
xdotool key a
sleep 0.3
xdotool key t

wait_for 30 sound_playing "$work/timer.wav" ||
    fail "the timer's wave did not reach the null sink within three seconds of arming"
expect_time_box
close_time_box
echo "the timer played its wave and showed its box; the program ran on after the box closed"
