# The panels Debian ships, each with its window manager or compositor, on a display and session
# bus of the scenario's own: the program meets them as a user's session offers them. Sourced after
# fixture.sh and panels.sh.
#
#   tint2         tint2 (XEmbed tray) under openbox, its default configuration
#   xfce4-panel   xfce4-panel's notification area (StatusNotifierItem and XEmbed) under xfwm4,
#                 with xfconfd serving its settings
#   lxqt-panel    lxqt-panel's statusnotifier under openbox
#   sway          sway, headless, with waybar's tray; the program on native Wayland
#   gnome-shell   GNOME Shell, headless, with the AppIndicator extension (the panel started and
#                 ended by enabling and disabling it); the program on native Wayland
#
# start_desktop NAME starts the session without its panel; start_panel and stop_panel start and
# end the panel (the notification area's host, and its StatusNotifierWatcher where it keeps one);
# the functions below then work alike on each: screenshots, the pointer, the program's windows as
# the window manager sees them, where the panel stands and the size of the icons it shows.
# Processes with helpers of their own (panels with plugin processes, compositors with XWayland) are
# started in a process group of their own and ended with it.

desktops_dir=$(dirname "${BASH_SOURCE[0]}")

# Generous bounds, in tenths of a second, for a desktop's part to come up: a busy machine may take
# its time, and start-up is not what the scenarios measure.
desktop_tenths=600

# Every desktop reads its settings from the scenario's folder, never from the user's.
private_home() {
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
        XDG_DATA_HOME=$work/home/.local/share
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
}

# Starts a part of the desktop in a group of its own, logging to NAME.log, and waits for the
# command that tells it is up. Fails naming it, with the end of its log, otherwise. Sets "group".
# Arguments: NAME, the ready command (one word: a function), then the command line.
start_part() {
    local name=$1 ready=$2
    shift 2
    start_group "$work/$name.log" "$@"
    wait_for "$desktop_tenths" "$ready" ||
        fail "$name did not start within $((desktop_tenths / 10)) seconds; its log ends:
$(tail -n 20 "$work/$name.log" 2>/dev/null)"
}

# Ends a part started by start_part (its group) and waits until all of it is gone.
end_part() {
    local group=$1 name=$2
    kill -- "-$group" 2>/dev/null || fail "$name had ended by itself"
    part_gone() { ! kill -0 -- "-$group" 2>/dev/null; }
    wait_for 100 part_gone || fail "$name did not end within ten seconds"
}

# Whether the session bus has a name owned.
bus_has() {
    local names
    names=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ListNames 2>/dev/null) || return 1
    [[ $names == *"\"$1\""* ]]
}
watcher_up() { bus_has org.kde.StatusNotifierWatcher; }

# --- X11 desktops -------------------------------------------------------------------------------

wm_ready() {
    local check
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) && [[ $check == *"window id #"* ]]
}

# The X display, the session bus and the window manager given (a command line).
start_x_session() {
    start_xvfb 1024x768x24
    start_bus
    start_part "${1##*/}" wm_ready "$@"
}

# The top-level window of a class, viewable: "X Y W H".
x_window_area() {
    local id info
    for id in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
        info=$(xwininfo -id "$id" 2>/dev/null) || continue
        awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
             /Width:/ { w = $2 } /Height:/ { h = $2 }
             END { if (w > 100) { print x, y, w, h; found = 1 } exit !found }' <<<"$info" && return 0
    done
    return 1
}

x_screenshot() { timeout 20 import -window root "$1" 2>/dev/null; }
# Two steps, as a hand moves: a panel may wait for a motion inside the icon to show its tip.
x_pointer_to() { xdotool mousemove "$(($1 - 1))" "$2" sleep 0.1 mousemove "$1" "$2"; }
x_click() { xdotool click "$1"; }
x_shown_windows() { shown_titles; }

# tint2, as Debian ships its configuration (the first start writes it), under openbox.
tint2_session() { start_x_session openbox --sm-disable; }
tint2_ready() { x_window_area tint2 >/dev/null; }
tint2_start_panel() { start_part tint2 tint2_ready tint2; }
tint2_area() { x_window_area tint2; }
# The slot is the icon's window that tint2 sized: the program draws into it itself. It is the
# program's window shown inside the panel. Sets "slot_area" to "X Y W H".
tint2_icon_window() {
    local panel id info
    panel=$(tint2_area) || return 1
    for id in $(xdotool search --onlyvisible --class Dorrik 2>/dev/null); do
        info=$(xwininfo -id "$id" 2>/dev/null) || continue
        slot_area=$(awk -v panel="$panel" '
            /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
            /Width:/ { w = $2 } /Height:/ { h = $2 }
            END {
                split(panel, p, " ")
                if (w > 1 && x >= p[1] && y >= p[2] && x + w <= p[1] + p[3] && y + h <= p[2] + p[4])
                    print x, y, w, h
            }' <<<"$info")
        [ -n "$slot_area" ] && return 0
    done
    return 1
}
tint2_slot() {
    tint2_icon_window || return 1
    read -r _ _ w h <<<"$slot_area"
    echo "${w}x$h"
}
# tint2's task bar shows the minimized window with the face as its icon: the icon in the tray is
# told by its window.
tint2_icon_middle() {
    local x y w h
    tint2_icon_window || return 1
    read -r x y w h <<<"$slot_area"
    echo $((x + w / 2)) $((y + h / 2))
}

# xfce4-panel with one panel at the top holding the notification area (systray, which hosts
# StatusNotifierItems and XEmbed icons), its icons "xfce_icon_size" pixels (16 unless set, as in
# Debian's default panel) in a panel 10 pixels higher. xfconfd, which the session bus would
# otherwise activate, serves its settings; xfwm4 manages the windows, without compositing.
xfce_icon_size=${xfce_icon_size:-16}
xfce4_panel_session() {
    local channel=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    start_x_session xfwm4 --compositor=off --sm-client-disable
    mkdir -p "$channel"
    cat >"$channel/xfce4-panel.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="icon-size" type="uint" value="$xfce_icon_size"/>
      <property name="size" type="uint" value="$((xfce_icon_size + 10))"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="icon-size" type="uint" value="$xfce_icon_size"/>
    </property>
  </property>
</channel>
XML
    xfconfd_ready() { bus_has org.xfce.Xfconf; }
    start_part xfconfd xfconfd_ready "$(xfconfd_path)"
}
xfconfd_path() {
    local found
    found=$(compgen -G "/usr/lib/*/xfce4/xfconf/xfconfd") || fail "not installed: xfconfd (xfconf)"
    echo "${found%%$'\n'*}"
}
xfce4_panel_ready() { watcher_up && x_window_area Xfce4-panel >/dev/null; }
xfce4_panel_start_panel() { start_part xfce4-panel xfce4_panel_ready xfce4-panel --disable-wm-check; }
xfce4_panel_area() { x_window_area Xfce4-panel; }
xfce4_panel_slot() { echo "${xfce_icon_size}x$xfce_icon_size"; }
# Sets the panel's icon size, as its preferences do.
xfce4_panel_resize() {
    xfconf-query -c xfce4-panel -p /panels/panel-1/size -s "$(($1 + 10))" &&
        xfconf-query -c xfce4-panel -p /panels/panel-1/icon-size -s "$1" &&
        xfconf-query -c xfce4-panel -p /plugins/plugin-1/icon-size -s "$1" ||
        fail "xfconf-query could not set the panel's size"
    xfce_icon_size=$1
}

# lxqt-panel at the top with its statusnotifier alone, at its default sizes (22-pixel icons in a
# 32-pixel panel), under openbox.
lxqt_panel_session() {
    start_x_session openbox --sm-disable
    mkdir -p "$XDG_CONFIG_HOME/lxqt"
    printf '%s\n' panels=panel1 '' '[panel1]' plugins=statusnotifier position=Top desktop=0 '' \
        '[statusnotifier]' type=statusnotifier alignment=Left >"$XDG_CONFIG_HOME/lxqt/panel.conf"
}
lxqt_panel_ready() { watcher_up && x_window_area lxqt-panel >/dev/null; }
lxqt_panel_start_panel() { start_part lxqt-panel lxqt_panel_ready lxqt-panel; }
lxqt_panel_area() { x_window_area lxqt-panel; }
lxqt_panel_slot() { echo 22x22; }
# lxqt-panel takes each new tip the item tells (NewToolTip) but sets it on its button with Qt's
# setToolTip, which leaves a tip already shown as it came up: no item can bring it up to date.
lxqt_panel_tips_refreshed=0

# --- Wayland desktops ---------------------------------------------------------------------------

# sway, headless (pixman, no input devices) with XWayland, and waybar at the top with its tray
# alone at its default icon size, 16 pixels. sway refuses to run as root; in a user namespace of
# its own it runs as nobody, with the scenario's files still its own.
sway_session() {
    needs sway swaymsg grim waybar unshare
    printf '%s\n' 'output HEADLESS-1 resolution 1024x768 position 0 0' 'xwayland enable' \
        'default_border normal' 'focus_follows_mouse no' >"$work/sway.conf"
    mkdir -p "$XDG_CONFIG_HOME/waybar"
    printf '%s\n' '{ "layer": "top", "position": "top", "height": 30, "modules-left": ["tray"],' \
        '  "tray": { "spacing": 10 } }' >"$XDG_CONFIG_HOME/waybar/config"
    start_bus
    sway_ready() {
        local sockets displays
        sockets=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock") || return 1
        displays=$(compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]") || return 1
        export SWAYSOCK=${sockets%%$'\n'*} WAYLAND_DISPLAY=${displays##*/}
        swaymsg -t get_outputs >/dev/null 2>&1
    }
    start_part sway sway_ready env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
        WLR_RENDERER=pixman unshare --user sway -c "$work/sway.conf"
}
sway_start_panel() { start_part waybar watcher_up waybar; }
sway_area() { echo 0 0 1024 30; }
sway_slot() { echo 16x16; }
sway_screenshot() { timeout 20 grim "$1" 2>/dev/null; }
# sway offers no pointer to its clients without a pointer device, and a device made over its
# virtual-pointer protocol goes with the process that made it: the pointer is not driven there.
sway_pointer=0
# sway minimizes no window: the one that stands for the program while no panel is there is shown.
sway_minimizes=0
# The program's windows sway shows: native ones by their app id, XWayland ones by their class.
sway_shown_windows() {
    local tree
    tree=$(swaymsg -t get_tree 2>/dev/null) || return 0
    /usr/bin/python3 -c '
import json, sys
def walk(node):
    props = node.get("window_properties") or {}
    if (node.get("app_id") == "Dorrik" or props.get("class") == "Dorrik") and node.get("visible"):
        print(node["id"], "visible", json.dumps(node.get("name"), ensure_ascii=False))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.loads(sys.stdin.read()))' <<<"$tree"
}

# GNOME Shell, headless on a virtual monitor, with the AppIndicator extension as its panel's
# notification area: enabled, the extension keeps the StatusNotifierWatcher; disabled, it is gone.
# Unsafe mode lets the scenario ask the shell (Eval, Screenshot) what a user would see. The shell
# asks logind on the system bus where systemd's folders are there: a system bus of the scenario's
# own answers that nobody is there. Settings are kept in a key file in the scenario's folder.
appindicator=ubuntu-appindicators@ubuntu.com
gnome_shell_session() {
    needs gnome-shell gdbus
    [ -d "/usr/share/gnome-shell/extensions/$appindicator" ] ||
        fail "not installed: the AppIndicator extension (gnome-shell-extension-appindicator)"
    start_bus
    start_bus system
    export GSETTINGS_BACKEND=keyfile XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME
    mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
    # The extension shows icons at 240/255 opacity unless told: shown whole, its pixels are the
    # program's.
    printf '%s\n' '[org/gnome/shell]' "welcome-dialog-last-shown-version='999'" '' \
        '[org/gnome/shell/extensions/appindicator]' 'icon-opacity=255' \
        >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
    gnome_shell_ready() {
        local displays
        [ "$(shell_eval 'Main.layoutManager._startingUp')" = false ] || return 1
        displays=$(compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]") || return 1
        export WAYLAND_DISPLAY=${displays##*/}
    }
    start_part gnome-shell gnome_shell_ready gnome-shell --headless --wayland --virtual-monitor 1024x768 \
        --unsafe-mode
}
# What a piece of JavaScript evaluates to in the shell, strings without their quotes.
shell_eval() {
    local reply
    reply=$(gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Eval "$1" 2>/dev/null) || return 1
    [[ $reply == "(true, '"* ]] || return 1
    reply=${reply#"(true, '"}
    reply=${reply%"')"}
    reply=${reply#\"}
    echo -e "${reply%\"}"
}
shell_extension() {
    local reply
    reply=$(gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method "org.gnome.Shell.Extensions.$1Extension" "$appindicator" 2>&1) && [ "$reply" = "(true,)" ] ||
        fail "the shell did not $1 the AppIndicator extension: $reply"
}
gnome_shell_start_panel() {
    shell_extension Enable
    wait_for "$desktop_tenths" watcher_up || fail "the AppIndicator extension keeps no StatusNotifierWatcher"
}
gnome_shell_stop_panel() {
    shell_extension Disable
    watcher_gone() { ! watcher_up; }
    wait_for 100 watcher_gone || fail "the StatusNotifierWatcher stayed with the AppIndicator extension disabled"
}
gnome_shell_area() { echo 0 0 1024 "$(shell_eval Main.panel.height)"; }
# The middle of the extension's button in the panel, as the shell places it.
gnome_shell_icon_middle() {
    local middle
    middle=$(shell_eval "Object.entries(Main.panel.statusArea)
        .filter(([name, button]) => name.startsWith('appindicator-') && button.visible && button.width > 0)
        .map(([name, button]) => { const [x, y] = button.get_transformed_position();
            return Math.round(x + button.width / 2) + ' ' + Math.round(y + button.height / 2); })
        .join(';')") && [[ $middle =~ ^[0-9]+\ [0-9]+$ ]] && echo "$middle"
}
# The extension shows its icons at the panel's icon size.
gnome_shell_slot() { echo 16x16; }
# The AppIndicator extension shows no tips.
gnome_shell_tips=0
gnome_shell_screenshot() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell/Screenshot \
        --method org.gnome.Shell.Screenshot.Screenshot false false "$1" >/dev/null 2>&1 && [ -s "$1" ]
}
# A pointer of the shell's own input devices, made once and kept.
shell_pointer() {
    shell_eval "(() => { const {Clutter, GLib} = imports.gi;
        global.e2ePointer ??= Clutter.get_default_backend().get_default_seat()
            .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
        $1; return true; })()" >/dev/null
}
gnome_shell_pointer_to() {
    shell_pointer "global.e2ePointer.notify_absolute_motion(GLib.get_monotonic_time(), $1, $2)"
}
gnome_shell_click() {
    shell_pointer "global.e2ePointer.notify_button(GLib.get_monotonic_time(), $1, Clutter.ButtonState.PRESSED);
        global.e2ePointer.notify_button(GLib.get_monotonic_time(), $1, Clutter.ButtonState.RELEASED)"
}
# The program's windows the shell shows: not minimized, on the workspace shown.
gnome_shell_shown_windows() {
    shell_eval "global.get_window_actors().map(a => a.meta_window)
        .filter(w => /^dorrik\$/i.test(w.get_wm_class() || '') && !w.minimized && w.showing_on_its_workspace())
        .map(w => JSON.stringify(w.get_title()) + ' shown').join('\\n')"
}

# --- the desktop chosen -------------------------------------------------------------------------

# Starts the named desktop without its panel: "desktop" names it, "desktop_x11" is 1 where it is
# an X session. The program started afterwards runs on the session's own platform.
start_desktop() {
    desktop=${1//-/_}
    private_home
    case $1 in
    tint2) needs openbox tint2 ;;
    xfce4-panel) needs xfwm4 xfce4-panel ;;
    lxqt-panel) needs openbox lxqt-panel ;;
    sway | gnome-shell) ;;
    *) fail "no desktop named $1" ;;
    esac
    "${desktop}_session"
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        desktop_x11=0
        unset QT_QPA_PLATFORM
    else
        desktop_x11=1
    fi
}

# The desktop's own way, or the X server's.
desktop_call() {
    local name=$1
    shift
    if declare -F "${desktop}_$name" >/dev/null; then
        "${desktop}_$name" "$@"
    else
        "x_$name" "$@"
    fi
}

start_panel() {
    "${desktop}_start_panel"
    panel_group=$group
}
x_stop_panel() { end_part "$panel_group" "the panel"; }
stop_panel() { desktop_call stop_panel; }
# Whether the scenario can rest the pointer on the icon and click it there.
pointer_driven() { local flag=${desktop}_pointer; [ "${!flag:-1}" = 1 ]; }
# Whether the window manager minimizes windows.
minimizing() { local flag=${desktop}_minimizes; [ "${!flag:-1}" = 1 ]; }
# Whether the panel shows tips of its own items, and brings a shown one up to date.
panel_tips() { local flag=${desktop}_tips; [ "${!flag:-1}" = 1 ]; }
panel_refreshes_tips() { local flag=${desktop}_tips_refreshed; [ "${!flag:-1}" = 1 ]; }
# Whether the panel hosts StatusNotifierItems.
panel_sni() { watcher_up; }
screenshot() { desktop_call screenshot "$1"; }
pointer_to() { desktop_call pointer_to "$1" "$2"; }
click() { desktop_call click "$1"; }
# The program's windows shown on the desktop, whatever their titles, one a line.
desktop_shown_windows() { desktop_call shown_windows; }
no_window_shown() { [ -z "$(desktop_shown_windows)" ]; }
# Where the panel stands: "X Y W H".
panel_area() { "${desktop}_area"; }
# The size of the icons the panel shows, WxH.
slot_size() { "${desktop}_slot"; }

# --- what the panel shows -----------------------------------------------------------------------

# The hand pixels (see hand_pixels) of a region "X Y W H" of a picture, in the picture's
# coordinates.
region_hands() {
    local picture=$1 x=$2 y=$3 w=$4 h=$5
    convert "$picture" -crop "${w}x$h+$x+$y" +repage "$work/region.png" || return 1
    hand_pixels "$work/region.png" | awk -F'[,:]' -v dx="$x" -v dy="$y" '{ print $1 + dx "," $2 + dy ":" $3 }'
}

# "X Y" of the middle of what changed in the panel between two screenshots, when that is no
# larger than an icon: the face's second hand moves every second, whatever the panel does to its
# picture (a panel that scales it blurs its colours). Where the pointer goes to rest on the icon
# or to click it.
x_icon_middle() {
    local x y w h
    read -r x y w h < <(panel_area) || return 1
    convert "$1" "$2" -crop "${w}x$h+$x+$y" +repage -compose difference -composite txt:- |
        awk -F'[ ,:]+' -v dx="$x" -v dy="$y" '
        NR > 1 && $0 !~ /#000000/ {
            if (!n || $1 < x0) x0 = $1; if (!n || $1 > x1) x1 = $1
            if (!n || $2 < y0) y0 = $2; if (!n || $2 > y1) y1 = $2
            n++
        }
        END {
            if (!n || x1 - x0 >= 64 || y1 - y0 >= 64) exit 1
            print int((x0 + x1) / 2) + dx, int((y0 + y1) / 2) + dy
        }'
}

# Whether the face drawn at SIZE (WxH) for one of the times of day given stands, pixel for pixel,
# somewhere in the panel on the screenshot: every hand pixel of the renderer's face in place, and
# no other red one in its square (a panel's button may have pure white pixels of its own where the
# face lets them through). Sets "face_at" to "X Y" of the face's top-left corner.
face_exact_on() {
    local picture=$1 size=$2 time x y w h
    shift 2
    read -r x y w h < <(panel_area) || return 1
    region_hands "$picture" "$x" "$y" "$w" "$h" >"$work/panel.hands" || return 1
    for time in "$@"; do
        render_face_at "$size" "$time" "$work/slot-face.png"
        hand_pixels "$work/slot-face.png" >"$work/slot-face.hands"
        face_at=$(awk -F'[,:]' -v size="$size" '
            BEGIN { split(size, s, "x") }
            NR == FNR {
                ex[n] = $1; ey[n] = $2; ec[n] = $3
                if ($3 == "red") { expected_reds++; if (!anchor) anchor = n + 1 }
                n++; next
            }
            { sx[m] = $1; sy[m] = $2; sc[m] = $3; at[$1 "," $2] = $3; m++ }
            END {
                if (!anchor) exit 1
                a = anchor - 1
                for (i = 0; i < m; i++) {
                    if (sc[i] != "red") continue
                    ox = sx[i] - ex[a]; oy = sy[i] - ey[a]; good = 1
                    for (j = 0; j < n && good; j++) good = at[ex[j] + ox "," ey[j] + oy] == ec[j]
                    if (!good) continue
                    reds = 0
                    for (k = 0; k < m; k++)
                        reds += sc[k] == "red" && sx[k] >= ox && sx[k] < ox + s[1] && sy[k] >= oy && sy[k] < oy + s[2]
                    if (reds == expected_reds) { print ox, oy; exit 0 }
                }
                exit 1
            }' "$work/slot-face.hands" "$work/panel.hands") && return 0
    done
    return 1
}

# Whether the panel shows the face at the slot's size exactly, for the second of a screenshot
# taken now. Says what it saw otherwise, the screenshot kept as face-seen.png.
face_exact_now() {
    local before after size
    size=$(slot_size) || { echo "the panel shows no slot for the icon" >&2; return 1; }
    before=$(date +%s)
    screenshot "$work/face-now.png" || return 1
    after=$(date +%s)
    face_exact_on "$work/face-now.png" "$size" $(times_around "$before" "$after") && return 0
    cp "$work/face-now.png" "$work/face-seen.png"
    echo "no face drawn at $size for $(times_around "$before" "$after" | tr '\n' ' ')stands in the panel" \
        "(screenshot $work/face-seen.png)" >&2
    return 1
}

# Waits for the program's icon in the panel: sets "icon_x" and "icon_y" to its middle. Each
# screenshot is compared with the one before.
wait_panel_icon() {
    rm -f "$work/panel-before.png"
    icon_in_panel() {
        local middle
        screenshot "$work/panel-now.png" || return 1
        [ -e "$work/panel-before.png" ] &&
            middle=$(desktop_call icon_middle "$work/panel-before.png" "$work/panel-now.png") &&
            read -r icon_x icon_y <<<"$middle" && return 0
        mv "$work/panel-now.png" "$work/panel-before.png"
        return 1
    }
    wait_for "$1" icon_in_panel
}

# A screenshot's region "X Y W H" enlarged into read.png: what reading text off the screen starts
# from. Three times and smoothly unless told ("-scale 400%": each pixel a block of four): tesseract
# reads the menus' Japanese best smoothed, and the tip's digits mostly in blocks.
enlarge_region() {
    local x y w h
    read -r x y w h <<<"$2"
    # shellcheck disable=SC2086 # the option and its size
    convert "$1" -crop "${w}x$h+$x+$y" +repage ${3:--resize 300%} "$work/read.png"
}

# The region of the screen around a point, W by H as given, within the screen: "X Y W H".
region_around() {
    local screen
    screen=$(identify -format '%w %h' "$1") || return 1
    awk -v px="$2" -v py="$3" -v w="$4" -v h="$5" -v screen="$screen" 'BEGIN {
        split(screen, s, " ")
        x = px - w / 2; y = py - h / 2
        if (x < 0) x = 0; if (y < 0) y = 0
        if (x + w > s[1]) w = s[1] - x; if (y + h > s[2]) h = s[2] - y
        print int(x), int(y), int(w), int(h) }'
}

# The tip's date and time as read off a screenshot near the pointer ("yyyy/mm/dd(aaa) hh:nn:ss"),
# nothing if none is read. The text enlarged as told (see tip_enlargements), its pixels repeated
# three times unless told.
tip_on() {
    local text
    enlarge_region "$1" "$(region_around "$1" "$icon_x" "$icon_y" 900 300)" "${2:--scale 300%}" ||
        return 1
    text=$(tesseract "$work/read.png" - -l eng --psm 11 2>/dev/null) || return 1
    [[ $text =~ ([0-9]{4}/[0-9]{2}/[0-9]{2})\ ?(\([A-Z][a-z]{2}\))\ ?([0-9]{2}:[0-9]{2}:[0-9]{2}) ]] || return 0
    echo "${BASH_REMATCH[1]}${BASH_REMATCH[2]} ${BASH_REMATCH[3]}"
}

# Takes a screenshot NAME.png and notes in NAME.time when it began and ended (epoch seconds), so
# that it can be read later: reading a screen takes seconds on a busy machine.
timed_screenshot() {
    local began
    began=$(date +%s)
    screenshot "$work/$1.png" || return 1
    echo "$began $(date +%s)" >"$work/$1.time"
}

# Whether the tip on the screenshot NAME reads the date and time of a second between the
# screenshot's beginning, or the epoch second SINCE where given (less the second a tick may take),
# and its end. Sets "tip" to what it read.
# Usage: tip_current_on NAME [SINCE]
tip_current_on() {
    local name=$1 began ended enlarged
    read -r began ended <"$work/$name.time" || return 1
    began=${2:-$began}
    for enlarged in "${tip_enlargements[@]}"; do
        tip=$(tip_on "$work/$name.png" "$enlarged") || return 1
        reads_time_within "$tip" "$began" "$ended" && return 0
    done
    return 1
}

# Whether the tip shown now is current (tip_current_on), keeping the screenshot as NAME.png.
# Usage: tip_current NAME [SINCE]
tip_current() { timed_screenshot "$1" && tip_current_on "$@"; }

# The lines of Japanese text read off a screenshot's region "X Y W H": one a line, "X Y TEXT" with
# the middle of the line on the screen and its text without spaces.
japanese_lines() {
    local x y
    read -r x y _ <<<"$2"
    enlarge_region "$@" || return 1
    tesseract "$work/read.png" - -l jpn --psm 6 tsv 2>/dev/null | awk -F'\t' -v dx="$x" -v dy="$y" '
        $1 == 4 { key = $3 " " $4 " " $5; order[n++] = key
                  mx[key] = int(($7 + $9 / 2) / 3) + dx; my[key] = int(($8 + $10 / 2) / 3) + dy }
        $1 == 5 { key = $3 " " $4 " " $5; gsub(/ /, "", $12); text[key] = text[key] $12 }
        END { for (i = 0; i < n; i++) if (text[order[i]] != "") print mx[order[i]], my[order[i]], text[order[i]] }'
}

# The top-level items of the program's menu, as read off the screen: the texts before their
# mnemonics. The line of ｱﾗｰﾑ, in half-width kana, reads as anything, so it is only counted.
menu_words=(設定画面 秒針は表示しない '*' 拡張 時刻の設定 終了)

# Whether the lines read show the menu's items in order, each starting a line, after at most
# three marks that are no letters (a check box reads as "|」" or "口"; the separators may read as
# lines of their own). Sets "exit_x" and "exit_y" to the middle of 終了's line.
menu_read_in_order() {
    local x y text i=0
    while read -r x y text; do
        ((i < ${#menu_words[@]})) || break
        if [ "${menu_words[i]}" = '*' ] || [[ $text =~ ^[^[:alnum:]]{0,3}"${menu_words[i]}" ]]; then
            [ "${menu_words[i]}" = 終了 ] && exit_x=$x exit_y=$y
            ((++i))
        fi
    done <<<"$1"
    ((i == ${#menu_words[@]}))
}

# Right-clicks the icon, as a user does once the tip has come up (within half a minute: a click
# just as a busy panel brings its tip up may leave the tip standing over the menu, as the panel
# has it), and waits for the menu the panel shows, read off the screen: "menu_text" holds the
# lines read, "exit_x" and "exit_y" where 終了 is; the screenshot is kept as menu.png.
open_panel_menu() {
    pointer_to "$icon_x" "$icon_y"
    tip_up() { screenshot "$work/tip-before-menu.png" && [ -n "$(tip_on "$work/tip-before-menu.png")" ]; }
    ! panel_tips || wait_seconds 30 tip_up || true # the tip may not come
    click 3
    menu_read() {
        screenshot "$work/menu.png" &&
            menu_text=$(japanese_lines "$work/menu.png" "$(region_around "$work/menu.png" "$icon_x" "$icon_y" 700 700)") &&
            menu_read_in_order "$menu_text"
    }
    wait_seconds 120 menu_read
}

# The item registered with the panel's watcher: sets "sni_service" and "sni_path" (see panels.sh).
registered_item() {
    local reply
    reply=$(dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems 2>/dev/null) || return 1
    # Watchers list an item as SERVICE/PATH, or as SERVICE alone where its path is the usual one.
    [[ $reply =~ string\ \"([^/\"]+)(/[^\"]*)?\" ]] || return 1
    sni_service=${BASH_REMATCH[1]} sni_path=${BASH_REMATCH[2]:-/StatusNotifierItem}
}

# Whether the exported menu offers 秒針は表示しない as a check item from the start, unchecked:
# a panel draws the check box from that. Says what it read otherwise.
check_item_exported() {
    local exported
    registered_item || { echo "no item registered with the panel's watcher" >&2; return 1; }
    exported=$(/usr/bin/python3 "$sni_host" menu "$sni_service" "$sni_path" 2>&1) || { echo "$exported" >&2; return 1; }
    [[ $'\n'$exported$'\n' == *$'\n''秒針は表示しない(_S) [off]'$'\n'* ]] ||
        { echo "the exported menu reads: $(tr '\n' '|' <<<"$exported")" >&2; return 1; }
}
