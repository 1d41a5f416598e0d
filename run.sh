#!/usr/bin/env bash
# Builds the program if needed, in a folder of its own so that these settings
# never reach the test build, and runs it in the directory you are in.
# shellcheck source=SCRIPTDIR/scripts/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
build_dir="$MOPKIT_ROOT/build-run"
# A folder left from a checkout at another path holds no binary of this one.
mopkit_forget_moved_build "$build_dir"
progress=()
if [ ! -x "$build_dir/app/mopkit" ]; then
  echo "Building MOPKIT, once, about a minute" >&2
  progress=(--progress)
fi
mopkit_build "${progress[@]}" --target mopkit "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMOPKIT_TESTS=OFF -DMOPKIT_BENCH=OFF
exec "$build_dir/app/mopkit" "$@"
