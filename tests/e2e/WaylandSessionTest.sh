#!/usr/bin/env bash
# The program in a Wayland session (a headless weston with XWayland), as a new user starts it:
#   xwayland   no platform chosen: the program runs on XWayland; with a StatusNotifierItem panel
#              the item registers and updates, the exported menu opens the settings window and
#              ends the program
#   native     the user's choice of native Wayland wins, and the same commands work there
#   no-panel   no panel: the window stands open, titled with the time, where weston does not
#              minimize it
# In each the stored position, which Wayland does not tell the program, survives a start and
# an exit unchanged while the rest of the settings are written.
source "$(dirname "$0")/fixture.sh"
source "$(dirname "$0")/panels.sh"
source "$(dirname "$0")/wayland.sh"
mode=$3
icon=0 # no tray icon window here: window_titled leaves none out
start_weston
start_bus
write_settings '[Config]' 'Left=100' 'Top=120'

ended() { ! kill -0 "$program_pid" 2>/dev/null; }
settings_saved() {
    position_stored 100 120 || fail "the stored position was not kept"
    [[ $(<"$work/Dorrik.ini") == *$'\n'"Timer=0"$'\n'* ]] || fail "the settings were not written at exit"
}

case $mode in
xwayland | native)
    if [ "$mode" = native ]; then
        # The protocol's log shows the windows the program makes on Wayland.
        export QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client
    else
        unset QT_QPA_PLATFORM
    fi
    start_sni_host
    start_program
    registered() { sni_registered_since 1; }
    wait_for 100 registered || fail "no item registered with the panel"
    updates() {
        local since=$1 count
        count=$(awk -v from="$since" '$1 == "signal" && $3 == "NewIcon" && $2 >= from { n++ }
            END { print n + 0 }' "$work/sni.log")
        [ "$count" -ge 2 ]
    }
    wait_for 50 updates "$(date +%s.%N)" || fail "the item's icon did not change every second"

    click_exported '設定画面(_F)'
    if [ "$mode" = xwayland ]; then
        settings_shown() { window_titled 'Dorrik [設定]' >/dev/null; }
        wait_for 50 settings_shown || fail "no settings window on XWayland after 設定画面"
    else
        settings_shown() { [[ $(<"$work/dorrik.log") == *'set_title("Dorrik [設定]")'* ]]; }
        wait_for 50 settings_shown || fail "no Wayland window titled Dorrik [設定] after 設定画面"
        [ -z "$(visible_windows)" ] || fail "the program opened windows on XWayland, not on Wayland"
    fi
    click_exported '終了(_X)'
    ;;
no-panel)
    unset QT_QPA_PLATFORM
    start_program
    # Weston minimizes no window: the open one stands for the program, its title the time.
    wait_for 100 standing_window || fail "no open window titled with the time of day"
    kill -TERM "$program_pid"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
wait_for 50 ended || fail "the program still runs five seconds after the exit"
wait "$program_pid" || fail "the program ended with status $?"
settings_saved
echo "in a Wayland session ($mode) the commands work and the stored position stays"
