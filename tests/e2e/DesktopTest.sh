#!/usr/bin/env bash
# The program under a panel Debian ships (see desktops.sh), as a user meets it:
#   - the panel started after the program: its icon comes, and no window of the program is shown
#     (whatever its title, as the window manager tells);
#   - the panel shows the face exactly as drawn at the size of its slot, for the second shown;
#   - resting the pointer on the icon shows the tip with the date and time, and it stays current
#     while the pointer rests there;
#   - the panel ended and started again: the icon comes back, still no window shown; while the
#     panel is away, the window that stands for the program is minimized where the window manager
#     minimizes;
#   - the menu the panel shows holds the program's items; no tip covers it; 終了 ends the program
#     with status 0;
#   - the program started with the panel already there: the icon, no window shown, 終了 again.
# Every check is made and reported; the scenario fails at the end if any failed, each failure with
# what it saw (screenshots and logs kept).
source "$(dirname "$0")/fixture.sh"
source "$(dirname "$0")/panels.sh"
source "$(dirname "$0")/desktops.sh"
name=$3
sizes=("${@:4}") # icon sizes to set the panel to, the first at its start
needs tesseract
((${#sizes[@]} == 0)) || xfce_icon_size=${sizes[0]}
start_desktop "$name"

faults=()
verdict() {
    if [ "$1" = 0 ]; then
        echo "PASS: $2"
    else
        echo "FAIL: $2${3:+ — $3}"
        faults+=("$2")
    fi
}
# Runs a check (a command): its verdict is reported, the scenario goes on.
check() {
    local what=$1 status=0
    shift
    "$@" 2>"$work/check.err" || status=$?
    # A check retried says why each try failed: the last one tells.
    verdict "$status" "$what" "$(tail -n 1 "$work/check.err")"
}

shown_now() {
    local shown
    shown=$(desktop_shown_windows)
    [ -z "$shown" ] || { echo "shown: $shown" | tr '\n' ' ' >&2; return 1; }
}
# No window shown for the given tenths of a second: a window that comes late counts too.
none_shown_for() {
    local tenths=$1
    for _ in $(seq "$tenths"); do shown_now || return 1; sleep 0.1; done
}

# Waits until the program runs: its clock's window is there on X (where the window manager may
# have minimized it), its log speaks on Wayland.
program_up() {
    if [ "$desktop_x11" = 1 ]; then
        [ -n "$(xdotool search --class Dorrik 2>/dev/null)" ]
    else
        [ -n "$(desktop_shown_windows)" ] || [ -s "$work/dorrik.log" ]
    fi
}

# 1. The panel comes after the program.
start_program
wait_for "$start_tenths" program_up || fail "the program did not start"
sleep 2
start_panel
wait_panel_icon 300 || fail "no icon in the panel within thirty seconds (screenshot $work/panel-now.png)"
check "no window shown once the panel came after the program" none_shown_for 30

# 2. The face.
check "the face in the panel drawn exactly at the slot's size" wait_for 30 face_exact_now

# 3. The tip, read twice while the pointer rests on the icon (once where the panel keeps a shown
# tip as it came up).
# While the pointer rests, the screen is taken a second apart and read afterwards: on a busy
# machine the tip may take a while to come, and reading one screen takes longer than it stays. A
# tip that does not come is brought up again as a user does: the pointer away and back.
# Rests the pointer on the icon and takes the screen COUNT times, as tip-1 to tip-COUNT.
rest_and_take() {
    local shot
    pointer_to 500 400
    sleep 0.5
    pointer_to "$icon_x" "$icon_y"
    rested=$(date +%s)
    for ((shot = 1; shot <= $1; shot++)); do
        sleep 1
        timed_screenshot "tip-$shot" || return 1
    done
}
# Whether one of the screens FIRST to LAST shows a tip current since the pointer came to rest;
# sets "shot" to the first that does.
tip_current_among() {
    for ((shot = $1; shot <= $2; shot++)); do
        tip_current_on "tip-$shot" "$rested" && return 0
    done
    return 1
}
tip_comes_current() {
    comes() { rest_and_take 3 && tip_current_among 1 3; }
    wait_seconds 120 comes && return 0
    echo "no current tip within two minutes of resting on the icon again and again (read '$tip', $work/tip-*.png)" >&2
    return 1
}
# Read twice in one rest: a current tip, and one current again on a screen taken at least two
# seconds after it.
tip_stays_current() {
    local first first_ended later began
    stays() {
        rest_and_take 5 && tip_current_among 1 3 || return 1
        first=$tip
        read -r _ first_ended <"$work/tip-$shot.time"
        for later in 4 5; do
            read -r began _ <"$work/tip-$later.time"
            ((began >= first_ended + 2)) && tip_current_on "tip-$later" && return 0
        done
        return 1
    }
    wait_seconds 120 stays && return 0
    echo "no tip current twice in one rest within two minutes: first '$first', later '$tip' ($work/tip-*.png)" >&2
    return 1
}
if pointer_driven && panel_tips && panel_refreshes_tips; then
    check "the tip shows the date and time, current while the pointer rests on the icon" tip_stays_current
elif pointer_driven && panel_tips; then
    check "the tip shows the date and time of the moment it comes up (the panel keeps a shown tip as it came)" tip_comes_current
fi
if panel_sni; then
    check "the exported menu's check item has its check box before it is first checked" check_item_exported
fi

# 4. The panel restarted.
stop_panel
if minimizing; then
    sleep 2
    check "no window shown while the panel is away (the window manager minimizes it)" none_shown_for 30
fi
start_panel
wait_panel_icon 300 || fail "no icon in the restarted panel within thirty seconds (screenshot $work/panel-now.png)"
check "no window shown once the panel came back" none_shown_for 30
check "the face in the restarted panel drawn exactly at the slot's size" wait_for 30 face_exact_now

# 5. The menu the panel shows, and 終了.
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
end_by_panel_menu() {
    local round=$1 status=0
    if ! pointer_driven; then
        registered_item || fail "no item registered with the panel's watcher ($round)"
        end_by_exported_menu
        verdict 0 "終了 ($round), clicked in the exported menu, ends the program with status 0"
        return
    fi
    open_panel_menu || fail "the menu the panel shows ($round) does not read ${menu_words[*]}: $(tr '\n' '|' <<<"$menu_text") ($work/menu.png)"
    verdict 0 "the menu the panel shows ($round) holds the program's items"
    cp "$work/menu.png" "$work/menu-$round.png"
    tip_over_menu=$(tip_on "$work/menu-$round.png")
    verdict "$([ -z "$tip_over_menu" ] && echo 0 || echo 1)" "no tip over the open menu ($round)" \
        "the tip '$tip_over_menu' stands over the menu ($work/menu-$round.png)"
    pointer_to "$exit_x" "$exit_y"
    click 1
    wait_for 100 ended || fail "the program still runs ten seconds after 終了 ($round)"
    wait "$program_pid" || status=$?
    verdict "$status" "終了 ($round) ends the program with status 0" "status $status"
}
end_by_panel_menu first

# 6. The panel there before the program.
start_program
wait_panel_icon "$start_tenths" || fail "no icon in the panel for the program started after it"
check "no window shown with the panel there before the program" none_shown_for 30
# The panel's other icon sizes, set while it runs.
for size in "${sizes[@]:1}"; do
    desktop_call resize "$size"
    wait_panel_icon 300 || fail "no icon in the panel after it was set to $size-pixel icons"
    check "the face in the panel drawn exactly at the slot's size, the panel set to $size pixels" \
        wait_for 30 face_exact_now
done
end_by_panel_menu again

((${#faults[@]} == 0)) || fail "${#faults[@]} checks failed under $name: $(printf '%s; ' "${faults[@]}")"
echo "under $name the icon, its face, tip and menu, and the program's windows are as they should be"
