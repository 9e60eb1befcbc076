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

# The tip's window, once it has come, taken as NAME.png, with when the capture began and ended
# in NAME.time. "before" holds the windows there were before the tip came.
capture_tip() {
    local began # "tip": the window shown, kept for the next try
    tip_shown() { tip=$(new_window_since "$before") && [ -n "$tip" ]; }
    wait_seconds 15 tip_shown || { echo "no tip appeared" >&2; return 1; }
    began=$(date +%s)
    import -window "$tip" "$work/$1.png" || return 1
    echo "$began $(date +%s)" >"$work/$1.time"
}

# Whether the captured tip NAME reads "yyyy/mm/dd(aaa) hh:nn:ss" with the C locale's day name, at
# a second from SINCE (or the capture's beginning), less the second a tick may take, to the
# capture's end.
tip_reads_time_on() {
    local began ended enlarged text
    read -r began ended <"$work/$1.time" || return 1
    began=${2:-$began}
    for enlarged in "${tip_enlargements[@]}"; do
        # shellcheck disable=SC2086 # the option and its size
        convert "$work/$1.png" $enlarged "$work/$1-large.png"
        text=$(tesseract "$work/$1-large.png" - -l eng --psm 7 2>/dev/null) || return 1
        text=${text%%$'\n'*}
        # OCR now and then reads a space before the day's name.
        text=${text/ (/(}
        reads_time_within "$text" "$began" "$ended" && return 0
    done
    echo "the tip $1 reads '$text', expected the form '$(LC_ALL=C date -d "@$ended" '+%Y/%m/%d(%a) %H:%M:%S')'" >&2
    return 1
}

# The tip, read off the screen at a second between the mouse's arrival and the capture; then,
# the mouse still on the icon, read again two seconds later: a tip being read keeps up with the
# clock. The tip is taken twice each time and read afterwards: on a busy machine reading takes
# longer than the tip stays, and one reading may be a misreading.
tip_shows_now() {
    local start
    xdotool mousemove 400 400
    # The tip of a try before goes first: Qt shows the next in the same window.
    tip_gone() { [ -z "${tip:-}" ] || [[ $'\n'$(visible_windows)$'\n' != *$'\n'$tip$'\n'* ]]; }
    wait_seconds 15 tip_gone || { echo "the tip stayed with the mouse away" >&2; return 1; }
    sleep 0.3
    before=$(visible_windows)
    start=$(date +%s)
    xdotool mousemove "$icon_x" "$icon_y"
    capture_tip tip-1 && sleep 0.5 && capture_tip tip-2 || return 1
    sleep 2
    capture_tip tip-3 && sleep 0.5 && capture_tip tip-4 || return 1
    tip_reads_time_on tip-1 "$start" || tip_reads_time_on tip-2 "$start" || return 1
    tip_reads_time_on tip-3 || tip_reads_time_on tip-4 || { echo "(the tip, read again)" >&2; return 1; }
}
# Reading text off the screen may misread a character now and then: three tries.
wait_for 3 tip_shows_now || fail "the tip does not show the current date and time while it is read"
echo "the tray icon shows the current time, its tip the date and time, second by second"
