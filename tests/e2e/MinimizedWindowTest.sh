#!/usr/bin/env bash
# No tray host: the program stands as a minimized window titled with the time of day, and its
# icon is the face of the current time, drawn anew every second.
source "$(dirname "$0")/fixture.sh"
source "$(dirname "$0")/panels.sh"
start_display
start_program

find_window() {
    local ids id name
    ids=$(xdotool search --class Dorrik 2>/dev/null) || return 1
    for id in $ids; do
        name=$(xprop -id "$id" WM_NAME 2>/dev/null) || continue
        [[ $name =~ \"[0-9]{1,2}:[0-9]{2}:[0-9]{2}\" ]] && window=$id && return 0
    done
    return 1
}
# Start-up is slow in the sanitizer build on a busy machine; how soon the window comes is not
# what this scenario checks.
wait_for 100 find_window || fail "no window titled with the time of day within ten seconds"
on_taskbar_minimized "$window" || fail "the minimized window is not one that taskbars list"
state=$(xprop -id "$window" _NET_WM_STATE)
[[ $state == *_NET_WM_STATE_HIDDEN* ]] || fail "the window is not minimized: $state"
# Its class is the application entry's StartupWMClass, whatever the command is called.
class=$(xprop -id "$window" WM_CLASS)
[ "$class" = 'WM_CLASS(STRING) = "dorrik", "Dorrik"' ] || fail "the window's class: $class"

# The title is the current time and the icon its face; a sample may straddle a tick.
title_and_icon_now() {
    local before after title times
    before=$(date +%s)
    title=$(xprop -id "$window" WM_NAME | sed -n 's/.*"\(.*\)"/\1/p')
    window_icon "$window" "$work/icon.ppm" || return 1
    after=$(date +%s)
    # The title may drop the hour's leading zero.
    times=$(times_around "$before" "$after")
    [[ $'\n'$times$'\n' == *$'\n'?(0)"$title"$'\n'* ]] || { echo "title $title is not the time" >&2; return 1; }
    shows_time "$work/icon.ppm" $times
}
wait_for 30 title_and_icon_now || fail "the title and icon do not show the current time"

# Five seconds in a row: each new title comes with the face of its own second (two neighbouring
# seconds may draw alike at 32 pixels, so the icon is compared with the title, not its forerunner).
title=
for _ in 1 2 3 4 5; do
    next_title() { [ "$(xprop -id "$window" WM_NAME)" != "$title" ]; }
    wait_for 20 next_title || fail "the title stayed $title for two seconds"
    title=$(xprop -id "$window" WM_NAME)
    sleep 0.2
    window_icon "$window" "$work/second.ppm" || fail "the window has no icon"
    shown=$(date -d "$(sed -n 's/.*"\(.*\)"/\1/p' <<<"$title")" +%s)
    shows_time "$work/second.ppm" $(times_around "$shown" "$shown") ||
        fail "the icon does not follow the title $title"
done
echo "minimized window titled with the time, its icon the face of every second"
