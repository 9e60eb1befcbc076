#!/usr/bin/env bash
# The mouse on the tray icon as users hold it: the right button pressed opens nothing yet; the
# menu opens when it comes up, where it comes up. Pressed, moved over where a menu opened at the
# press would have put 終了(&X), and released there, it runs nothing.
source "$(dirname "$0")/fixture.sh"
start_display
start_tray
start_program

wait_for 30 icon_geometry || fail "no icon in the tray"
before=$(visible_windows)
xdotool mousemove "$icon_x" "$icon_y" mousedown 3
any_new_window() { [ -n "$(new_window_since "$before")" ]; }
sleep 1
any_new_window && fail "a window opened while the right button was still down"

# A menu opened at the press would reach down past the icon; its last item, 終了(&X), lies
# about 20 pixels above its bottom.
xdotool mousemove "$((icon_x + 20))" "$((icon_y + 150))"
sleep 0.3
any_new_window && fail "a window opened on the move with the right button down"
xdotool mouseup 3
menu_shown() { menu=$(new_window_since "$before") && [ -n "$menu" ]; }
wait_for 30 menu_shown || fail "no menu opened when the right button came up"
eval "$(xdotool getwindowgeometry --shell "$menu")"
[ $((X - icon_x - 20)) -ge -2 ] && [ $((X - icon_x - 20)) -le 2 ] &&
    [ $((Y - icon_y - 150)) -ge -2 ] && [ $((Y - icon_y - 150)) -le 2 ] ||
    fail "the menu opened at $X,$Y, not where the button came up ($((icon_x + 20)),$((icon_y + 150)))"
sleep 1
kill -0 "$program_pid" 2>/dev/null || fail "the release ran a menu item: the program ended"

# A left press, move and release runs nothing either, and the open menu still answers.
xdotool key Escape
menu_closed() { [ -z "$(new_window_since "$before")" ]; }
wait_for 30 menu_closed || fail "the menu stayed open after Escape"
xdotool mousemove "$icon_x" "$icon_y" mousedown 1 mousemove "$((icon_x + 20))" "$((icon_y + 150))" mouseup 1
sleep 1
any_new_window && fail "a left press, move and release opened a window"
exit_by_menu
echo "the menu opened on the release, where the button came up, and ran nothing"
