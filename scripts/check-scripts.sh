#!/usr/bin/env bash
# Runs shellcheck over every shell script of the checkout (following what
# they source) and over the bash completion.
# shellcheck source=SCRIPTDIR/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
MOPKIT_PACKAGES=(shellcheck git)
mopkit_install_missing
cd "$MOPKIT_ROOT"
scripts=()
while IFS= read -r -d '' file; do
  # A script is named *.sh or starts with a shell's #! line.
  if [[ $file == *.sh ]] || head -n 1 -- "$file" | grep -Eq '^#!.*[/ ](ba)?sh$'; then
    scripts+=("$file")
  fi
done < <(git ls-files -z)
# The completion is sourced by bash and has no #! line of its own.
shellcheck -x "${scripts[@]}"
shellcheck --shell=bash packaging/mopkit.bash-completion
echo "Scripts: shellcheck is clean over ${scripts[*]} and the bash completion" >&2
