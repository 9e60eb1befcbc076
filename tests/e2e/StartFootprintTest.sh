#!/usr/bin/env bash
# What the program loads to start and tick in the tray: none of what only a sound, a second start
# or a picture of another type needs. Each of these costs memory all day: the sound libraries,
# Qt's network library, the MIME database (and with it the regular expression engine), the image
# plugins.
source "$(dirname "$0")/fixture.sh"
start_display
start_tray
start_program
wait_for 20 icon_geometry || fail "no icon in the tray within two seconds"
# A few ticks in the tray.
sleep 3
kill -0 "$program_pid" 2>/dev/null || fail "the program ended: $(cat "$work/dorrik.log")"
maps=$(cat "/proc/$program_pid/maps")
for late in libpulse libsndfile libcanberra libQt6Network mime.cache /imageformats/; do
    if [[ $maps == *"$late"* ]]; then
        fail "loaded at start: $(grep -F -- "$late" <<<"$maps")"
    fi
done
echo "start-up footprint: ok"
