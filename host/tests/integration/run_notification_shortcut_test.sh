#!/usr/bin/env bash
# Clickable notifications and global shortcuts with the real host (test page bundle) under Xvfb
# and a private D-Bus session: a notification-server stand-in that clicks each notification, and
# xdotool pressing the default shortcut keys.
# Usage: run_notification_shortcut_test.sh PATH/TO/veltumo-test-host PATH/TO/notification-standin
set -uo pipefail

host=$(realpath "$1")
standin=$(realpath "$2")
if [ -z "${VELTUMO_NOTIFY_TEST_INNER:-}" ]; then
  export VELTUMO_NOTIFY_TEST_INNER=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$host" "$standin"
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
touch "$VELTUMO_TEST_LOG" "$work/notifications.log"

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
eventually() {  # eventually SECONDS COMMAND...
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}
logged() { grep -qxF -- "$1" "$VELTUMO_TEST_LOG"; }

"$standin" "$work/notifications.log" &
pids+=($!)
eventually 10 grep -qx serving "$work/notifications.log" || { echo "no notification stand-in"; exit 1; }

"$host" >"$work/host.out" 2>&1 &
pids+=($!)
check "start minimized keeps the window hidden" eventually 40 logged "visibility hidden"
check "a server offering actions grants the notification permission" eventually 20 \
  logged "notification-permission true true"
check "the notification reaches the server with a default action" eventually 20 \
  grep -qxF "notify Focus done|Time for a break|default" "$work/notifications.log"
check "clicking it shows the main window" eventually 10 logged "visibility visible"

check "the shortcuts are listened for" eventually 10 logged "notification sent"
xdotool key ctrl+alt+space
check "Ctrl+Alt+Space reaches the page as toggle-timer" eventually 10 logged 'shortcut "toggle-timer"'
xdotool key ctrl+alt+s
sleep 0.5
check "the other shortcuts are handled in the host, not sent to the page" \
  test "$(grep -c '^shortcut' "$VELTUMO_TEST_LOG")" -eq 1

if [ "$failed" -ne 0 ]; then
  echo "--- page log"; cat "$VELTUMO_TEST_LOG"
  echo "--- notifications"; cat "$work/notifications.log"
  echo "--- host output"; cat "$work/host.out"
fi
echo "notifications and shortcuts: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
