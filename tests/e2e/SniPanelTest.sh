#!/usr/bin/env bash
# A StatusNotifierItem panel (our own, on the private session bus) started before the program:
# the item registers; every second brings one new icon and one new tip, not more; the tip is the
# time and the icon its face, offered at the usual panel sizes, each drawn at that size; the menu
# is exported and opens where the panel asks; the panel ended, the minimized window stands for the
# program; the panel back, the item registers again, the window goes, and the exported menu's
# commands work.
source "$(dirname "$0")/fixture.sh"
source "$(dirname "$0")/panels.sh"
start_display
start_sni_host
start_program

registered() { sni_registered_since 1; }
wait_for 30 registered || fail "no item registered with the panel"
no_standing_window || fail "a minimized window stands although the panel shows the item"

# Five seconds of signals: one NewIcon and one NewToolTip a tick, so about five of each and
# never two of a kind within half a second (a late tick may shift one across a second's edge).
sleep 1
from=$(date +%s.%N)
sleep 5
for signal in NewIcon NewToolTip; do
    verdict=$(awk -v from="$from" -v to="$(date +%s.%N)" -v name="$signal" '
        $1 == "signal" && $3 == name && $2 >= from && $2 < to {
            if (n && $2 - last < 0.5) close_pair = close_pair " " last "/" $2
            last = $2; n++
        }
        END { print n + 0, (close_pair == "" ? "-" : close_pair) }' "$work/sni.log")
    read -r count pairs <<<"$verdict"
    [ "$count" -ge 4 ] && [ "$count" -le 6 ] && [ "$pairs" = - ] ||
        fail "five seconds brought $count $signal signals, two within half a second at: $pairs"
done

# The tip read now is the time of now, and the icon offered the face of that second.
tip_and_face_now() {
    local before after tip
    before=$(date +%s)
    tip=$(/usr/bin/python3 "$sni_host" tip "$sni_service" "$sni_path") || return 1
    /usr/bin/python3 "$sni_host" icon "$sni_service" "$sni_path" "$work/sni-icon.ppm" >"$work/sizes" ||
        return 1
    after=$(date +%s)
    [[ $tip =~ ^[0-9]{4}/[0-9]{2}/[0-9]{2}\(...\)\ ([0-9]{2}:[0-9]{2}:[0-9]{2})$ ]] ||
        { echo "tip '$tip' is not a date and time" >&2; return 1; }
    [[ " $(times_around "$before" "$after" | tr '\n' ' ') " == *" ${BASH_REMATCH[1]} "* ]] ||
        { echo "tip $tip is not the time now" >&2; return 1; }
    shows_time "$work/sni-icon.ppm" "${BASH_REMATCH[1]}"
}
wait_for 30 tip_and_face_now || fail "the item's tip and icon do not show the time now"
read -r offered <"$work/sizes"
[ "$offered" = "16x16 22x22 24x24 32x32 48x48 64x64" ] || fail "the item offers the sizes $offered"
for size in 32x32 22x22; do
    wait_for 30 item_face_matches "$size" || fail "the $size pixmap is not the face drawn at $size"
done

# The item exports the right-click menu, items, nesting and check marks as they are, so panels
# that show menus themselves reach every command; asked for the menu at a point, the item opens
# its own menu.
# The items the program marks are check items from the start, marked or not, so a panel draws
# their boxes; the others carry none. The argument is the second-hand item's mark.
expected_menu() {
    printf '%s\n' '設定画面(_F)' - "秒針は表示しない(_S) $1" 'ｱﾗｰﾑ(_A)' '  １時間おき(_1) [off]' \
        '  12時間おき(_2) [off]' '  定時(_L)  : 00:00:00 [off]' '  ﾀｲﾏｰ(_T) : 0 分後 [off]' \
        '拡張(_E)' '  日付変更時ﾌﾟﾛｸﾞﾗﾑを実行(_R)' - '時刻の設定(_T)' - '終了(_X)'
}
menu_reads() {
    exported=$(/usr/bin/python3 "$sni_host" menu "$sni_service" "$sni_path" 2>&1) &&
        [ "$exported" = "$(expected_menu "$1")" ]
}
menu_reads "[off]" || fail "the exported menu reads
$exported
and not
$(expected_menu "[off]")"
# A command run from the exported menu does what it does from the right-click menu.
/usr/bin/python3 "$sni_host" click "$sni_service" "$sni_path" '秒針は表示しない(_S)' ||
    fail "the panel could not click 秒針は表示しない"
wait_for 30 menu_reads "[on]" || fail "秒針は表示しない clicked over D-Bus reads
$exported"
before=$(visible_windows) || true # none may be shown yet
/usr/bin/python3 "$sni_host" context-menu "$sni_service" "$sni_path" 300 200 ||
    fail "the item refused ContextMenu"
menu_shown() { menu=$(new_window_since "$before") && [ -n "$menu" ]; }
wait_for 30 menu_shown || fail "no menu opened on ContextMenu"
corner=$(window_top_left "$menu") || fail "the menu window went before it was measured"
[ "$corner" = "300 200" ] || fail "the menu asked for at 300, 200 opened at $corner"
xdotool key Escape

lines=$(sni_log_lines)
stop_sni_host
wait_for 20 standing_window || fail "no minimized window within two seconds of the panel's end"
on_taskbar_minimized "$window" || fail "the window after the panel's end is not on the taskbar"
start_sni_host
registered_again() { sni_registered_since "$((lines + 1))"; }
wait_for 20 registered_again || fail "the item did not register with the panel started again"
wait_for 20 no_standing_window || fail "the minimized window stayed with the panel back"

# The commands of the exported menu: the settings window, then the end of the program.
icon=0 # no tray icon window to leave out of the program's windows
/usr/bin/python3 "$sni_host" click "$sni_service" "$sni_path" '設定画面(_F)' ||
    fail "the panel could not click 設定画面"
settings_shown() { [ -n "$(window_titled "Dorrik [設定]")" ]; }
wait_for 30 settings_shown || fail "no window titled 'Dorrik [設定]' after 設定画面 over D-Bus"
end_by_exported_menu
echo "the item registered, sent one icon and one tip a second, and followed the panel"
