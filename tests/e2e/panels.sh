# For the scenarios where the desktop changes under the program: a tray host stopped and started
# again, a StatusNotifierItem panel of the suite's own (sni_host.py) on the private session bus,
# and the program's minimized window as a taskbar sees it. Sourced after fixture.sh.
sni_host=$(dirname "${BASH_SOURCE[0]}")/sni_host.py

# Starts trayer (as high as given, 32 pixels otherwise) and keeps its id in "tray_pid".
start_tray_host() {
    start_tray "$@"
    tray_pid=${pids[${#pids[@]} - 1]}
}

# Ends a panel started here, by its id, and waits until it is gone.
end_panel() {
    local pid=$1 name=$2
    kill "$pid" 2>/dev/null || fail "$name had ended by itself"
    panel_gone() { ! kill -0 "$pid" 2>/dev/null; }
    wait_for 50 panel_gone || fail "$name did not end"
}

stop_tray_host() { end_panel "$tray_pid" trayer; }

# Starts the panel of our own: it owns the StatusNotifierWatcher name and logs to sni.log what
# the items do. Its id is kept in "sni_pid".
start_sni_host() {
    local started
    /usr/bin/python3 -c 'import dbus, gi' 2>/dev/null ||
        fail "not installed: Python's dbus and gi modules (scripts/deps installs them)"
    started=$(sni_starts)
    /usr/bin/python3 "$sni_host" "$work/sni.log" >>"$work/sni-host.err" 2>&1 &
    sni_pid=$!
    pids+=("$sni_pid")
    sni_ready() { [ "$(sni_starts)" -gt "$started" ]; }
    wait_for 50 sni_ready || fail "the StatusNotifierItem panel did not start"
}

# How often a panel has started: the lines "watching" in its log.
sni_starts() {
    local starts
    starts=$(awk '$1 == "watching" { n++ } END { print n + 0 }' "$work/sni.log" 2>/dev/null) || starts=0
    echo "$starts"
}

stop_sni_host() { end_panel "$sni_pid" "the StatusNotifierItem panel"; }

# The item registered with the panel since the given line of its log: sets "sni_service" and
# "sni_path".
sni_registered_since() {
    local line
    line=$(tail -n +"$1" "$work/sni.log" | awk '$1 == "registered" { last = $0 } END { print last }')
    [ -n "$line" ] || return 1
    read -r _ sni_service sni_path <<<"$line"
}

sni_log_lines() {
    local lines
    lines=$(wc -l <"$work/sni.log")
    echo "$lines"
}

# The program's window that stands for it while there is no notification area: titled with the
# time of day and shown (mapped). Sets "window".
standing_window() {
    local id name state
    for id in $(xdotool search --class Dorrik 2>/dev/null); do
        name=$(xprop -id "$id" WM_NAME 2>/dev/null) || continue
        [[ $name =~ \"[0-9]{1,2}:[0-9]{2}:[0-9]{2}\"$ ]] || continue
        state=$(xwininfo -id "$id" 2>/dev/null) || continue
        [[ $state == *"Map State: IsViewable"* ]] || continue
        window=$id
        return 0
    done
    return 1
}

# The program's windows shown on the desktop, of any title, as the X server and the window
# manager tell: one line each, "ID WM_STATE". A window counts when it is viewable and either a
# client the window manager lists (_NET_CLIENT_LIST) or a top-level window of its own (a child of
# the root that is no menu or tip, which set override-redirect). An icon embedded in an XEmbed
# tray is neither. Qt marks every window of its own with _XEMBED_INFO, so that tells nothing. A
# window mapped behind the program's back is shown unpainted and untitled: what counts is the
# server's word, not the title.
shown_windows() {
    local clients tops id info state
    clients=$(xprop -root -notype _NET_CLIENT_LIST 2>/dev/null) || clients=
    tops=$(xwininfo -root -children 2>/dev/null) || tops=
    for id in $(xdotool search --class Dorrik 2>/dev/null); do
        id=$(printf '0x%x' "$id")
        [[ $clients =~ [\ #,]$id(,|$) || $tops == *$'\n'"     $id "* ]] || continue
        info=$(xwininfo -id "$id" 2>/dev/null) || continue
        [[ $info == *"Map State: IsViewable"* && $info == *"Override Redirect State: no"* ]] || continue
        state=$(xprop -id "$id" -notype WM_STATE 2>/dev/null) || state=
        [[ $state =~ window\ state:\ ([A-Za-z]+) ]] && state=${BASH_REMATCH[1]} || state=none
        echo "$id $state"
    done
    return 0
}

no_standing_window() { [ -z "$(shown_windows)" ]; }

# The windows shown, with their titles, for a failure's message.
shown_titles() {
    local id state
    while read -r id state; do
        printf '%s "%s" (WM_STATE %s) ' "$id" "$(xdotool getwindowname "$id")" "$state"
    done < <(shown_windows)
}

# Whether the window is one that taskbars list: a normal top-level window, transient for none,
# not kept off the taskbar, starting iconic (minimized). Says what is wrong otherwise.
on_taskbar_minimized() {
    local props
    props=$(xprop -id "$1" WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE _NET_WM_STATE WM_HINTS 2>&1)
    [[ $props == *"WM_TRANSIENT_FOR:  not found."* ]] ||
        { echo "transient: $props" >&2; return 1; }
    [[ $props =~ _NET_WM_WINDOW_TYPE\(ATOM\)\ =\ _NET_WM_WINDOW_TYPE_NORMAL$'\n' ]] ||
        { echo "not a normal window: $props" >&2; return 1; }
    [[ $props != *_NET_WM_STATE_SKIP_TASKBAR* ]] ||
        { echo "kept off the taskbar: $props" >&2; return 1; }
    [[ $props == *"window state: Iconic"* || $props == *_NET_WM_STATE_HIDDEN* ]] ||
        { echo "not minimized: $props" >&2; return 1; }
}

# The hand pixels of a picture, one "x,y:colour" a line: white for the hour and minute hands,
# red for the second hand. Whatever lies behind a see-through icon is left out.
hand_pixels() {
    convert "$1" txt:- | awk -F'[ ,:()]+' '
        NR > 1 && $3 == 255 && $4 == 255 && $5 == 255 { print $1 "," $2 ":white" }
        NR > 1 && $3 == 255 && $4 == 0 && $5 == 0 { print $1 "," $2 ":red" }'
}

# Renders the program's face at a size (WxH) and time of day (H:M:S) to a picture.
render_face_at() {
    QT_QPA_PLATFORM=offscreen "$face" --size "$1" --margin 0 --no-numbers --color '#C0C0C0' \
        --dot-color '#C0C0C0' --arm-color '#FFFFFF' --long-width 1 --short-width 3 --time "$2" \
        -o "$3" 2>/dev/null
}

# Whether the item's pixmap of the given size (WxH) is, pixel for pixel, the face renderer's at
# that size for the second it was read in (see-through pixels taken as the face's grey).
item_face_matches() {
    local size=$1 before after time offered differing
    before=$(date +%s)
    offered=$(/usr/bin/python3 "$sni_host" icon "$sni_service" "$sni_path" "$work/item-$size.ppm" \
        "$size" 2>&1) || { echo "$offered" >&2; return 1; }
    after=$(date +%s)
    for time in $(times_around "$before" "$after"); do
        render_face_at "$size" "$time" "$work/face-$size.png"
        differing=$(compare -metric AE "$work/item-$size.ppm" "$work/face-$size.png" null: 2>&1) || true
        [ "$differing" = 0 ] && return 0
    done
    echo "the $size pixmap matches no face of $(times_around "$before" "$after" | tr '\n' ' ')" >&2
    return 1
}

# "X Y" of a window's top-left corner on the screen.
window_top_left() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
         END { print x, y }' <<<"$info"
}

# Clicks 終了 in the item's exported menu and waits for the program to end with status 0.
end_by_exported_menu() {
    /usr/bin/python3 "$sni_host" click "$sni_service" "$sni_path" '終了(_X)' ||
        fail "the panel could not click 終了"
    ended() { ! kill -0 "$program_pid" 2>/dev/null; }
    wait_for 50 ended || fail "the program still runs five seconds after 終了 over D-Bus"
    wait "$program_pid" || fail "the program ended with status $?"
}
