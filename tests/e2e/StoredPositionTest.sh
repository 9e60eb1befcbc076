#!/usr/bin/env bash
# The settings window's stored position under a window manager (openbox) with a panel along the
# top that keeps its strip (trayer): run after run the window's frame stands where the settings
# file says and the same position is written back, so it never creeps; a window stored at 0,0
# stands below the panel, where its title bar does not cover the panel's icons.
source "$(dirname "$0")/fixture.sh"
needs openbox
start_display
start_bus
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
start_tray 32 --SetPartialStrut true

# The frame's top-left corner of the shown settings window, "X Y".
frame_corner() {
    local window info extents
    window=$(xdotool search --onlyvisible --name '^Dorrik \[' 2>/dev/null) || return 1
    window=${window%%$'\n'*}
    info=$(xwininfo -id "$window") || return 1
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS) || return 1
    [[ $extents =~ =\ ([0-9]+),\ ([0-9]+),\ ([0-9]+),\ ([0-9]+) ]] || return 1
    awk -v left="${BASH_REMATCH[1]}" -v top="${BASH_REMATCH[3]}" '
        /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        END { print x - left, y - top }' <<<"$info"
}

# One run: the program started, its settings window opened by starting it a second time, the
# frame's corner read, the program ended politely. Sets "corner" and "written".
run_once() {
    start_program
    wait_ticking
    (cd "$work" && ./dorrik) >>"$work/second.log" 2>&1 || fail "the second start failed"
    wait_for 100 frame_corner >/dev/null || fail "the settings window did not open"
    sleep 0.5
    corner=$(frame_corner)
    kill -TERM "$program_pid"
    wait "$program_pid" || fail "the program ended with status $? on SIGTERM"
    written=$(awk -F= '/^Left=/ { x = $2 } /^Top=/ { y = $2 } END { print x, y }' "$work/Dorrik.ini")
}

write_settings '[Config]' 'Left=300' 'Top=300'
for run in 1 2 3; do
    run_once
    [ "$corner" = "300 300" ] || fail "run $run: the frame stands at $corner, stored 300 300"
    [ "$written" = "300 300" ] || fail "run $run: $written written back, stored 300 300"
done

write_settings '[Config]' 'Left=0' 'Top=0'
run_once
[ "$corner" = "0 32" ] || fail "stored at 0 0, the frame stands at $corner, not below the panel"
echo "the window stood where it was stored three runs in a row, and below the panel from 0 0"
