#!/usr/bin/env bash
# A fresh folder: the clock face stands in the tray within two seconds and its hands show the
# current time, as the face renderer draws it; resting the mouse on it shows the date and time.
source "$(dirname "$0")/fixture.sh"
needs tesseract
start_display
start_tray
start_program
wait_for 20 icon_geometry || fail "no icon in the tray within two seconds"

# The first tick replaces the program's own icon with the face; a capture may straddle a tick.
icon_shows_now() {
    local before after
    before=$(date +%s)
    import -window "$icon" "$work/icon.png" || return 1
    after=$(date +%s)
    shows_time "$work/icon.png" $(times_around "$before" "$after")
}
wait_for 30 icon_shows_now || fail "the tray icon does not show the current time"

# The tip, read off the screen: "yyyy/mm/dd(aaa) hh:nn:ss" with the C locale's day name, at a
# second between the mouse's arrival and the capture.
tip_shows_now() {
    local before start tip text expected
    xdotool mousemove 400 400
    sleep 0.3
    before=$(visible_windows)
    start=$(date +%s)
    xdotool mousemove "$icon_x" "$icon_y"
    tip_shown() { tip=$(new_window_since "$before") && [ -n "$tip" ]; }
    wait_for 30 tip_shown || { echo "no tip appeared" >&2; return 1; }
    import -window "$tip" "$work/tip.png" || return 1
    convert "$work/tip.png" -scale 400% "$work/tip-large.png"
    text=$(tesseract "$work/tip-large.png" - -l eng --psm 7 2>/dev/null) || return 1
    text=${text%%$'\n'*}
    for ((t = start - 1; t <= $(date +%s); t++)); do
        expected=$(LC_ALL=C date -d "@$t" '+%Y/%m/%d(%a) %H:%M:%S')
        [ "$text" = "$expected" ] && return 0
    done
    echo "the tip reads '$text', expected the form '$expected'" >&2
    return 1
}
# Reading text off the screen may misread a character now and then: three tries.
wait_for 3 tip_shows_now || fail "the tip does not show the current date and time"
echo "the tray icon shows the current time, its tip the date and time"
