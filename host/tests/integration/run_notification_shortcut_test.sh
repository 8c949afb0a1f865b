#!/usr/bin/env bash
# Clickable notifications and global shortcuts with the real host (test page bundle) under Xvfb
# and a private D-Bus session: a notification-server stand-in that clicks each notification, and
# xdotool pressing the default shortcut keys; then a stand-in that never answers, while the
# window goes on answering.
# Usage: run_notification_shortcut_test.sh PATH/TO/veltumo-test-host PATH/TO/notification-standin
set -uo pipefail

host=$(realpath "$1")
standin=$(realpath "$2")
source "$(dirname "$0")/harness.sh"
use_hidden_host_defaults
touch "$work/notifications.log"

"$standin" "$work/notifications.log" &
standin_pid=$!
pids+=("$standin_pid")
eventually 10 grep -qx serving "$work/notifications.log" || { echo "no notification stand-in"; exit 1; }

"$host" >"$work/host.out" 2>&1 &
host_pid=$!
pids+=("$host_pid")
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

# A notification server that takes calls and never answers them: showing a notification waits
# for it off the GTK thread, so the page's later commands are answered meanwhile.
kill "$host_pid" "$standin_pid"
wait "$host_pid" "$standin_pid" 2>/dev/null
: >"$VELTUMO_TEST_LOG"
: >"$work/notifications.log"
"$standin" "$work/notifications.log" --never-answer &
pids+=($!)
eventually 10 grep -qx serving "$work/notifications.log" || { echo "no notification stand-in"; exit 1; }
"$host" >"$work/host-unanswered.out" 2>&1 &
pids+=($!)
check "the page starts with an unanswering server" eventually 40 logged "visibility hidden"
check "the notification is sent" eventually 20 logged "notification sent"
check "commands after it are answered while the server keeps the notification waiting" \
  eventually 10 logged "ready"
check "the notification went to the server" \
  eventually 10 test "$(grep -c '^asked GetCapabilities$' "$work/notifications.log")" -ge 3

if [ "$failed" -ne 0 ]; then
  echo "--- page log"; cat "$VELTUMO_TEST_LOG"
  echo "--- notifications"; cat "$work/notifications.log"
  echo "--- host output"; cat "$work/host.out"
  echo "--- host output (unanswering server)"; cat "$work/host-unanswered.out" 2>/dev/null
fi
echo "notifications and shortcuts: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
