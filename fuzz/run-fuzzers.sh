#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each one for a
# fixed time (FUZZ_SECONDS, 30 by default) over its seed corpus. New inputs
# go to a scratch folder, so the corpus in the repository stays as it is.
# shellcheck source=SCRIPTDIR/../scripts/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
MOPKIT_PACKAGES+=(clang libclang-rt-14-dev)
build_dir="${MOPKIT_FUZZ_BUILD_DIR:-$MOPKIT_ROOT/build-fuzz}"
CC=clang CXX=clang++ mopkit_build "$build_dir" -DMOPKIT_FUZZ=ON -DMOPKIT_TESTS=OFF \
  -DMOPKIT_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
seconds="${FUZZ_SECONDS:-30}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for target in key_decoder dos_names packet_reader; do
  mkdir -p "$scratch/$target"
  echo "Fuzzing $target for $seconds s" >&2
  "$build_dir/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$scratch/" "$scratch/$target" "$MOPKIT_ROOT/fuzz/corpus/$target" 2>&1 |
    tail -n 40 >&2 || { echo "fuzz target $target failed" >&2; exit 1; }
done
