#!/usr/bin/env bash
# The XEmbed tray as it comes and goes at login and after: started after the program, it gets the
# icon within two seconds and the minimized window goes; ended, it leaves the program as the
# minimized window on the taskbar; started again, it gets the icon back.
source "$(dirname "$0")/fixture.sh"
source "$(dirname "$0")/panels.sh"
start_display
start_program

# Start-up is not what is checked here: the sanitizer build on a busy machine may take its time.
wait_for 100 standing_window || fail "without a tray no minimized window stands for the program"
on_taskbar_minimized "$window" || fail "the minimized window is not one a taskbar lists"

for round in first again; do
    start_tray_host
    wait_for 20 icon_geometry || fail "the tray started $round got no icon within two seconds"
    wait_for 20 no_standing_window ||
        fail "windows stayed shown with the tray there ($round): $(shown_titles)"
    stop_tray_host
    wait_for 20 standing_window || fail "no minimized window within two seconds of the tray's end"
    on_taskbar_minimized "$window" || fail "the window back after the tray's end is not on the taskbar"
done

start_tray_host
wait_for 20 icon_geometry || fail "the tray started a third time got no icon"
exit_by_menu
echo "the icon followed the tray as it came, went and came back; the window stood in between"
