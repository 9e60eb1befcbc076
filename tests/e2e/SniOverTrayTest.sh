#!/usr/bin/env bash
# An XEmbed tray first, then a StatusNotifierItem panel as well: the item registers within two
# seconds and the tray's icon goes (never both); the panel ended, the icon comes back to the tray.
source "$(dirname "$0")/fixture.sh"
source "$(dirname "$0")/panels.sh"
start_display
start_tray_host
start_program

wait_for 30 icon_geometry || fail "no icon in the tray"
start_sni_host
registered() { sni_registered_since 1; }
wait_for 20 registered || fail "the panel started beside the tray got no item within two seconds"
no_tray_icon() { ! icon_geometry; }
wait_for 20 no_tray_icon || fail "the tray kept its icon beside the item"
no_standing_window || fail "a minimized window stands although the panel shows the item"

stop_sni_host
wait_for 20 icon_geometry || fail "the icon did not come back to the tray within two seconds"
no_standing_window || fail "a minimized window stands although the tray shows the icon"
exit_by_menu
echo "the item took the icon's place while the panel was there, and the tray got it back"
