#!/usr/bin/env bash
# Between the ticks that may have work to do, the program's main thread sleeps: for seconds on
# end it is not woken once, and the tray icon still shows each second as it comes.
source "$(dirname "$0")/fixture.sh"
start_display
start_tray
start_program
wait_for 20 icon_geometry || fail "no icon in the tray"

# How many times the main thread has been run since it started.
main_thread_runs() {
    local stat
    stat=$(<"/proc/$program_pid/task/$program_pid/schedstat")
    echo "${stat##* }"
}

# Seconds that each show the icon at its time; a stretch may take in one minute's end, whose
# tick wakes the thread once or twice.
quiet_stretch() {
    local before after t
    before=$(main_thread_runs)
    for ((i = 0; i < 6; i++)); do
        t=$(date +%s)
        import -window "$icon" "$work/icon.png" || return 1
        shows_time "$work/icon.png" $(times_around "$t" "$(date +%s)") || return 1
        sleep 1
    done
    after=$(main_thread_runs)
    ((after - before <= 3)) || {
        echo "the main thread ran $((after - before)) times in six seconds" >&2
        return 1
    }
}
sleep 2
# Something of the desktop's may wake it now and then: three tries.
wait_for 3 quiet_stretch || fail "the icon's seconds did not pass with the main thread asleep"

echo "the icon's seconds pass as they come, with the program's main thread asleep"
