#!/usr/bin/env bash
# The tray menu's exit command, chosen by keyboard after a right click on the icon: the program
# ends, its icon leaves the tray, and every setting is written in full.
source "$(dirname "$0")/fixture.sh"
start_display
start_tray
start_program
wait_for 30 icon_geometry || fail "no icon in the tray"
read -r icon width height origin <"$work/icon"
IFS=+ read -r _ left top <<<"$origin"
xdotool mousemove $((left + width / 2)) $((top + height / 2)) click 3

menu_open() {
    for window in $(xdotool search --onlyvisible --class Dorrik 2>/dev/null); do
        [ "$window" != "$((icon))" ] && return 0
    done
    return 1
}
wait_for 30 menu_open || fail "no menu opened on a right click"
import -window root "$work/menu.png" 2>/dev/null || true
xdotool key x

ended() { ! kill -0 "$program_pid" 2>/dev/null; }
wait_for 50 ended || fail "the program still runs five seconds after the exit command"
wait "$program_pid" || fail "the program ended with status $?"
icon_geometry && fail "the icon stayed in the tray"

printf '%b\n' '[System]' 'Execute=\xA2\xA3' 'Option=\xA2-OnlyDraw\xA3' '[Config]' 'Left=0' 'Top=0' \
    'ArmColor=0x00FFFFFF' 'Hide2ndArm=1' 'HideSArmSel=0' '[Wave]' 'Time1Chk=0' 'Time2Chk=0' \
    'AlermChk=0' 'Alerm=0' 'Timer=0' 'WaveSelBtn1=\xA2\xA3' 'WaveSelBtn2=\xA2\xA3' \
    'WaveSelBtn3=\xA2\xA3' 'WaveSelBtn4=\xA2\xA3' >"$work/expected.ini"
cmp "$work/expected.ini" "$work/Dorrik.ini" ||
    fail "the settings file differs from the defaults written in full (see $work)"
echo "the exit command ended the program, removed its icon and wrote every setting"
