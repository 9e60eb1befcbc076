#!/usr/bin/env bash
# A tray host that restarts while the program runs: the icon comes back in the new tray, its face
# still going, no window of the program shown beside it, and the menu still opens from it.
source "$(dirname "$0")/fixture.sh"
source "$(dirname "$0")/panels.sh"
start_display
start_tray_host
start_program

wait_for 30 icon_geometry || fail "no icon in the tray"
stop_tray_host
start_tray_host
wait_for 20 icon_geometry || fail "the restarted tray got no icon within two seconds"
# The icon's window may be made anew as it settles in the new tray: it is looked up every time.
icon_picture() { icon_geometry && timeout 10 import -window "$icon" "$1" 2>/dev/null; }
wait_for 30 icon_picture "$work/before.png" || fail "no icon to capture in the restarted tray"
face_moved() {
    icon_picture "$work/after.png" &&
        [ "$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1)" != 0 ]
}
wait_for 30 face_moved || fail "the icon in the restarted tray does not change"
no_standing_window || fail "windows shown beside the icon in the restarted tray: $(shown_titles)"
exit_by_menu
echo "the icon came back in the restarted tray and its menu still works"
