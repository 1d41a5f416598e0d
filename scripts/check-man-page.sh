#!/usr/bin/env bash
# Checks the man page with mandoc's lint and with man's own warnings.
# shellcheck source=SCRIPTDIR/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
MOPKIT_PACKAGES=(mandoc man-db groff-base)
mopkit_install_missing
page="$MOPKIT_ROOT/mopkit.1"
findings="$(mandoc -T lint "$page" 2>&1)" || true
findings+="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)" || true
if [ -n "$findings" ]; then
  echo "$findings" >&2
  echo "check-man-page: mopkit.1 has the findings above" >&2
  exit 1
fi
echo "Man page: mandoc -T lint and man --warnings report nothing" >&2
