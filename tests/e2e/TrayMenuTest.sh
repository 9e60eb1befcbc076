#!/usr/bin/env bash
# The tray menu, opened by a right click on the icon and used by keyboard: "設定画面(&F)" shows the
# settings window, its "最小化(&C)" button writes every setting and hides it, and "終了(&X)" ends
# the program, removes its icon and writes every setting again.
source "$(dirname "$0")/fixture.sh"
start_display
start_tray
start_program

# The menu opens at the mouse: its corner is at the point clicked (the icon sits in the screen's
# top-left corner, so the menu has room below and to the right).
open_menu
eval "$(xdotool getwindowgeometry --shell "$menu")"
[ $((X - icon_x)) -ge -2 ] && [ $((X - icon_x)) -le 2 ] && [ $((Y - icon_y)) -ge -2 ] &&
    [ $((Y - icon_y)) -le 2 ] || fail "the menu opened at $X,$Y, not at the mouse $icon_x,$icon_y"
import -window root "$work/menu.png" 2>/dev/null || true
xdotool key f
settings_shown() { settings=$(window_titled "Dorrik [設定]"); }
wait_for 30 settings_shown || fail "no window titled 'Dorrik [設定]' after 設定画面(&F)"
import -window root "$work/settings.png" 2>/dev/null || true

# Every setting at its default, the window's place included.
printf '%b\n' '[System]' 'Execute=\xA2\xA3' 'Option=\xA2-OnlyDraw\xA3' '[Config]' 'Left=0' 'Top=0' \
    'ArmColor=0x00FFFFFF' 'Hide2ndArm=1' 'HideSArmSel=0' '[Wave]' 'Time1Chk=0' 'Time2Chk=0' \
    'AlermChk=0' 'Alerm=0' 'Timer=0' 'WaveSelBtn1=\xA2\xA3' 'WaveSelBtn2=\xA2\xA3' \
    'WaveSelBtn3=\xA2\xA3' 'WaveSelBtn4=\xA2\xA3' >"$work/expected.ini"
[ -e "$work/Dorrik.ini" ] && fail "a settings file was written before any command asked for it"

# The button "最小化(&C)" sits at 136,184 in the window and is 75 by 25 pixels.
xdotool mousemove --window "$settings" $((136 + 37)) $((184 + 12)) click 1
settings_hidden() { [ -z "$(window_titled "Dorrik [設定]")" ]; }
wait_for 30 settings_hidden || fail "the settings window stayed after 最小化(&C)"
cmp "$work/expected.ini" "$work/Dorrik.ini" ||
    fail "the file 最小化(&C) wrote differs from the defaults written in full (see $work)"
rm "$work/Dorrik.ini"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended on 最小化(&C)"

exit_by_menu
icon_geometry && fail "the icon stayed in the tray"
cmp "$work/expected.ini" "$work/Dorrik.ini" ||
    fail "the file 終了(&X) wrote differs from the defaults written in full (see $work)"
echo "the tray menu showed the settings window; 最小化 and 終了 each wrote every setting"
