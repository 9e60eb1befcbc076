#!/usr/bin/env bash
# The notification icon on a real X desktop: starts Xvfb, the trayer tray host and the demo
# program, finds the icon embedded in the tray, right-clicks it and expects the popup menu to
# open with its corner at the mouse position.
set -euo pipefail
demo=$1
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits up to ten seconds for the command to succeed.
wait_for() {
    for _ in $(seq 100); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")

trayer --edge top --align left --widthtype request --height 32 --SetDockType true \
    >"$work/trayer.log" 2>&1 &
pids+=($!)
tray_ready() { xwininfo -root -tree | grep -q '"panel": ("panel" "trayer")'; }
wait_for tray_ready || fail "trayer did not start"
QT_QPA_PLATFORM=xcb "$demo" >"$work/demo.log" 2>&1 &
pids+=($!)

# The icon: a window of the demo program inside trayer's panel, once the panel has given it its
# width (it starts one pixel wide).
icon_geometry() {
    xwininfo -root -tree | awk '
        /"panel": \("panel" "trayer"\)/ { inside = 1; next }
        inside && /^     0x/ { exit }
        inside && /"tray_demo"/ {
            split($(NF-1), size, "[x+]")
            if (size[1] > 1) { print size[1], size[2], $NF; found = 1 }
            exit
        }
        END { exit !found }' >"$work/icon"
}
wait_for icon_geometry || fail "no icon embedded in the tray at a usable size"
read -r width height origin <"$work/icon"
IFS=+ read -r _ left top <<<"$origin"
x=$((left + width / 2))
y=$((top + height / 2))

xdotool mousemove "$x" "$y" click 3

# The menu: a visible window of the program, other than the icon, with its corner at the mouse.
menu_at_mouse() {
    for window in $(xdotool search --onlyvisible --class tray_demo); do
        xwininfo -id "$window" | awk -v x="$x" -v y="$y" '
            /Absolute upper-left X/ { left = $NF }
            /Absolute upper-left Y/ { top = $NF }
            /Width:/ { width = $NF }
            END { exit !(left == x && top == y && width > 1) }' && return 0
    done
    return 1
}
wait_for menu_at_mouse || fail "no menu opened at $x,$y"
echo "menu opened at $x,$y"
