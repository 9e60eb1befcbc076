#!/usr/bin/env bash
# The real program on a user's settings file, ended by SIGTERM (it saves) and killed outright a
# few random milliseconds later, round after round, some rounds already during start-up: the
# file is always the user's file or the program's whole save of it, never a mix, and nothing a
# killed save left stays beside the program once it has started again.
# Usage: KilledSaveTest.sh DORRIK
set -euo pipefail
program=$1
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cp "$program" "$work/Dorrik"
export QT_QPA_PLATFORM=offscreen
# The user's own file: hand-edited layout, a colour the colour dialog never had, keys the
# program does not know.
printf '; mine\r\n[Config]\r\nArmColor = 0x000000FF\r\nHideSArmSel=1\r\n[Mine]\r\nx=1\r\n[System]\r\nOption=\xa2-x\xa3\r\n' \
    >"$work/user.ini"

start() {
    cp "$work/user.ini" "$work/Dorrik.ini"
    "$work/Dorrik" 2>/dev/null &
    pid=$!
}
# The program catches SIGTERM once its start-up is done.
ready() {
    local caught
    caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || return 1
    [ -n "$caught" ] && (((0x$caught >> 14) & 1))
}
wait_for_ready() {
    for _ in $(seq 200); do
        ready && return 0
        sleep 0.1
    done
    fail "the program did not start within 20 seconds"
}
end_cleanly() {
    kill -TERM "$pid"
    wait "$pid" || fail "the program ended with an error after SIGTERM"
    pid=
}

# The program's whole save of the user's file.
start
wait_for_ready
end_cleanly
saved=$(od -An -tx1 -v "$work/Dorrik.ini")
old=$(od -An -tx1 -v "$work/user.ini")
[ "$saved" != "$old" ] || fail "the program did not save on SIGTERM"
grep -q 'ArmColor = 0x000000FF' "$work/Dorrik.ini" || fail "the user's colour was not kept"

RANDOM=1216
for round in $(seq 30); do
    start
    sleep "0.$(printf '%03d' $((RANDOM % 400)))"
    kill -TERM "$pid" 2>/dev/null || true
    sleep "0.0$(printf '%02d' $((RANDOM % 30)))"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
    now=$(od -An -tx1 -v "$work/Dorrik.ini")
    [ "$now" = "$old" ] || [ "$now" = "$saved" ] || fail "round $round left a mixed file"
done

start
wait_for_ready
end_cleanly
[ "$(od -An -tx1 -v "$work/Dorrik.ini")" = "$saved" ] || fail "the last save differs"
left=$(ls -A "$work")
[ "$left" = "$(printf 'Dorrik\nDorrik.ini\nuser.ini')" ] || fail "left beside the program: $left"
echo "30 killed saves: every file whole, nothing left behind"
