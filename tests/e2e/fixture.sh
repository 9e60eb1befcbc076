# Shared by every end-to-end scenario: a temporary folder with a copy of the program, a private
# X display and session bus, (optionally) the trayer tray host and a sound server, and bounded
# waits. Every process started here is remembered by its id and ended on exit; on failure the
# folder is kept for its screenshots.
set -euo pipefail
program=$1
face=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/dorrik-e2e.XXXXXX")
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/desktop.sh"
failed=0
cleanup() {
    stop_started
    if [ "$failed" = 1 ]; then
        echo "screenshots and logs kept in $work" >&2
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    failed=1
    echo "FAIL: $*" >&2
    import -window root "$work/failure.png" 2>/dev/null || true
    exit 1
}

needs xdotool xwininfo xprop import convert compare
# Under the command's name, as installed.
cp "$program" "$work/dorrik"
# The program reaches no desktop session of the machine it runs on.
unset DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP DESKTOP_SESSION PULSE_SERVER WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
# Texts the program takes from the locale (day names, time format) are the C locale's.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# The scenario's own display and session bus.
start_display() {
    start_xvfb
    start_bus
}

# Starts the copied program from its folder, with the environment settings given (NAME=value).
start_program() {
    (cd "$work" && exec env "$@" ./dorrik) >"$work/dorrik.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
}

# The program's clock, which the scenario sets while the program runs: libfaketime reads its offset
# from the real clock out of this file at every reading of the time, so a clock is put near an
# event only once the program runs, however long its start took. The offset is a whole number of
# seconds, so the program's ticks stay just after the real seconds; the steady clock is left
# alone, as a clock set by its user leaves it.
clock_file=$work/clock

# Sets the program's clock to the given time of day (HH:MM:SS) today. "clock_set_ms" is the real
# time, in ms since the epoch, at which the program's clock reads that time.
set_clock() {
    local now=${EPOCHREALTIME%.*} target
    target=$(date -d "today $1" +%s) || fail "no time of day: $1"
    printf "%+d\n" $((target - now)) >"$clock_file.new" && mv "$clock_file.new" "$clock_file"
    clock_set_ms=$((now * 1000))
}

# Milliseconds since the program's clock read the time last set.
since_clock_set_ms() { echo $((${EPOCHREALTIME/./} / 1000 - clock_set_ms)); }

# Whether the command stays false until the given milliseconds after the clock was set.
false_until_ms() {
    local ms=$1
    shift
    while [ "$(since_clock_set_ms)" -lt "$ms" ]; do
        "$@" && return 1
        sleep 0.1
    done
    return 0
}

# Starts the program with its clock set to the given time of day (HH:MM:SS) today and running on
# from there. libfaketime is preloaded directly: the faketime command would run the program as
# a child that outlives the command's own end.
start_program_at() {
    local found library
    found=$(compgen -G "/usr/lib/*/faketime/libfaketimeMT.so.1") || fail "libfaketime is not installed"
    library=${found%%$'\n'*}
    set_clock "$1"
    start_program LD_PRELOAD="$library" FAKETIME_TIMESTAMP_FILE="$clock_file" FAKETIME_NO_CACHE=1 \
        FAKETIME_DONT_FAKE_MONOTONIC=1
}

# How long, in tenths of a second, a scenario waits for the program to start: a busy machine
# may take its time, and start-up is not what the scenarios measure.
start_tenths=600

# Captures the tray icon into a picture. Its window is looked up every time: it may be made anew
# as a tray settles.
icon_picture() { icon_geometry && timeout 10 import -window "$icon" "$1" 2>/dev/null; }

# Whether the tray icon shows another picture than the one given.
icon_differs_from() {
    icon_picture "$work/icon-now.png" &&
        [ "$(compare -metric AE "$1" "$work/icon-now.png" null: 2>&1)" != 0 ]
}

# Waits up to the given tenths of a second for the tray icon to change: the clock goes. Fails
# with the message given otherwise.
wait_icon_changes() {
    wait_for 100 icon_picture "$work/icon-before.png" || fail "no icon to capture"
    wait_for "$1" icon_differs_from "$work/icon-before.png" || fail "$2"
}

# Waits until the program runs and its clock goes: its icon in the tray, drawn anew.
wait_ticking() {
    wait_for "$start_tenths" icon_geometry || fail "no icon in the tray"
    wait_icon_changes 300 "the icon in the tray does not change"
}

# The ids of the program's visible windows, in decimal, one per line.
visible_windows() {
    local ids
    ids=$(xdotool search --onlyvisible --class Dorrik 2>/dev/null) || true
    sort <<<"$ids"
}

# The first of the program's visible windows that is not in the given list.
new_window_since() {
    local new
    new=$(comm -13 <(echo "$1") <(visible_windows))
    echo "${new%%$'\n'*}"
}

# Right-clicks the middle of the tray icon and waits for the menu: "menu" holds the window that
# the click brought up.
open_menu() {
    local before
    wait_for "$start_tenths" icon_geometry || fail "no icon in the tray"
    before=$(visible_windows)
    xdotool mousemove "$icon_x" "$icon_y" click 3
    menu_shown() { menu=$(new_window_since "$before") && [ -n "$menu" ]; }
    wait_for 100 menu_shown || fail "no menu opened on a right click"
}

# Chooses "終了(&X)" from the tray menu and waits for the program to end with status 0. The window
# taken for the menu may be another one that came up meanwhile (an icon window made anew as a tray
# settles), which the key never reaches: the menu is then closed and opened again.
exit_by_menu() {
    ended() { ! kill -0 "$program_pid" 2>/dev/null; }
    for _ in 1 2 3; do
        open_menu
        xdotool key x
        wait_for 100 ended && break
        xdotool key Escape
    done
    ended || fail "the program still runs ten seconds after the exit command"
    wait "$program_pid" || fail "the program ended with status $?"
}

# The id of a visible window of the program with exactly the given title, other than the icon.
window_titled() {
    local id
    for id in $(visible_windows); do
        [ "$id" != "$((icon))" ] && [ "$(xdotool getwindowname "$id")" = "$1" ] && echo "$id" && return 0
    done
    return 1
}

# The program's icon in trayer's panel: sets "icon", "icon_x" and "icon_y".
icon_geometry() { tray_icon_geometry Dorrik; }

# "red_angle white_angle" of a picture: the directions, in degrees clockwise from 12 o'clock, of
# the red second hand's and the white hands' pixels seen from the picture's centre.
hand_angles() {
    convert "$1" txt:- | awk -F'[ ,:()]+' '
        NR == 1 { split($0, head, "[ ,:]+"); w = head[5]; h = head[6]; next }
        {
            x = $1; y = $2; r = $3; g = $4; b = $5
            if (r > 200 && g < 120 && b < 120) { rx += x; ry += y; rn++ }
            else if (r > 235 && g > 235 && b > 235) { wx += x; wy += y; wn++ }
        }
        function angle(sx, sy, n,   dx, dy, a) {
            if (n == 0) return "none"
            dx = sx / n - (w - 1) / 2; dy = (h - 1) / 2 - sy / n
            a = atan2(dx, dy) * 180 / 3.14159265
            return int(a < 0 ? a + 360 : a)
        }
        END { print angle(rx, ry, rn), angle(wx, wy, wn) }'
}

# Whether two angles in degrees differ by at most the given tolerance, across 0/360.
angles_close() {
    [ "$1" != none ] && [ "$2" != none ] || return 1
    local d=$((($1 - $2 + 360) % 360))
    [ "$d" -le "$3" ] || [ $((360 - d)) -le "$3" ]
}

# The program's face at a time of day, as the face renderer draws it with the program's colours.
render_face() {
    QT_QPA_PLATFORM=offscreen "$face" --size 32x32 --margin 0 --no-numbers --color '#C0C0C0' --dot-color '#C0C0C0' \
        --arm-color '#FFFFFF' --time "$1" -o "$2" 2>/dev/null
}

# Whether the picture shows the second hand of one of the times of day (H:M:S) given, with the
# white hands present.
shows_time() {
    local picture=$1 seen expected
    shift
    read -r seen_red seen_white < <(hand_angles "$picture")
    for time in "$@"; do
        render_face "$time" "$work/expected.png"
        read -r red white < <(hand_angles "$work/expected.png")
        # The 32-pixel hands are coarse: a second is 6 degrees, and scaling moves a centroid a few.
        angles_close "$seen_red" "$red" 8 && [ "$seen_white" != none ] && return 0
    done
    echo "hands at $seen_red/$seen_white degrees match none of $* ($red/$white for the last)" >&2
    return 1
}

# The times of day (H:M:S) from a second before the first epoch second to a second after the last.
times_around() {
    local t
    for ((t = $1 - 1; t <= $2 + 1; t++)); do date -d "@$t" +%H:%M:%S; done
}

# The ways a tip's small text is enlarged for reading, tried in turn until one reads the time:
# each misreads some character at times (the pixels repeated four times read "Fri" as "Fni";
# repeated three times, "04:01:58" as "0 01:58").
tip_enlargements=("-scale 300%" "-resize 400%" "-scale 400%" "-resize 300%" "-scale 250%" "-resize 500%")

# Whether TEXT reads the date and time of a second from BEGAN less one (the second a tick may
# take) to ENDED, both in seconds since the epoch, as "yyyy/mm/dd(aaa) hh:nn:ss" with the C
# locale's day name. Usage: reads_time_within TEXT BEGAN ENDED
reads_time_within() {
    local t
    for ((t = $2 - 1; t <= $3; t++)); do
        [ "$1" = "$(LC_ALL=C date -d "@$t" '+%Y/%m/%d(%a) %H:%M:%S')" ] && return 0
    done
    return 1
}

# The first picture of a window's _NET_WM_ICON as a PPM file, transparent pixels grey.
window_icon() {
    xprop -id "$1" -notype 32c _NET_WM_ICON | tr -d ',' | awk '
        { for (i = 3; i <= NF; i++) v[n++] = $i }
        END {
            if (n < 3) exit 1
            w = v[0]; h = v[1]
            if (n < 2 + w * h) exit 1
            print "P3", w, h, 255
            for (i = 0; i < w * h; i++) {
                p = v[2 + i]; a = int(p / 16777216) % 256
                r = int(p / 65536) % 256; g = int(p / 256) % 256; b = p % 256
                if (a < 128) { r = 192; g = 192; b = 192 }
                print r, g, b
            }
        }' >"$2"
}

# Writes the settings file beside the program copy; each argument is one line, "\xA2" and "\xA3"
# (the fences around strings) written as escapes.
write_settings() {
    printf '%b\n' "$@" >"$work/Dorrik.ini"
}

# A private PulseAudio server with one null sink, reached through its own socket; the program
# started afterwards plays into it.
start_sound() {
    needs pulseaudio pactl sox
    HOME=$work pulseaudio --daemonize=no -n --exit-idle-time=-1 --disallow-exit --disable-shm=yes \
        --load="module-null-sink sink_name=e2e" \
        --load="module-native-protocol-unix socket=$work/pulse.sock auth-anonymous=1" \
        >"$work/pulse.log" 2>&1 &
    pids+=($!)
    export PULSE_SERVER=unix:$work/pulse.sock
    wait_for 100 pactl info >/dev/null 2>&1 || fail "PulseAudio did not start"
}

# A wave file of a few seconds' tone in 16-bit PCM, as the desktop's sound files are, or in the
# sample format that sox options after the file name give ("-b 24", "-e floating-point -b 32").
make_wave() {
    sox -n -r 44100 -c 2 -b 16 "${@:2}" "$1" synth 4 sine 660 || fail "sox could not make $1"
}

# Whether a stream plays into the null sink now; with a file name, a stream of that file.
sound_playing() {
    if [ $# = 0 ]; then
        [ -n "$(pactl list short sink-inputs 2>/dev/null)" ]
    else
        local inputs
        inputs=$(pactl list sink-inputs 2>/dev/null) && [[ $inputs == *"media.filename = \"$1\""* ]]
    fi
}

# Waits for the box "時刻です" titled "Dorrik": "box" holds its window. Its message is copied with
# Ctrl+C, as users copy it, and compared in full.
expect_time_box() {
    local expected
    needs xclip
    box_shown() { box=$(window_titled Dorrik); }
    wait_for 100 box_shown || fail "no box titled Dorrik within ten seconds"
    xdotool windowfocus --sync "$box" key ctrl+c
    expected=$(printf '%s\n' --------------------------- Dorrik --------------------------- 時刻です \
        --------------------------- OK ---------------------------)
    copied() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$expected" ]; }
    wait_for 100 copied ||
        fail "the box says '$(xclip -o -selection clipboard 2>&1)', expected '$expected'"
}

# Closes the box with Return and checks that the program runs on with its clock going.
close_time_box() {
    xdotool windowfocus --sync "$box" key Return
    box_closed() { [ -z "$(window_titled Dorrik)" ]; }
    wait_for 100 box_closed || fail "the box stayed open after Return"
    wait_icon_changes 300 "the tray icon stopped changing after the box closed"
    kill -0 "$program_pid" 2>/dev/null || fail "the program ended when the box closed"
}
