#!/usr/bin/env bash
# The tray icon's painter on a real X desktop: a private Xvfb and trayer, started with the given
# trayer options, and the painter's tests of platform_tests run there.
# Usage: TrayPaintTest.sh PLATFORM_TESTS [trayer options...]
set -euo pipefail
tests=$1
shift
source "$(dirname "$0")/../support/desktop_test.sh"

start_xvfb 800x600x24
start_tray 32 "$@"
DORRIK_TRAY_DESKTOP=1 QT_QPA_PLATFORM=xcb "$tests" --gtest_filter='EmbeddedIconPainterOnATray.*'
