#!/usr/bin/env bash
# Checks every tracked C++ source and header against the repository's
# .clang-format with clang-format --dry-run -Werror, as Debian 12's
# clang-format (version 14) lays them out.
# shellcheck source=SCRIPTDIR/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
MOPKIT_PACKAGES=(clang-format git)
mopkit_install_missing
cd "$MOPKIT_ROOT"
# Another version lays some code out otherwise: moving to one is a change of
# its own, with the tree formatted again.
version="$(clang-format --version | sed -n 's/.*clang-format version \([0-9]*\)\..*/\1/p')"
if [ "$version" != 14 ]; then
  echo "check-format: the tree is laid out by clang-format 14, this one is ${version:-unknown}" >&2
  exit 1
fi
files=()
while IFS= read -r -d '' file; do
  # A tracked file deleted in the checkout is not checked.
  if [ -e "$file" ]; then files+=("$file"); fi
done < <(git ls-files -z -- '*.cpp' '*.h')
if ! clang-format --dry-run -Werror --style=file "${files[@]}"; then
  echo "check-format: clang-format would change the files above (clang-format -i FILE lays one out)" >&2
  exit 1
fi
echo "Format: clang-format $version would change none of the ${#files[@]} C++ files" >&2
