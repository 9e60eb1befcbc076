#!/usr/bin/env bash
# A fresh folder: the clock face stands in the tray within two seconds and its hands show the
# current time, as the face renderer draws it.
source "$(dirname "$0")/fixture.sh"
start_display
start_tray
start_program
wait_for 20 icon_geometry || fail "no icon in the tray within two seconds"
read -r icon _ <"$work/icon"

# The first tick replaces the program's own icon with the face; a capture may straddle a tick.
icon_shows_now() {
    local before after
    before=$(date +%s)
    import -window "$icon" "$work/icon.png" || return 1
    after=$(date +%s)
    shows_time "$work/icon.png" $(times_around "$before" "$after")
}
wait_for 30 icon_shows_now || fail "the tray icon does not show the current time"
echo "the tray icon shows the current time"
