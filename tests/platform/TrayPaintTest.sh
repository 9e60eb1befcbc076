#!/usr/bin/env bash
# The tray icon's painter on a real X desktop: a private Xvfb and trayer, started with the given
# trayer options, and the painter's tests of platform_tests run there.
# Usage: TrayPaintTest.sh PLATFORM_TESTS [trayer options...]
set -euo pipefail
tests=$1
shift
work=$(mktemp -d)
source "$(dirname "$0")/../../scripts/desktop.sh"
cleanup() {
    stop_started
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
fail() {
    echo "FAIL: $*" >&2
    cat "$work/trayer.log" >&2 2>/dev/null || true
    exit 1
}

start_xvfb 800x600x24
start_tray 32 "$@"
DORRIK_TRAY_DESKTOP=1 QT_QPA_PLATFORM=xcb "$tests" --gtest_filter='EmbeddedIconPainterOnATray.*'
