#!/usr/bin/env bash
# Builds everything and runs every test. Extra arguments go to cmake.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
MOPKIT_PACKAGES+=("${MOPKIT_TEST_PACKAGES[@]}")
build_dir="${MOPKIT_BUILD_DIR:-$MOPKIT_ROOT/build}"
mopkit_build "$build_dir" -DMOPKIT_TESTS=ON "$@"
ctest --test-dir "$build_dir" -j "$(nproc)" --output-on-failure --no-tests=error
