#!/usr/bin/env bash
# Starts the real host (test page bundle) under Xvfb and a private D-Bus session and checks, from
# what the page logs: commands answered, a bridge argument error arriving as a plain string, events
# reaching the page, refused navigation, the mini timer window opening on its own page, launch at
# log-in and taskbar progress, and a second launch with a veltumo:// URL handed to the first
# instance, which shows its hidden window. No StatusNotifierWatcher and no notification server are
# on this bus, and no updater is configured.
# Usage: run_bridge_test.sh PATH/TO/veltumo-test-host
set -uo pipefail

host=$(realpath "$1")
source "$(dirname "$0")/harness.sh"
# Start minimized, so that only the second launch's deep link shows the window.
use_hidden_host_defaults

wait_for() {  # wait_for LINE [SECONDS]
  local deadline=$((SECONDS + ${2:-20}))
  while [ $SECONDS -lt $deadline ]; do
    logged "$1" && return 0
    kill -0 "$host_pid" 2>/dev/null || { logged "$1"; return; }
    sleep 0.1
  done
  return 1
}

"$host" >"$work/host.out" 2>&1 &
host_pid=$!
pids+=("$host_pid")

check "page loads with the host object injected first" wait_for "ready" 40
check "window label, runtime and config" \
  logged "host window=main runtime=desktop backend=https://abc.backend.example"
check "start minimized keeps the window hidden" logged "visibility hidden"
check "a command answers JSON" logged 'version "0.6.14"'
check "no launch URLs on a plain launch" logged 'launch-urls []'
check "no notification server: permission neither granted nor given on request" \
  logged "notification-permission false false"
check "argument errors reject with the plain bridge string" logged \
  'sync-error string invalid args for command "sync_mini_timer": field "sync.snapshot.sessionKey" is missing'
check "a signed-in sync in mode always is accepted" logged "mini-sync ok"
check "the mini timer window opens on its own page" \
  wait_for "host window=mini-timer runtime=desktop backend=https://abc.backend.example"
check "the mini timer page reads the stored snapshot" wait_for "mini-timer snapshot user-1:1"
# The real size on the X server (frameless, so the outer size is the inner one).
mini_timer_size() {
  xdotool search --name '^Veltumo Mini Timer$' getwindowgeometry 2>/dev/null |
    sed -n 's/^ *Geometry: //p' | head -n 1
}
check "the mini timer window is 360 x 110" eventually 10 test "$(mini_timer_size)" = "360x110"
check "launch at log-in answers the state read back" logged "autostart true"
check "the autostart entry starts the host with --autostart" \
  grep -q -- '" --autostart$' "$XDG_CONFIG_HOME/autostart/com.veltumo.app.desktop"
check "taskbar progress is sent" logged "taskbar ok"
check "the tray takes a summary without a StatusNotifierWatcher on the bus" logged "tray ok"
check "the host logs once that the tray icon is not shown" \
  test "$(grep -c 'no StatusNotifierWatcher' "$work/host.out")" -eq 1
check "an unconfigured updater rejects its check" logged "updater-check-error updater not configured"
check "the opener refuses foreign addresses" logged \
  "open-error string open_url refused: only the backend's https sign-in addresses can be opened"
check "messages without the bridge key are refused" \
  logged "raw {\"error\":\"the desktop bridge only answers the app's own pages\"}"
check "navigation to another origin is refused" \
  wait_for "still-here veltumo-app://localhost/index.html" 10

"$host" "veltumo://auth/callback?code=abcdefgh" >"$work/second.out" 2>&1
second_status=$?
check "the second launch exits 0" test "$second_status" -eq 0
check "the first instance raises the deep-link event" \
  wait_for 'deep-link ["veltumo://auth/callback?code=abcdefgh"]'
check "the first instance shows its window" wait_for "visibility visible"
check "the first instance is still running" kill -0 "$host_pid"

dbus-send --session --type=signal /org/freedesktop/login1 \
  org.freedesktop.login1.Manager.PrepareForSleep boolean:true
dbus-send --session --type=signal /org/freedesktop/login1 \
  org.freedesktop.login1.Manager.PrepareForSleep boolean:false
check "waking up emits runtime-resumed with a null payload" wait_for "resumed null"
sleep 0.3
check "going to sleep emits nothing and unlisten works" \
  test "$(grep -c '^resumed\|^unlistened' "$VELTUMO_TEST_LOG")" -eq 1

if [ "$failed" -ne 0 ]; then
  echo "--- page log"; cat "$VELTUMO_TEST_LOG"
  echo "--- host output"; cat "$work/host.out"
  echo "--- second launch output"; cat "$work/second.out"
fi
echo "bridge: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
