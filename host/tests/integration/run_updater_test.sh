#!/usr/bin/env bash
# The self-updater end to end: a local release server on loopback, packages signed with the real
# minisign tool, and the real host (test page bundle, copied to a folder of its own because an
# install replaces it). A tampered package is refused and the program stays, so does one larger
# than the download limit; a valid one replaces the program, which is then started in the host's
# place.
# Usage: run_updater_test.sh PATH/TO/veltumo-test-host PATH/TO/release-server
set -uo pipefail

host=$(realpath "$1")
server=$(realpath "$2")
source "$(dirname "$0")/harness.sh"
mkdir -p "$work/app" "$work/releases/desktop/internal"

no_downloads_left() { [ -z "$(ls -A "$XDG_CACHE_HOME/com.veltumo.app/updates" 2>/dev/null)" ]; }

# The release: a key pair, and a "program" that records that it was started in the host's place.
releases=$work/releases
minisign -G -W -p "$work/release.pub" -s "$work/release.key" >/dev/null
printf '#!/bin/sh\necho "relaunched as the new version" >>"$VELTUMO_TEST_LOG"\n' >"$releases/veltumo-9.0.0"
minisign -S -s "$work/release.key" -m "$releases/veltumo-9.0.0" -x "$work/package.minisig" \
  -t "veltumo 9.0.0" >/dev/null
{ cat "$releases/veltumo-9.0.0"; echo "# one more line"; } >"$releases/veltumo-9.0.0-tampered"
signature=$(base64 -w0 "$work/package.minisig")
size=$(stat -c %s "$releases/veltumo-9.0.0")
manifest() {  # manifest PACKAGE-FILE-NAME
  printf '{"version":"9.0.0","notes":"Integration release","pub_date":"2026-12-01T10:00:00Z",'
  printf '"platforms":{"linux-x86_64":{"url":"http://127.0.0.1:%s/%s","signature":"%s"}}}' \
    "$port" "$1" "$signature"
}

"$server" "$releases" "$work/port" >"$work/server.out" 2>&1 &
pids+=($!)
eventually 10 test -s "$work/port" || { echo "the release server did not start"; exit 1; }
port=$(cat "$work/port")
export VELTUMO_UPDATER_ENDPOINT=http://127.0.0.1:$port/desktop/internal/latest.json
export VELTUMO_UPDATER_PUBLIC_KEY=$(base64 -w0 "$work/release.pub")
cp "$host" "$work/app/veltumo"
program=$work/app/veltumo

# A tampered package: refused, deleted, never installed.
manifest veltumo-9.0.0-tampered >"$releases/desktop/internal/latest.json"
"$program" >"$work/host1.out" 2>&1 &
first=$!
pids+=("$first")
check "the check offers the newer release" \
  eventually 40 logged "updater-offer 9.0.0 0.6.14 Integration release"
check "a tampered package is refused" \
  eventually 20 logged "updater-download-error update signature is invalid"
check "it cannot be installed" eventually 10 \
  logged "updater-install-error the update has not been downloaded and verified"
check "the program is unchanged" cmp -s "$host" "$program"
check "the refused download is deleted" no_downloads_left
kill "$first" && wait "$first" 2>/dev/null
: >"$VELTUMO_TEST_LOG"

# A package larger than the download limit: stopped, deleted, never installed.
manifest veltumo-9.0.0 >"$releases/desktop/internal/latest.json"
VELTUMO_UPDATER_MAX_DOWNLOAD_BYTES=$((size - 1)) "$program" >"$work/host-limit.out" 2>&1 &
limited=$!
pids+=("$limited")
check "a package past the download limit is stopped" eventually 40 logged \
  "updater-download-error the update package is larger than the download limit of $((size - 1)) bytes"
check "the stopped download cannot be installed" eventually 10 \
  logged "updater-install-error the update has not been downloaded and verified"
check "the stopped download is deleted" no_downloads_left
check "the program is unchanged after the stopped download" cmp -s "$host" "$program"
kill "$limited" && wait "$limited" 2>/dev/null
: >"$VELTUMO_TEST_LOG"

# A valid package: downloaded with progress events, verified, installed, started.
manifest veltumo-9.0.0 >"$releases/desktop/internal/latest.json"
"$program" >"$work/host2.out" 2>&1 &
second=$!
pids+=("$second")
check "the valid package downloads and verifies" eventually 40 logged "updater-download ok"
check "progress events: Started with the length, chunks adding up, Finished" \
  eventually 5 logged "updater-events Started $size $size Finished true"
check "the new version is started in the host's place" \
  eventually 20 logged "relaunched as the new version"
check "the program file is the package" cmp -s "$releases/veltumo-9.0.0" "$program"
check "the program is still executable" test -x "$program"
check "nothing is left next to the program" test "$(ls -A "$work/app")" = "veltumo"
check "no download is left" no_downloads_left
wait "$second"
check "the process ends with the new program's exit code 0" test $? -eq 0

if [ "$failed" -ne 0 ]; then
  echo "--- page log"; cat "$VELTUMO_TEST_LOG"
  echo "--- release server"; cat "$work/server.out"
  echo "--- host output (tampered)"; cat "$work/host1.out"
  echo "--- host output (download limit)"; cat "$work/host-limit.out"
  echo "--- host output (valid)"; cat "$work/host2.out"
fi
echo "updater: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
