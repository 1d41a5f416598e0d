#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ and runs each one for a
# fixed time (FUZZ_SECONDS, 30 by default) over its seed corpus. New inputs
# go to a scratch folder, so the corpus in the repository stays as it is. An
# input that fails a target is kept in build-fuzz/artifacts/ as
# TARGET-crash-SHA1 (or -leak-, -timeout-, -oom-), and the log names it and,
# for a small one, spells it out in base64, so that the log alone is enough
# to run it again.
# shellcheck source=SCRIPTDIR/../scripts/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
# libclang-rt-dev brings libFuzzer and the sanitizers' runtimes for the
# default clang's version.
MOPKIT_PACKAGES+=(clang libclang-rt-dev)
build_dir="${MOPKIT_FUZZ_BUILD_DIR:-$MOPKIT_ROOT/build-fuzz}"
CC=clang CXX=clang++ mopkit_build "$build_dir" -DMOPKIT_FUZZ=ON -DMOPKIT_TESTS=OFF \
  -DMOPKIT_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
seconds="${FUZZ_SECONDS:-30}"
artifacts="$build_dir/artifacts"
mkdir -p "$artifacts"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Inputs up to this size are printed whole.
printed_size=4096

# report_failure TARGET LOG: the sanitizer's or libFuzzer's report, and each
# input that the run wrote out.
report_failure() {
  local target="$1" log="$2" fuzzer="$build_dir/fuzz/${1}_fuzz"
  # From the report's first line on; what came before is the run's progress.
  local report
  report="$(sed -n '/^==[0-9]*==\|runtime error:\|^ERROR: libFuzzer/,$p' "$log")"
  if [ -n "$report" ]; then echo "$report" >&2; else tail -n 60 "$log" >&2; fi
  local inputs
  inputs="$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log")"
  if [ -z "$inputs" ]; then
    echo "fuzz target $target failed and wrote out no input" >&2
    return
  fi
  local input size
  while IFS= read -r input; do
    size="$(stat -c %s -- "$input")"
    echo "fuzz target $target failed on $input ($size bytes); to run it again:" >&2
    echo "  $fuzzer $input" >&2
    if [ "$size" -le "$printed_size" ]; then
      echo "the input in base64 (base64 -d >input makes it again):" >&2
      base64 -w 76 -- "$input" >&2
    fi
  done <<<"$inputs"
}

for target in key_decoder dos_names packet_reader launcher_options host_path_quoting element_scanner; do
  mkdir -p "$scratch/$target"
  echo "Fuzzing $target for $seconds s" >&2
  log="$scratch/$target.log"
  if "$build_dir/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$scratch/$target" \
    "$MOPKIT_ROOT/fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
  else
    report_failure "$target" "$log"
    exit 1
  fi
done
