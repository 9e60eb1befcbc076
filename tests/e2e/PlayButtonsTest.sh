#!/usr/bin/env bash
# The play buttons of the settings window, each slot holding a wave in another sample format:
# each click plays that slot's file as itself and ends the sound still playing, and the program
# ends cleanly from its menu while a sound plays.
source "$(dirname "$0")/fixture.sh"
formats=("-b 24" "-e floating-point -b 32" "-r 8000 -c 1 -b 8" "-r 96000 -c 6 -e floating-point -b 64")
settings=('[Wave]')
for n in 1 2 3 4; do
    read -ra format <<<"${formats[n - 1]}"
    make_wave "$work/slot$n.wav" "${format[@]}"
    settings+=("WaveSelBtn$n=\xA2$work/slot$n.wav\xA3")
done
write_settings "${settings[@]}"
start_display
start_tray
start_sound
start_program
open_menu
xdotool key f
settings_shown() { settings=$(window_titled "Dorrik [設定]"); }
wait_for 30 settings_shown || fail "no window titled 'Dorrik [設定]' after 設定画面(&F)"
# The window opens on its alarm page; the play buttons sit at x 176 and y 16, 39, 61 and 84 of
# the page, 25 by 20 pixels, and the page begins below the row of page tabs.
tabs=24
play_y=(16 39 61 84)
previous=
for n in 1 2 3 4; do
    xdotool mousemove --window "$settings" $((176 + 12)) $((tabs + play_y[n - 1] + 10)) click 1
    wait_for 30 sound_playing "$work/slot$n.wav" ||
        fail "slot $n's wave (sox ${formats[n - 1]}) did not reach the null sink: $(pactl list sink-inputs)"
    if [ -n "$previous" ]; then
        ended() { ! sound_playing "$previous"; }
        wait_for 20 ended || fail "$previous played on after slot $n's button was pressed"
    fi
    previous=$work/slot$n.wav
done
streams=$(pactl list short sink-inputs)
[ -n "$streams" ] && [ "$(wc -l <<<"$streams")" = 1 ] ||
    fail "not the last wave alone plays: $streams"
exit_by_menu
echo "each play button played its slot's wave as itself, ending the one before; the program ended while a sound played"
