#!/usr/bin/env bash
# Fails when a clock tick costs more instructions than the bound (a generous one: timings vary
# between machines, instruction counts barely).
# Usage: tick-cost.sh TICK_COST_PROGRAM BOUND
set -euo pipefail
program=$1
bound=$2
ticks=50
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/out" \
    "$program" "$ticks" >"$work/log" 2>&1 || {
    cat "$work/log" >&2
    exit 1
}
profile=$(<"$work/out")
[[ $profile =~ (^|$'\n')totals:\ ([0-9]+) ]] || {
    echo "no instruction total in callgrind's output" >&2
    exit 1
}
per_tick=$((BASH_REMATCH[2] / ticks))
echo "instructions per tick: $per_tick (bound $bound)"
((per_tick <= bound))
