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

box_shown() { box=$(window_titled Dorrik); }
wait_for 30 box_shown || fail "no box titled Dorrik within three seconds of arming the timer"
wait_for 20 sound_playing "$work/timer.wav" ||
    fail "the timer's wave did not reach the null sink with the box: $(pactl list sink-inputs)"

# The box's message, copied as users copy it.
xdotool windowfocus --sync "$box" key ctrl+c
expected=$(printf '%s\n' --------------------------- Dorrik --------------------------- 時刻です \
    --------------------------- OK ---------------------------)
copied() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$expected" ]; }
wait_for 20 copied || fail "the box says '$(xclip -o -selection clipboard 2>&1)', expected '$expected'"

xdotool key Return
box_closed() { ! xdotool getwindowname "$box" >/dev/null 2>&1 || [ -z "$(window_titled Dorrik)" ]; }
wait_for 20 box_closed || fail "the box stayed open after Return"
# The clock goes on: the icon is drawn anew while the program keeps running.
read -r icon _ <"$work/icon"
import -window "$icon" "$work/before.png" || fail "no icon to capture after the box closed"
icon_redrawn() {
    import -window "$icon" "$work/after.png" &&
        [ "$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1)" != 0 ]
}
wait_for 30 icon_redrawn || fail "the tray icon stopped changing after the box closed"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended when the box closed"
echo "the timer played its wave and showed its box; the program ran on after the box closed"
