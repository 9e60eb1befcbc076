# For the scenarios in a Wayland session: a headless weston (drawing with pixman, no seat) with
# XWayland, in place of the private X display. Sourced after fixture.sh.

# In the sanitizer build, leaks are traced frame by frame through libraries without frame pointers,
# so that what Mesa's EGL driver keeps for the process can be told from the program's own
# (tests/support/lsan.supp).
[ -z "${LSAN_OPTIONS:-}" ] || export LSAN_OPTIONS=$LSAN_OPTIONS:fast_unwind_on_malloc=0

# Starts weston on a socket in the scenario's runtime folder and waits until it names the XWayland
# display it offers. Exports WAYLAND_DISPLAY and DISPLAY, as a Wayland session does.
start_weston() {
    local log=$work/weston.log
    needs weston Xwayland
    compgen -G "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so" >/dev/null ||
        fail "not installed: Qt's Wayland platform (qt6-wayland; scripts/deps installs it)"
    weston --backend=headless-backend.so --use-pixman --socket=wayland-e2e --xwayland \
        --width=1024 --height=768 --idle-time=0 >"$log" 2>&1 &
    pids+=($!)
    xwayland_named() {
        x_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log")
        [ -n "$x_display" ] && [ -S "$XDG_RUNTIME_DIR/wayland-e2e" ]
    }
    wait_for 100 xwayland_named || fail "weston did not start with XWayland"
    export WAYLAND_DISPLAY=wayland-e2e DISPLAY=$x_display
}

# Clicks the item of the exported menu so labelled, as a panel that shows the menu itself does.
click_exported() {
    /usr/bin/python3 "$sni_host" click "$sni_service" "$sni_path" "$1" ||
        fail "the panel could not click $1 in the exported menu"
}

# Whether the stored position reads as given: the lines "Left=..." and "Top=..." of the settings
# file, in that order. Says what it reads otherwise.
position_stored() {
    local ini
    ini=$(<"$work/Dorrik.ini")
    [[ $'\n'$ini$'\n' == *$'\n'"Left=$1"$'\n'"Top=$2"$'\n'* ]] ||
        { echo "the settings file reads: $ini" >&2; return 1; }
}
