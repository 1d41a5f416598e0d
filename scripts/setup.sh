# Sourced by run.sh and test.sh: installs what is missing, then configures and
# builds into the given directory. Output goes to a log unless the build fails.
set -euo pipefail

MOPKIT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MOPKIT_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev
  libbenchmark-dev libncurses-dev libvterm-dev)

mopkit_install_missing() {
  local missing=()
  for package in "${MOPKIT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2
}

# mopkit_build BUILD_DIR [cmake options...]
mopkit_build() {
  local build_dir="$1"
  shift
  mopkit_install_missing
  local log="$build_dir.log"
  if ! { cmake -S "$MOPKIT_ROOT" -B "$build_dir" -G Ninja "$@" &&
    cmake --build "$build_dir"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "Build failed; the log is in $log" >&2
    return 1
  fi
}
