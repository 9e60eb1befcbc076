#!/usr/bin/env bash
# The notification icon on a real X desktop: starts Xvfb, the trayer tray host and the demo
# program, finds the icon embedded in the tray, right-clicks it and expects the popup menu to
# open with its corner at the mouse position.
set -euo pipefail
demo=$1
source "$(dirname "$0")/../support/desktop_test.sh"

start_xvfb 800x600x24
start_tray
QT_QPA_PLATFORM=xcb "$demo" >"$work/demo.log" 2>&1 &
pids+=($!)

wait_for 100 tray_icon_geometry tray_demo || fail "no icon embedded in the tray at a usable size"
xdotool mousemove "$icon_x" "$icon_y" click 3

# The menu: a visible window of the program, other than the icon, with its corner at the mouse.
menu_at_mouse() {
    local windows window geometry
    windows=$(xdotool search --onlyvisible --class tray_demo 2>/dev/null) || return 1
    for window in $windows; do
        geometry=$(xwininfo -id "$window" 2>/dev/null) || continue
        awk -v x="$icon_x" -v y="$icon_y" '
            /Absolute upper-left X/ { left = $NF }
            /Absolute upper-left Y/ { top = $NF }
            /Width:/ { width = $NF }
            END { exit !(left == x && top == y && width > 1) }' <<<"$geometry" && return 0
    done
    return 1
}
wait_for 100 menu_at_mouse || fail "no menu opened at $icon_x,$icon_y"
echo "menu opened at $icon_x,$icon_y"
