#!/usr/bin/env bash
# The face in the tray is drawn at the size of the icon's window, not scaled: its hands match,
# pixel for pixel, the face renderer's at that size and that second. Run for two panel heights.
source "$(dirname "$0")/fixture.sh"
source "$(dirname "$0")/panels.sh"
height=$3
start_display
start_tray_host "$height"
start_program

wait_for 30 icon_geometry || fail "no icon in the tray"

# The tray sizes the icon's window after taking it in: window and size are looked up each time.
face_matches() {
    local before after time info
    icon_geometry || return 1
    info=$(xwininfo -id "$icon" 2>/dev/null) || return 1
    size=$(awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }' <<<"$info")
    before=$(date +%s)
    timeout 10 import -window "$icon" "$work/icon.png" 2>/dev/null || return 1
    after=$(date +%s)
    hand_pixels "$work/icon.png" >"$work/icon.hands"
    [ -s "$work/icon.hands" ] || return 1
    for time in $(times_around "$before" "$after"); do
        render_face_at "$size" "$time" "$work/face.png"
        hand_pixels "$work/face.png" >"$work/face.hands"
        cmp -s "$work/icon.hands" "$work/face.hands" && return 0
    done
    echo "the icon's hands at $size match no face of $(times_around "$before" "$after" | tr '\n' ' ')" >&2
    return 1
}
wait_for 40 face_matches || fail "the face in the $size icon window is not drawn at that size"
exit_by_menu
echo "the face stands unscaled in the $size icon window of a $height-pixel panel"
