#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: the program with its application entry, icons at each
# size, metainfo and manual page, all valid and all showing the project's version; the installed
# program's command line, autostart entry, where it keeps its settings and its
# one-program-per-settings-file rule.
# Usage: InstallTest.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$1
version=$2
app_id=$3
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
# The command in lower case, as Debian's are; the name it had leads to it.
program=$work/prefix/bin/dorrik
[ -x "$program" ] || fail "bin/dorrik not installed"
[ "$(readlink "$work/prefix/bin/Dorrik")" = dorrik ] || fail "bin/Dorrik does not lead to dorrik"

# The entry starts the command and names the class of the program's windows (its Wayland id is
# the entry's name, which the end-to-end scenarios check).
entry=share/applications/$app_id.desktop
expect_file "$entry"
desktop-file-validate "$work/prefix/$entry" || fail "the application entry is not valid"
for line in Exec=dorrik TryExec=dorrik "Icon=$app_id" StartupWMClass=Dorrik; do
    grep -qx "$line" "$work/prefix/$entry" || fail "the application entry lacks $line"
done

metainfo=share/metainfo/$app_id.metainfo.xml
expect_file "$metainfo"
appstreamcli validate --no-net "$work/prefix/$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "the metainfo is not valid: $(cat "$work/appstream.log")"
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$work/prefix/$metainfo")
[ "$release" = "$version" ] || fail "metainfo release '$release', project $version"

# The pixels met on the way from each edge's middle to the icon's centre (top, right, bottom,
# left), each way as classes with their runs merged: T transparent, D dark, L light (the
# antialiased pixels between two classes left out); then the classes of two corners.
icon_axes() {
    convert "$1" -depth 8 txt:- | awk -F'[ ,:()]+' '
        NR == 1 { next }
        {
            luma = 0.299 * $3 + 0.587 * $4 + 0.114 * $5
            class[$1, $2] = $6 < 128 ? "T" : luma < 100 ? "D" : luma > 200 ? "L" : ""
            if ($1 + 1 > n) n = $1 + 1
        }
        function way(x, y, dx, dy,    s, c, last, i) {
            for (i = 0; i < n / 2; i++) {
                c = class[x + i * dx, y + i * dy]
                if (c != "" && c != last) { s = s c; last = c }
            }
            return s
        }
        END {
            c = n / 2
            print way(c, 0, 0, 1), way(n - 1, c, -1, 0), way(c, n - 1, 0, -1), way(0, c, 1, 0),
                class[0, 0] class[n - 1, n - 1]
        }'
}
# A round clock on a transparent ground at every size: from each side the dark rim, the light
# dial, and the dark hands or their pivot, none running into another; from 32 pixels on, a margin
# and a mark at each quarter between rim and hands.
for size in 16 22 24 32 48 64 128 256; do
    icon=share/icons/hicolor/${size}x$size/apps/$app_id.png
    expect_file "$icon"
    described=$(file -b "$work/prefix/$icon")
    [[ $described == "PNG image data, $size x $size, 8-bit/color RGBA,"* ]] ||
        fail "$icon is: $described"
    way=DLD
    ((size < 32)) || way=TDLDLD
    axes=$(icon_axes "$work/prefix/$icon")
    [ "$axes" = "$way $way $way $way TT" ] || fail "$icon does not read as a clock: $axes"
done
icon=share/icons/hicolor/scalable/apps/$app_id.svg
expect_file "$icon"
described=$(file -b "$work/prefix/$icon")
[[ $described == "SVG Scalable Vector Graphics image"* ]] || fail "$icon is: $described"

expect_file share/man/man1/dorrik.1.gz
[ "$(readlink "$work/prefix/share/man/man1/Dorrik.1.gz")" = dorrik.1.gz ] ||
    fail "the manual page is not found under Dorrik"
page=$(gzip -dc "$work/prefix/share/man/man1/dorrik.1.gz")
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
# Refused before any display is needed: Qt's own options, their values and anything else.
for arguments in "--bogus" "-style" "-platform xcb stray" "-reverse -display"; do
    status=0
    # shellcheck disable=SC2086 # the arguments are words
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" $arguments 2>&1) ||
        status=$?
    [[ $status == 2 && $err == "Dorrik: "*$'\n'"Try 'Dorrik --help' for more information." ]] ||
        fail "'$arguments' without a display: status $status, '$err'"
done
status=0
"$program" -platform offscreen --version >/dev/null || status=$?
[ "$status" = 0 ] || fail "Qt's -platform option before --version ended with $status"

# Autostart: written for the installed program, valid, then removed.
autostart=$XDG_CONFIG_HOME/autostart/$app_id.desktop
out=$("$program" --autostart on) || fail "--autostart on failed"
[[ $out == *"$autostart"* ]] || fail "--autostart on said '$out'"
desktop-file-validate "$autostart" || fail "the autostart entry is not valid"
exec_line=$(grep '^Exec=' "$autostart")
[ "$exec_line" = "Exec=\"$program\"" ] || fail "autostart runs $exec_line"
# Once the program is removed, the session no longer tries to start it.
try_exec=$(grep '^TryExec=' "$autostart")
[ "$try_exec" = "TryExec=$program" ] || fail "autostart tries $try_exec"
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
try_exec=$(grep '^TryExec=' "$autostart")
[ "$try_exec" = "TryExec=$portable/Dorrik" ] || fail "the copy's entry tries $try_exec"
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
# The same with no runtime folder: the starts meet at the lock of their settings file.
status=0
env -u XDG_RUNTIME_DIR timeout 20 "$program" || status=$?
[ "$status" = 0 ] || fail "a second start without a runtime folder ended with $status"
alive "$first" || fail "the second start without a runtime folder ended the first"

start "$portable/Dorrik"
settled "${pids[-1]}" || fail "a copy in another folder did not run beside the first"

kill -9 "$first"
{ wait "$first"; } 2>/dev/null || true
start "$program"
last=${pids[-1]}
settled "$last" || fail "a start after a killed program did not keep running"

# The installed program keeps its settings in the user's configuration folder, and writes nothing
# beside itself; what it held while it ran goes with it.
kill -TERM "$last"
wait "$last" || fail "the program ended with status $? on SIGTERM"
[ -f "$XDG_CONFIG_HOME/Dorrik/Dorrik.ini" ] || fail "no settings in the configuration folder"
left=$(ls -A "$XDG_CONFIG_HOME/Dorrik")
[ "$left" = Dorrik.ini ] || fail "left in the configuration folder: $left"
left=$(ls -A "$work/prefix/bin")
[ "$left" = "$(printf 'Dorrik\ndorrik')" ] || fail "left beside the installed program: $left"
echo "install layout, command line, autostart, settings place and single program: ok"
