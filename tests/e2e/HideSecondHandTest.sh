#!/usr/bin/env bash
# "秒針は表示しない(&S)" from the tray menu takes the red second hand off the icon; the choice is
# written on exit and holds at the next start.
source "$(dirname "$0")/fixture.sh"
start_display
start_tray
start_program

# The hands of the tray icon: the red one's angle or "none", then the white ones'.
icon_hands() {
    import -window "$icon" "$work/icon.png" || return 1
    hand_angles "$work/icon.png"
}
second_hand_shown() {
    local hands
    hands=$(icon_hands) && [[ $hands != none* ]]
}
second_hand_gone() {
    local hands
    hands=$(icon_hands) && [[ $hands =~ ^none\ [0-9] ]]
}
# Over three seconds, so that ticks have drawn the face anew, it never shows a second hand.
second_hand_stays_gone() {
    for _ in 1 2 3 4; do
        second_hand_gone || fail "the second hand is shown $1"
        sleep 1
    done
}

wait_for 30 icon_geometry || fail "no icon in the tray"
wait_for 30 second_hand_shown || fail "the icon shows no second hand at the start"
open_menu
xdotool key s
wait_for 20 second_hand_gone || fail "the second hand stayed after 秒針は表示しない(&S)"
second_hand_stays_gone "again after it was hidden"

exit_by_menu
grep -qx 'HideSArmSel=1' "$work/Dorrik.ini" && grep -qx 'Hide2ndArm=0' "$work/Dorrik.ini" ||
    fail "the settings file does not keep the choice: $(cat "$work/Dorrik.ini")"

start_program
wait_for 30 icon_geometry || fail "no icon in the tray at the second start"
sleep 1
second_hand_stays_gone "after a new start"
echo "the second hand left the icon on the menu command and stayed away after a new start"
