# shellcheck shell=bash
# Sourced by run.sh, test.sh and the other scripts: installs what is missing,
# then configures and builds into the given directory. Output goes to a log
# unless the build fails.
set -euo pipefail

MOPKIT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# What building the program needs; a script that needs more adds to it, as
# test.sh adds MOPKIT_TEST_PACKAGES.
MOPKIT_PACKAGES=(cmake ninja-build g++ pkg-config libarchive-dev libncurses-dev)
# shellcheck disable=SC2034 # read by the scripts that source this one
MOPKIT_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev trash-cli)

# mopkit_apt ARGUMENTS...: apt-get as root (through sudo when not), with no
# questions, waiting for another apt or dpkg run to finish instead of failing.
mopkit_apt() {
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@"
}

# mopkit_install_missing: installs what of MOPKIT_PACKAGES is missing, with
# MOPKIT_INSTALL_OPTIONS for apt-get install.
MOPKIT_INSTALL_OPTIONS=()
mopkit_install_missing() {
  local missing=()
  for package in "${MOPKIT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing: ${missing[*]}" >&2
  mopkit_apt update -qq >&2
  mopkit_apt install -y -qq "${MOPKIT_INSTALL_OPTIONS[@]}" "${missing[@]}" >&2
}

# mopkit_forget_moved_build BUILD_DIR
# cmake refuses a build folder configured from a checkout at another path; one
# of ours is removed instead, so that it is made again from this checkout.
mopkit_forget_moved_build() {
  local build_dir="$1" cache="$1/CMakeCache.txt"
  [ -f "$cache" ] && grep -qx 'CMAKE_PROJECT_NAME:STATIC=mopkit' "$cache" || return 0
  local home
  home="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")"
  [ -n "$home" ] && [ "$home" -ef "$MOPKIT_ROOT" ] && return 0
  rm -rf -- "$build_dir"
}

# mopkit_build [--progress] [--target TARGET] BUILD_DIR [cmake options...]
# Builds every target unless one is named; with --progress the build's own
# output is shown on stderr as well as logged.
mopkit_build() {
  local progress=false target=all
  while [ $# -gt 0 ]; do
    case "$1" in
      --progress) progress=true ;;
      --target)
        target="$2"
        shift
        ;;
      *) break ;;
    esac
    shift
  done
  local build_dir="$1"
  shift
  mopkit_install_missing
  mopkit_forget_moved_build "$build_dir"
  local log="$build_dir.log"
  if ! {
    cmake -S "$MOPKIT_ROOT" -B "$build_dir" -G Ninja "$@" >"$log" 2>&1 &&
      if $progress; then
        cmake --build "$build_dir" --target "$target" 2>&1 | tee -a "$log" >&2
      else
        cmake --build "$build_dir" --target "$target" >>"$log" 2>&1
      fi
  }; then
    cat "$log" >&2
    echo "Build failed; the log is in $log" >&2
    return 1
  fi
}
