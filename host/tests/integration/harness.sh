# Shared set-up of the host integration scripts, sourced (without arguments) near their top. It first
# re-executes the sourcing script once, with its own arguments, under a private D-Bus session and X
# server; inside, it gives the script private HOME and XDG folders under $work, clean-up of the
# processes in $pids, the page log, and the check helpers.

if [ -z "${VELTUMO_INTEGRATION_INNER:-}" ]; then
  export VELTUMO_INTEGRATION_INNER=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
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
export VELTUMO_TEST_LOG=$work/page.log
touch "$VELTUMO_TEST_LOG"

# A host that starts hidden, pointed at a backend that is never reached, with no updater configured.
use_hidden_host_defaults() {
  echo '{"startMinimized":true}' >"$XDG_CONFIG_HOME/com.veltumo.app/desktop-preferences.json"
  export VELTUMO_BACKEND_URL=https://abc.backend.example
  unset VELTUMO_UPDATER_ENDPOINT VELTUMO_UPDATER_PUBLIC_KEY
}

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
