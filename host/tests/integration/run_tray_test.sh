#!/usr/bin/env bash
# The tray as the desktop sees it: the real host (test page bundle) under Xvfb and a private D-Bus
# session, with a StatusNotifierWatcher stand-in that appears after the host has started. Checks
# the registration, the menu read back over dbusmenu against the table (Spanish labels), the
# tooltip, Activate showing the main window, and menu items doing their actions.
# Usage: run_tray_test.sh PATH/TO/veltumo-test-host PATH/TO/tray-probe
set -uo pipefail

host=$(realpath "$1")
probe=$(realpath "$2")
source "$(dirname "$0")/harness.sh"
use_hidden_host_defaults
touch "$work/watcher.log"

menu_is() { [ "$("$probe" menu "$service" 2>/dev/null)" = "$1" ]; }

"$host" >"$work/host.out" 2>&1 &
host_pid=$!
pids+=("$host_pid")
check "the page has sent its tray summary" eventually 40 logged "tray ok"
check "start minimized keeps the window hidden" logged "visibility hidden"

# The desktop's watcher comes after the host: the host registers its item once it appears.
"$probe" watch "$work/watcher.log" &
pids+=($!)
check "the item registers with a watcher that appears later" \
  eventually 10 grep -q '^registered org.kde.StatusNotifierItem-' "$work/watcher.log"
service=$(sed -n 's/^registered \([^ ]*\) by .*/\1/p' "$work/watcher.log" | head -n1)

expected_menu='!FOCUS 24:50
-
Pausar
Saltar etapa
Ocultar Mini Timer
-
Abrir Veltumo
Salir'
check "the menu read over dbusmenu is the table's, in Spanish" eventually 5 menu_is "$expected_menu"
check "the tooltip is the status" test "$("$probe" tooltip "$service")" = "FOCUS 24:50"
check "the item is active" test "$("$probe" status "$service")" = "Active"

"$probe" activate "$service"
check "Activate (left click) shows the main window" eventually 10 logged "visibility visible"

"$probe" click "$service" "Ocultar Mini Timer"
check "the hide item hides the mini timer and the menu offers to show it" \
  eventually 5 menu_is "${expected_menu/Ocultar Mini Timer/Mostrar Mini Timer}"

"$probe" click "$service" "Salir"
check "the quit item ends the host with code 0" eventually 10 bash -c "! kill -0 $host_pid 2>/dev/null"
wait "$host_pid"
check "the exit code is 0" test $? -eq 0
check "the watcher missing at start-up was logged once" \
  test "$(grep -c 'no StatusNotifierWatcher' "$work/host.out")" -eq 1

if [ "$failed" -ne 0 ]; then
  echo "--- page log"; cat "$VELTUMO_TEST_LOG"
  echo "--- watcher log"; cat "$work/watcher.log"
  echo "--- host output"; cat "$work/host.out"
fi
echo "tray: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
