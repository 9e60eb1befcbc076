#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: the program with its application entry, icons at each
# size, metainfo and manual page, all valid and all showing the project's version; the installed
# program's command line, autostart entry and one-program-per-settings-file rule.
# Usage: InstallTest.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill -9 "$pid" 2>/dev/null || true
        { wait "$pid"; } 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
expect_file() {
    [ -f "$work/prefix/$1" ] || fail "$1 not installed"
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
program=$work/prefix/bin/Dorrik
[ -x "$program" ] || fail "bin/Dorrik not installed"

entry=share/applications/org.example.Dorrik.desktop
expect_file "$entry"
desktop-file-validate "$work/prefix/$entry" || fail "the application entry is not valid"

metainfo=share/metainfo/org.example.Dorrik.metainfo.xml
expect_file "$metainfo"
appstreamcli validate --no-net "$work/prefix/$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "the metainfo is not valid: $(cat "$work/appstream.log")"
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$work/prefix/$metainfo")
[ "$release" = "$version" ] || fail "metainfo release '$release', project $version"

for size in 16 22 24 32 48 64 128 256; do
    icon=share/icons/hicolor/${size}x$size/apps/org.example.Dorrik.png
    expect_file "$icon"
    described=$(file -b "$work/prefix/$icon")
    [[ $described == "PNG image data, $size x $size,"* ]] || fail "$icon is: $described"
done

expect_file share/man/man1/Dorrik.1.gz
page=$(gzip -dc "$work/prefix/share/man/man1/Dorrik.1.gz")
[[ $page == *'.TH DORRIK 1 '*"\"Dorrik $version\""* ]] || fail "the manual page's heading"
[[ $page != *@* ]] || fail "the manual page has an unreplaced variable"
expect_file share/doc/dorrik/copyright
expect_file share/doc/dorrik/changelog.gz

# The command line: no desktop is needed to print or to be refused.
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$work/runtime"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version) || fail "--version failed"
[ "$out" = "Dorrik $version" ] || fail "--version printed '$out'"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help) || fail "--help failed"
[[ $out == *--autostart* && $out == *--version* ]] || fail "--help printed '$out'"
export QT_QPA_PLATFORM=offscreen
status=0
err=$("$program" --no-such-option 2>&1 >/dev/null) || status=$?
[ "$status" = 2 ] || fail "an unknown option ended with $status"
[ "$err" = "Dorrik: Unknown option 'no-such-option'.
Try 'Dorrik --help' for more information." ] || fail "an unknown option printed '$err'"
status=0
"$program" -platform offscreen --version >/dev/null || status=$?
[ "$status" = 0 ] || fail "Qt's -platform option before --version ended with $status"

# Autostart: written for the installed program, valid, then removed.
autostart=$XDG_CONFIG_HOME/autostart/org.example.Dorrik.desktop
out=$("$program" --autostart on) || fail "--autostart on failed"
[[ $out == *"$autostart"* ]] || fail "--autostart on said '$out'"
desktop-file-validate "$autostart" || fail "the autostart entry is not valid"
exec_line=$(grep '^Exec=' "$autostart")
[ "$exec_line" = "Exec=\"$program\"" ] || fail "autostart runs $exec_line"
out=$("$program" --autostart off) || fail "--autostart off failed"
[[ $out == Removed*"$autostart"* && ! -e $autostart ]] || fail "--autostart off said '$out'"
out=$("$program" --autostart off) || fail "--autostart off with no entry failed"
[[ $out == No*"$autostart"* ]] || fail "--autostart off again said '$out'"
status=0
"$program" --autostart maybe 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "--autostart maybe ended with $status"
status=0
err=$(XDG_CONFIG_HOME=/dev/null/config "$program" --autostart on 2>&1) || status=$?
[[ $status == 1 && $err == *"/dev/null/config/autostart"* ]] ||
    fail "an entry that cannot be written: status $status, '$err'"
# A copy whose folder holds the characters an Exec line must quote or escape.
portable="$work/port able \$x%"
mkdir "$portable"
cp "$program" "$portable/Dorrik"
"$portable/Dorrik" --autostart on >/dev/null || fail "--autostart on for the copy failed"
desktop-file-validate "$autostart" || fail "the copy's autostart entry is not valid"
exec_line=$(grep '^Exec=' "$autostart")
[ "$exec_line" = "Exec=\"$work/port able \\\\\$x%%/Dorrik\"" ] || fail "the copy's entry: $exec_line"
"$portable/Dorrik" --autostart off >/dev/null || fail "--autostart off for the copy failed"

# One program per settings file.
alive() { kill -0 "$1" 2>/dev/null; }
start() {
    "$1" 2>/dev/null &
    pids+=($!)
}
# A program that stays up for two seconds has started for good; a second start ends far sooner.
settled() {
    for _ in $(seq 20); do
        alive "$1" || return 1
        sleep 0.1
    done
}
start "$program"
first=${pids[-1]}
settled "$first" || fail "the first start did not keep running"
# Qt's own options are taken as usual, not refused as unknown.
status=0
env -u QT_QPA_PLATFORM timeout 20 "$program" -platform offscreen -reverse || status=$?
[ "$status" = 0 ] || fail "a second start on the same settings ended with $status"
alive "$first" || fail "the second start ended the first"

start "$portable/Dorrik"
settled "${pids[-1]}" || fail "a copy in another folder did not run beside the first"

kill -9 "$first"
{ wait "$first"; } 2>/dev/null || true
start "$program"
settled "${pids[-1]}" || fail "a start after a killed program did not keep running"
echo "install layout, command line, autostart and single program: ok"
