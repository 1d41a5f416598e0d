#!/usr/bin/env bash
# Builds everything and runs every test. Extra arguments go to cmake.
# shellcheck source=SCRIPTDIR/scripts/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
MOPKIT_PACKAGES+=("${MOPKIT_TEST_PACKAGES[@]}")
build_dir="${MOPKIT_BUILD_DIR:-$MOPKIT_ROOT/build}"
# A folder left from a checkout at another path is made again from scratch.
mopkit_forget_moved_build "$build_dir"
progress=()
if [ ! -f "$build_dir/build.ninja" ]; then
  echo "Building MOPKIT and its tests, once, a few minutes" >&2
  progress=(--progress)
fi
mopkit_build "${progress[@]}" "$build_dir" -DMOPKIT_TESTS=ON "$@"
ctest --test-dir "$build_dir" -j "$(nproc)" --output-on-failure --no-tests=error
