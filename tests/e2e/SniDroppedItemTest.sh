#!/usr/bin/env bash
# A StatusNotifierItem panel that drops the item while the program still runs, as GNOME's
# AppIndicator extension does when its setup of an item fails now and then: the item registers
# again, and the panel that drops it every time does not get it without end.
source "$(dirname "$0")/fixture.sh"
source "$(dirname "$0")/panels.sh"
start_display
export SNI_HOST_DROPS=10
start_sni_host
start_program

registrations() {
    local log
    log=$(<"$work/sni.log")
    grep -c '^registered ' <<<"$log" || true
}
registered_again() { [ "$(registrations)" -ge 2 ]; }
# Start-up is not what is checked: the first registration may take its time, the next is bounded
# from the first drop.
first_dropped() { grep -q '^dropped ' "$work/sni.log"; }
wait_for "$start_tenths" first_dropped || fail "the item never registered with the panel"
wait_for 30 registered_again || fail "the dropped item did not register again within three seconds"
# A panel that keeps dropping it: a few more tries, then the item waits for a new panel.
sleep 8
count=$(registrations)
((count == 4)) || fail "the item registered $count times with a panel that drops it each time, not 4"
kill -0 "$program_pid" || fail "the program ended"
echo "the dropped item registered again, three times at most"
