#!/usr/bin/env bash
# Builds the program and the terminal benchmark, then runs it.
# Usage: bench/run-terminal-bench.sh [build-dir [section...]]   (default: build, every section)
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-build}"
shift || true
case "$build" in
  /*) ;;
  *) build="$repo/$build" ;;
esac
cmake -S "$repo" -B "$build" -G Ninja -DMOPKIT_TESTS=ON -DMOPKIT_BENCH=ON >/dev/null
ninja -C "$build" mopkit terminal_bench
exec "$build/bench/terminal_bench" "$@"
