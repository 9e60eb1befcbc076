# A private desktop, shared by scripts/run, the tray desktop test and the end-to-end scenarios:
# an X display of its own, a session bus of its own and the trayer tray host. Every process
# started here is remembered in "pids" and ended by stop_started. The sourcing script defines
# fail (called with what did not start) and sets "work", the folder for the logs.
#
# Callers run under pipefail, so no pipeline here ends before its producer has written
# everything: output is captured first and matched afterwards.

pids=()

# Fails, naming them, when any of the given commands is missing: a test whose tools are not there
# fails, it is never left out.
needs() {
    local missing=() command
    for command in "$@"; do
        command -v "$command" >/dev/null || missing+=("$command")
    done
    ((${#missing[@]} == 0)) || fail "not installed: ${missing[*]} (scripts/deps installs them)"
}

# Waits up to the given number of tenths of a second for the command to succeed.
wait_for() {
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to the given seconds, from now, for a command that takes its time (a screenshot read
# by OCR): tried once at least, and again until the time has passed.
wait_seconds() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# Ends every started process, the last started first: TERM, then KILL after three seconds. An
# entry "-ID" stands for the process group of that id: a panel or compositor with helpers of its
# own, started by start_group.
stop_started() {
    local i pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill -- "${pids[i]}" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        for _ in $(seq 30); do kill -0 -- "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 -- "$pid" 2>/dev/null || true
    done
    pids=()
}

# Starts a command (with its arguments) in a process group of its own, its output going to the
# given log: the helpers it starts end with it. Sets "group" to its id; stop_started ends the group.
start_group() {
    local log=$1
    shift
    setsid "$@" >>"$log" 2>&1 &
    group=$!
    pids+=("-$group")
    # Its end is the scenario's to judge: the shell does not report a crash at teardown.
    disown "$group"
}

# Starts Xvfb on a display number of its own, away from the low numbers other X servers on this
# machine pick first, and free of any other server's traces; a number that turns out taken is
# replaced by another. Exports DISPLAY.
# Argument: the screen as WIDTHxHEIGHTxDEPTH (default 1024x800x24).
start_xvfb() {
    local screen=${1:-1024x800x24} xvfb lock number
    needs Xvfb xdpyinfo
    for _ in 1 2 3 4 5; do
        # A number whose lock or socket is still there may belong to a server that is ending:
        # on its way out it removes the socket's name, which a new server may just have taken.
        for _ in $(seq 50); do
            number=$((500 + RANDOM % 400))
            [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] || break
        done
        export DISPLAY=:$number
        # -noreset: by default the server resets when its last client leaves (here the readiness
        # check below), and drops a client that connects while it resets, such as the program.
        Xvfb "$DISPLAY" -screen 0 "$screen" -nolisten tcp -noreset >>"$work/xvfb.log" 2>&1 &
        xvfb=$!
        pids+=("$xvfb")
        lock=/tmp/.X${DISPLAY#:}-lock
        display_ours() {
            [ "$({ tr -d ' ' <"$lock"; } 2>/dev/null)" = "$xvfb" ] && xdpyinfo >/dev/null 2>&1
        }
        wait_for 50 display_ours && return 0
        kill "$xvfb" 2>/dev/null || true
    done
    fail "Xvfb did not start"
}

# A session bus of its own (or, given "system", a system bus of its own). It activates no
# services, so it starts no process that would outlive its starter. Exports
# DBUS_SESSION_BUS_ADDRESS (DBUS_SYSTEM_BUS_ADDRESS).
start_bus() {
    local type=${1:-session} name=bus
    [ "$type" = session ] || name=$type-bus
    needs dbus-daemon
    cat >"$work/$name.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$type</type>
  <listen>unix:path=$work/$name.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$work/$name.conf" --nofork --nosyslog >"$work/$name.log" 2>&1 &
    pids+=($!)
    export "DBUS_${type^^}_BUS_ADDRESS=unix:path=$work/$name.sock"
    wait_for 50 test -S "$work/$name.sock" || fail "the $type bus did not start"
}

# The display's window tree, as xwininfo prints it.
window_tree() { xwininfo -root -tree 2>/dev/null; }

tray_ready() {
    local tree
    tree=$(window_tree) && [[ $tree == *'"panel": ("panel" "trayer")'* ]]
}

# Starts trayer at the top of the screen. Arguments: the panel's height (32 pixels unless given),
# then further trayer options (later ones win). trayer now and then fails to open a display that
# has just answered; it is started again.
start_tray() {
    local height=${1:-32} tray
    shift || true
    needs trayer xwininfo
    for _ in 1 2 3; do
        trayer --edge top --align left --widthtype request --height "$height" --SetDockType true \
            "$@" >>"$work/trayer.log" 2>&1 &
        tray=$!
        pids+=("$tray")
        wait_for 50 tray_ready && return 0
        kill "$tray" 2>/dev/null || true
    done
    fail "trayer did not start"
}

# The icon of the program with the given window class, embedded in trayer's panel once the panel
# has given it its size (it starts one pixel wide): sets "icon" (its window id) and "icon_x",
# "icon_y" (the middle of its area on the screen).
tray_icon_geometry() {
    local tree found width height origin left top
    tree=$(window_tree) || return 1
    found=$(awk -v class="\"$1\"" '
        /"panel": \("panel" "trayer"\)/ { inside = 1; next }
        inside && /^     0x/ { inside = 0 }
        inside && !found && index($0, class) {
            split($(NF-1), size, "[x+]")
            if (size[1] > 1) { print $1, size[1], size[2], $NF; found = 1 }
            inside = 0
        }
        END { exit !found }' <<<"$tree") || return 1
    read -r icon width height origin <<<"$found"
    IFS=+ read -r _ left top <<<"$origin"
    icon_x=$((left + width / 2))
    icon_y=$((top + height / 2))
}

# Process CPU time in nanoseconds: the sum over its threads, the first field of schedstat (0 for
# a process that is gone).
cpu_ns() {
    local total=0 run _ stat
    for stat in /proc/"$1"/task/*/schedstat; do
        read -r run _ <"$stat" 2>/dev/null || continue
        total=$((total + run))
    done
    echo "$total"
}
# How often a process's threads were woken: their context switches, voluntary or not, so far.
wakeups() {
    local total=0 status
    for status in /proc/"$1"/task/*/status; do
        status=$(<"$status") 2>/dev/null || continue
        [[ $status =~ voluntary_ctxt_switches:[[:space:]]*([0-9]+) ]] &&
            total=$((total + BASH_REMATCH[1]))
        [[ $status =~ nonvoluntary_ctxt_switches:[[:space:]]*([0-9]+) ]] &&
            total=$((total + BASH_REMATCH[1]))
    done
    echo "$total"
}
rss_kb() {
    local status
    status=$(<"/proc/$1/status")
    [[ $status =~ VmRSS:[[:space:]]*([0-9]+) ]] && echo "${BASH_REMATCH[1]}"
}
