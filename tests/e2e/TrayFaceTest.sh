#!/usr/bin/env bash
# A fresh folder: the clock face stands in the tray within two seconds and its hands show the
# current time, as the face renderer draws it; resting the mouse on it shows the date and time,
# which keeps up with the clock while the mouse stays.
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

# Whether the tip reads "yyyy/mm/dd(aaa) hh:nn:ss" with the C locale's day name, at a second from
# the one given to the capture. "before" holds the windows there were before the tip came.
tip_reads_time_since() {
    local start=$1 text expected # "tip": the window shown, kept for the next try
    tip_shown() { tip=$(new_window_since "$before") && [ -n "$tip" ]; }
    wait_for 30 tip_shown || { echo "no tip appeared" >&2; return 1; }
    import -window "$tip" "$work/tip.png" || return 1
    convert "$work/tip.png" -scale 400% "$work/tip-large.png"
    text=$(tesseract "$work/tip-large.png" - -l eng --psm 7 2>/dev/null) || return 1
    text=${text%%$'\n'*}
    # OCR now and then reads a space before the day's name.
    text=${text/ (/(}
    for ((t = start - 1; t <= $(date +%s); t++)); do
        expected=$(LC_ALL=C date -d "@$t" '+%Y/%m/%d(%a) %H:%M:%S')
        [ "$text" = "$expected" ] && return 0
    done
    echo "the tip reads '$text', expected the form '$expected'" >&2
    return 1
}

# The tip, read off the screen at a second between the mouse's arrival and the capture; then,
# the mouse still on the icon, read again two seconds later: a tip being read keeps up with the
# clock.
tip_shows_now() {
    local start
    xdotool mousemove 400 400
    # The tip of a try before goes first: Qt shows the next in the same window.
    tip_gone() { [ -z "${tip:-}" ] || [[ $'\n'$(visible_windows)$'\n' != *$'\n'$tip$'\n'* ]]; }
    wait_for 50 tip_gone || { echo "the tip stayed with the mouse away" >&2; return 1; }
    sleep 0.3
    before=$(visible_windows)
    start=$(date +%s)
    xdotool mousemove "$icon_x" "$icon_y"
    tip_reads_time_since "$start" || return 1
    sleep 2
    tip_reads_time_since $(($(date +%s) - 1)) || { echo "(the tip, read again)" >&2; return 1; }
}
# Reading text off the screen may misread a character now and then: three tries.
wait_for 3 tip_shows_now || fail "the tip does not show the current date and time while it is read"
echo "the tray icon shows the current time, its tip the date and time, second by second"
