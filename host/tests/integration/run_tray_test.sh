#!/usr/bin/env bash
# The tray as the desktop sees it: the real host (test page bundle) under Xvfb and a private D-Bus
# session, with a StatusNotifierWatcher stand-in that appears after the host has started. Checks
# the registration, the menu read back over dbusmenu against the table (Spanish labels), the
# tooltip, Activate showing the main window, and menu items doing their actions.
# Usage: run_tray_test.sh PATH/TO/veltumo-test-host PATH/TO/tray-probe
set -uo pipefail

host=$(realpath "$1")
probe=$(realpath "$2")
if [ -z "${VELTUMO_TRAY_TEST_INNER:-}" ]; then
  export VELTUMO_TRAY_TEST_INNER=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$host" "$probe"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
export XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME/com.veltumo.app" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
echo '{"startMinimized":true}' >"$XDG_CONFIG_HOME/com.veltumo.app/desktop-preferences.json"
export VELTUMO_TEST_LOG=$work/page.log VELTUMO_BACKEND_URL=https://abc.backend.example
unset VELTUMO_UPDATER_ENDPOINT VELTUMO_UPDATER_PUBLIC_KEY
touch "$VELTUMO_TEST_LOG" "$work/watcher.log"

passed=0
failed=0
check() {  # check NAME CONDITION-COMMAND...
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
  fi
}
eventually() {  # eventually SECONDS COMMAND...: retries until the command succeeds
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}
logged() { grep -qxF -- "$1" "$VELTUMO_TEST_LOG"; }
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
