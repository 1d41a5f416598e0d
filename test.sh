#!/usr/bin/env bash
# Builds everything and runs the tests: every one, or with -R PATTERN only the
# ones whose ctest name matches that regular expression, and with -E PATTERN
# not the ones whose name matches (either may be given more than once: any of
# its patterns matching counts). Every other argument goes to cmake
# (-DMOPKIT_WERROR=ON, ...).
# shellcheck source=SCRIPTDIR/scripts/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
MOPKIT_PACKAGES+=("${MOPKIT_TEST_PACKAGES[@]}")
build_dir="${MOPKIT_BUILD_DIR:-$MOPKIT_ROOT/build}"
cmake_options=()
included=""
excluded=""
while [ $# -gt 0 ]; do
  case "$1" in
    -R | -E)
      if [ $# -lt 2 ] || [ -z "$2" ]; then
        echo "test.sh: $1 needs a pattern" >&2
        exit 2
      fi
      # ctest keeps only the last -R and the last -E: they are joined instead.
      if [ "$1" = -R ]; then
        included="${included:+$included|}$2"
      else
        excluded="${excluded:+$excluded|}$2"
      fi
      shift
      ;;
    *) cmake_options+=("$1") ;;
  esac
  shift
done
ctest_filters=()
[ -n "$included" ] && ctest_filters+=(-R "$included")
[ -n "$excluded" ] && ctest_filters+=(-E "$excluded")
# A folder left from a checkout at another path is made again from scratch.
mopkit_forget_moved_build "$build_dir"
progress=()
if [ ! -f "$build_dir/build.ninja" ]; then
  echo "Building MOPKIT and its tests, once, a few minutes" >&2
  progress=(--progress)
fi
mopkit_build "${progress[@]}" "$build_dir" -DMOPKIT_TESTS=ON "${cmake_options[@]}"
# A filter that matches no test fails, as no tests at all would.
ctest --test-dir "$build_dir" -j "$(nproc)" --output-on-failure --no-tests=error \
  "${ctest_filters[@]}"
