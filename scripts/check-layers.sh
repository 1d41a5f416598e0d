#!/usr/bin/env bash
# Checks every include against the build's target graph (see check_layers.py).
# shellcheck source=SCRIPTDIR/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
MOPKIT_PACKAGES+=(python3)
mopkit_install_missing
graph_dir="$(mktemp -d)"
trap 'rm -rf "$graph_dir"' EXIT
cmake -S "$MOPKIT_ROOT" -B "$graph_dir/build" -G Ninja -DMOPKIT_TESTS=OFF -DMOPKIT_BENCH=OFF \
  --graphviz="$graph_dir/targets.dot" >/dev/null
python3 "$MOPKIT_ROOT/scripts/check_layers.py" "$MOPKIT_ROOT" "$graph_dir/targets.dot"
echo "Layers: every include runs down a declared link" >&2
