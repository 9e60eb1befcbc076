#!/usr/bin/env bash
# A StatusNotifierItem panel started after the program, which found no notification area of any
# kind: within two seconds the item registers and the minimized window goes; the item shows the
# face and the menu at once.
source "$(dirname "$0")/fixture.sh"
source "$(dirname "$0")/panels.sh"
start_display
start_program

# Start-up is not what is checked here: the sanitizer build on a busy machine may take its time.
wait_for 100 standing_window || fail "without a panel no minimized window stands for the program"
start_sni_host
registered() { sni_registered_since 1; }
wait_for 20 registered || fail "the panel started later got no item within two seconds"
wait_for 20 no_standing_window || fail "the minimized window stayed with the panel there"
wait_for 30 item_face_matches 24x24 || fail "the item's 24x24 pixmap is not the face at that size"
exported=$(/usr/bin/python3 "$sni_host" menu "$sni_service" "$sni_path" 2>&1) ||
    fail "the item's menu cannot be read: $exported"
[[ $exported == 設定画面\(_F\)$'\n'* && $exported == *$'\n'終了\(_X\) ]] ||
    fail "the exported menu reads
$exported"
end_by_exported_menu
echo "the panel that came later got the item within two seconds, and the window went"
