#!/usr/bin/env bash
# check-package.sh BUILD_DIR: makes the Debian package in BUILD_DIR and checks
# what is in it; as root also installs it, runs it and removes it again.
set -euo pipefail

fail() {
  echo "check-package: $*" >&2
  exit 1
}

[ $# -eq 1 ] || fail "usage: check-package.sh BUILD_DIR"
build_dir="$(cd "$1" 2>/dev/null && pwd)" || fail "there is no folder $1"
cache="$build_dir/CMakeCache.txt"
[ -f "$cache" ] || fail "$build_dir is not a configured build folder"
cached() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
# A debug or sanitized binary is not one to ship. No type is the project's
# default, RelWithDebInfo.
case "$(cached CMAKE_BUILD_TYPE)" in
  "" | Release | RelWithDebInfo) ;;
  *) fail "$build_dir is a $(cached CMAKE_BUILD_TYPE) build; package a Release or RelWithDebInfo one" ;;
esac
[ "$(cached MOPKIT_SANITIZE)" != ON ] || fail "$build_dir is built with the sanitizers"

version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")"
deb="mopkit_${version}_$(dpkg --print-architecture).deb"
rm -f -- "$build_dir/$deb"
# cpack packs what is built and does not build it.
cmake --build "$build_dir" >/dev/null || fail "$build_dir does not build"
(cd "$build_dir" && cpack -G DEB) || fail "cpack failed"
[ -f "$build_dir/$deb" ] || fail "cpack did not make $deb"
echo "Made $build_dir/$deb"

contents="$(dpkg-deb -c "$build_dir/$deb")"
echo "$contents"
for file in usr/bin/mopkit usr/share/man/man1/mopkit.1.gz usr/share/doc/mopkit/copyright \
  usr/share/bash-completion/completions/mopkit; do
  grep -q " \./$file\$" <<<"$contents" || fail "$deb has no /$file"
done

# Waits for another apt or dpkg run to finish instead of failing at once.
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq)
unpacked="$(mktemp -d)"
installed=false
cleanup() {
  rm -rf -- "$unpacked"
  if $installed; then
    "${apt[@]}" remove mopkit >/dev/null
  fi
}
trap cleanup EXIT
dpkg-deb -x "$build_dir/$deb" "$unpacked"
file "$unpacked/usr/bin/mopkit" | grep -q ', stripped' || fail "/usr/bin/mopkit is not stripped"
gzip -t "$unpacked/usr/share/man/man1/mopkit.1.gz" || fail "the man page is not gzipped"

depends="$(dpkg-deb -f "$build_dir/$deb" Depends)"
echo "Depends: $depends"
needed=(libc6)
# The terminal library is named by its soname: libtinfo.so.6 comes in libtinfo6.
for soname in $(readelf -d "$unpacked/usr/bin/mopkit" |
  sed -n 's/.*(NEEDED).*\[\(lib\(tinfo\|ncurses\)[a-z]*\.so\.[0-9]*\)\]/\1/p'); do
  needed+=("${soname/.so./}")
done
for package in "${needed[@]}"; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends does not name $package"
done

# The completion offers every option after a '-'.
offered="$(bash -c 'compopt() { :; }
  source "$1"
  COMP_WORDS=(mopkit -) COMP_CWORD=1
  _mopkit
  echo "${COMPREPLY[*]}"' completion "$unpacked/usr/share/bash-completion/completions/mopkit")"
for option in --mono --lpt1 --tour -h --help -V --version -n --dry-run -q --quiet --trash -C \
  --directory --; do
  [[ " $offered " == *" $option "* ]] || fail "the bash completion does not offer $option"
done

if command -v lintian >/dev/null; then
  lintian "$build_dir/$deb" || echo "check-package: lintian's findings above are not checked" >&2
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Not root: the package is not installed"
  exit 0
fi
# Installing over a mopkit already there and removing it after would not leave
# the machine as it was.
if dpkg-query -W -f='${Status}' mopkit 2>/dev/null | grep -q 'ok installed' ||
  [ -e /usr/bin/mopkit ]; then
  fail "mopkit is installed already; remove it before checking the package"
fi
would_install="$(cd "$build_dir" && apt-get install -s "./$deb" | sed -n 's/^Inst \([^ ]*\).*/\1/p')"
[ "$would_install" = mopkit ] ||
  fail "installing $deb would install more than mopkit: $(tr '\n' ' ' <<<"$would_install")"
installed=true
(cd "$build_dir" && "${apt[@]}" install "./$deb" >/dev/null) ||
  fail "apt-get could not install $deb"
[ "$(/usr/bin/mopkit --version)" = "MOPKIT $version" ] ||
  fail "/usr/bin/mopkit --version does not print MOPKIT $version"
[ -f /usr/share/man/man1/mopkit.1.gz ] || fail "the man page was not installed"
if command -v man >/dev/null; then
  man -w mopkit >/dev/null || fail "man does not find mopkit"
fi
installed=false
"${apt[@]}" remove mopkit >/dev/null || fail "apt-get could not remove mopkit"
[ ! -e /usr/bin/mopkit ] || fail "/usr/bin/mopkit is still there after the package was removed"
echo "Installed, ran and removed $deb"
