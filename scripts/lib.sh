# Shared steps of ./run and ./test: install what is missing and rebuild only what changed.
# Sourced, not run. Every step is idempotent and fast when nothing changed.

VELTUMO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VELTUMO_BUILD_DIR=${VELTUMO_BUILD_DIR:-$VELTUMO_ROOT/build}
STAMPS=$VELTUMO_ROOT/.stamps

log() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }

ensure_system_packages() {
  "$VELTUMO_ROOT/scripts/install-deps"
}

# Hash of the given files and folders (contents and names), ignoring build output.
tree_hash() {
  (cd "$VELTUMO_ROOT" && find "$@" -type f \
      -not -path '*/node_modules/*' -not -path '*/dist/*' -not -path '*/dist-desktop/*' \
      -print0 2>/dev/null | sort -z | xargs -0 sha256sum 2>/dev/null) | sha256sum | cut -d' ' -f1
}

# `npm ci` in a folder that has a package-lock.json, only when the lock file changed.
ensure_npm() {
  local dir=$1
  [ -f "$VELTUMO_ROOT/$dir/package-lock.json" ] || return 0
  mkdir -p "$STAMPS"
  local stamp="$STAMPS/npm-$(echo "$dir" | tr '/' '_')"
  local want
  want=$(sha256sum "$VELTUMO_ROOT/$dir/package-lock.json" | cut -d' ' -f1)
  if [ -d "$VELTUMO_ROOT/$dir/node_modules" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$want" ]; then
    return 0
  fi
  log "npm ci in $dir"
  (cd "$VELTUMO_ROOT/$dir" && npm ci --no-audit --no-fund --loglevel=error >&2)
  echo "$want" >"$stamp"
}

# Builds the web edition (ui/dist) and the desktop edition (ui/dist-desktop) when the UI sources changed.
build_ui() {
  [ -f "$VELTUMO_ROOT/ui/package.json" ] || return 0
  ensure_npm ui
  mkdir -p "$STAMPS"
  local want
  want=$(tree_hash ui)
  if [ -d "$VELTUMO_ROOT/ui/dist" ] && [ -d "$VELTUMO_ROOT/ui/dist-desktop" ] &&
     [ "$(cat "$STAMPS/ui-build" 2>/dev/null)" = "$want" ]; then
    return 0
  fi
  log "building the UI"
  (cd "$VELTUMO_ROOT/ui" && npm run --silent build >&2 && npm run --silent build:desktop >&2)
  echo "$want" >"$STAMPS/ui-build"
}

# Configures once, then lets CMake and Ninja rebuild only what changed.
build_cpp() {
  if [ ! -f "$VELTUMO_BUILD_DIR/build.ninja" ]; then
    log "configuring the C++ build"
    cmake -S "$VELTUMO_ROOT" -B "$VELTUMO_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
  fi
  log "building host and server"
  cmake --build "$VELTUMO_BUILD_DIR" -j "$(nproc)" "$@" >&2
}

# Builds the installable .deb with CPack from the same build and prints its path.
build_package() {
  build_cpp || return 1
  log "building the package"
  local out
  out=$(cd "$VELTUMO_BUILD_DIR" && cpack -G DEB 2>&1) || { printf '%s\n' "$out" >&2; return 1; }
  local deb
  deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' <<<"$out" | tail -n 1)
  if [ -z "$deb" ] || [ ! -f "$deb" ]; then
    printf '%s\n' "$out" >&2
    return 1
  fi
  printf '%s\n' "$deb"
}
