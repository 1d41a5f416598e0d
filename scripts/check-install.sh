#!/usr/bin/env bash
# Installs the run command's build with cmake --install into a temporary
# prefix, as the README says, runs what it installed, and uninstalls it again
# from the install manifest.
# shellcheck source=SCRIPTDIR/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

fail() {
  echo "check-install: $*" >&2
  exit 1
}

MOPKIT_PACKAGES=(man-db)
mopkit_install_missing
bash "$MOPKIT_ROOT/run.sh" --version >/dev/null || fail "run.sh --version failed"
build_dir="$MOPKIT_ROOT/build-run"
manifest="$build_dir/install_manifest.txt"
prefix="$(mktemp -d)"
# cmake --install writes its manifest over the one of your own install, which
# the README's uninstall reads: that one is put back.
saved="$(mktemp)"
had_manifest=false
[ -f "$manifest" ] && cp -- "$manifest" "$saved" && had_manifest=true
restore() {
  if $had_manifest; then cp -- "$saved" "$manifest"; else rm -f -- "$manifest"; fi
  rm -rf -- "$prefix" "$saved"
}
trap restore EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
version_line="$("$prefix/bin/mopkit" --version | head -n 1)" || fail "the installed mopkit --version failed"
[[ "${version_line,,}" == mopkit* ]] || fail "the installed mopkit --version printed: $version_line"
for file in share/man/man1/mopkit.1.gz share/bash-completion/completions/mopkit \
  share/doc/mopkit/LICENSE libexec/mopkit/mopkit-packet-reader; do
  [ -f "$prefix/$file" ] || fail "cmake --install did not install $file"
done
# man finds the page from PATH, as it does for ~/.local.
[ "$(PATH="$prefix/bin:$PATH" MANPATH='' man -w mopkit)" = "$prefix/share/man/man1/mopkit.1.gz" ] ||
  fail "man does not find the installed page from PATH"

xargs -d '\n' rm -f -- <"$manifest"
left="$(find "$prefix" -type f)"
[ -z "$left" ] || fail "the manifest did not name: $left"
echo "Installed build-run into a prefix with cmake --install, ran it and uninstalled it" >&2
