#!/usr/bin/env bash
# Builds mopkit if needed and runs it in the directory you are in.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
mopkit_build "$MOPKIT_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$MOPKIT_ROOT/build/app/mopkit" "$@"
