#!/usr/bin/env bash
# The program in a Wayland session (a headless weston with XWayland), as a new user starts it:
#   session    no platform chosen: the program runs on native Wayland; with a StatusNotifierItem
#              panel the item registers and updates, the exported menu opens the settings window
#              and ends the program
#   xwayland   the user's choice of XWayland wins, and the same commands work there
#   no-panel   no panel: the window stands open, titled with the time, where weston does not
#              minimize it
# In each the stored position, which the program is not told there, survives a start and an
# exit unchanged while the rest of the settings are written. The protocol's log (WAYLAND_DEBUG)
# shows the windows the program makes on Wayland.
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

# The titles the program gave its Wayland windows, one a line.
wayland_titles() { sed -n 's/.*xdg_toplevel@[0-9]*\.set_title("\(.*\)")$/\1/p' "$work/dorrik.log"; }
# Every Wayland window of the program bears the application entry's name as its id.
same_app_ids() {
    local ids
    ids=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_app_id("\(.*\)")$/\1/p' "$work/dorrik.log" | sort -u)
    [ "$ids" = "$DORRIK_APP_ID" ] || fail "the program's Wayland windows have the ids: $ids"
}

case $mode in
session | xwayland)
    if [ "$mode" = xwayland ]; then
        export QT_QPA_PLATFORM=xcb
    else
        unset QT_QPA_PLATFORM
        export WAYLAND_DEBUG=client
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
        settings_shown() { [[ $'\n'$(wayland_titles)$'\n' == *$'\n''Dorrik [設定]'$'\n'* ]]; }
        wait_for 50 settings_shown || fail "no Wayland window titled Dorrik [設定] after 設定画面"
        [ -z "$(visible_windows)" ] || fail "the program opened windows on XWayland, not on Wayland"
        same_app_ids
    fi
    click_exported '終了(_X)'
    ;;
no-panel)
    unset QT_QPA_PLATFORM
    export WAYLAND_DEBUG=client
    start_program
    # Weston minimizes no window: the open one stands for the program, its title the time.
    titled_with_time() {
        local titles
        titles=$(wayland_titles)
        [[ ${titles##*$'\n'} =~ ^[0-9]{1,2}:[0-9]{2}:[0-9]{2}$ ]]
    }
    wait_for 100 titled_with_time || fail "the open window is not titled with the time: $(wayland_titles)"
    same_app_ids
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
