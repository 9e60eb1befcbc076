#!/usr/bin/env bash
# The launch program starts at start-up and again when the hour turns to 0, each time with the
# option text "-OnlyDraw" and its own folder as working folder.
source "$(dirname "$0")/fixture.sh"
mkdir "$work/tool"
cat >"$work/tool/record.sh" <<'SCRIPT'
#!/bin/sh
echo "$* in $(pwd)" >>"$(dirname "$0")/runs"
SCRIPT
chmod +x "$work/tool/record.sh"
write_settings '[System]' "Execute=\xA2$work/tool/record.sh\xA3"
start_display
start_tray
start_program_at 23:40:00

expected="-OnlyDraw in $work/tool"
runs() { [ "$({ wc -l <"$work/tool/runs"; } 2>/dev/null || echo 0)" -ge "$1" ]; }
wait_for "$start_tenths" runs 1 || fail "the launch program did not start at start-up"
[ "$(head -n1 "$work/tool/runs")" = "$expected" ] ||
    fail "start-up launch recorded '$(head -n1 "$work/tool/runs")', expected '$expected'"

# Once the program ticks, three seconds before midnight.
wait_ticking
set_clock 23:59:57
false_until_ms 2000 runs 2 || fail "the launch program started again before the hour turned to 0"
wait_for 300 runs 2 || fail "the launch program did not start again when the hour turned to 0"
[ "$(sed -n 2p "$work/tool/runs")" = "$expected" ] ||
    fail "hour-0 launch recorded '$(sed -n 2p "$work/tool/runs")', expected '$expected'"
sleep 1.5
runs 3 && fail "the launch program started more than twice: $(cat "$work/tool/runs")"
echo "launched at start-up and at hour 0 with '$expected'"
