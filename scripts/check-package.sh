#!/usr/bin/env bash
# check-package.sh [OUT_DIR]: builds the Debian package with dpkg-buildpackage
# in a clean copy of the checkout's files (running the tests unless
# DEB_BUILD_OPTIONS holds nocheck), and again from its source package in
# another folder, and checks that the two builds made the same .deb files
# byte for byte; leaves the first build's .deb, .changes and .buildinfo, and
# the source package, in OUT_DIR (build-deb/ by default), runs lintian and
# hardening-check on them and checks what the package holds and needs; as root
# also installs it, runs it and its autopkgtest (debian/tests) and purges it
# again.
# shellcheck source=SCRIPTDIR/setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

fail() {
  echo "check-package: $*" >&2
  exit 1
}

[ $# -le 1 ] || fail "usage: check-package.sh [OUT_DIR]"
out_dir="${1:-$MOPKIT_ROOT/build-deb}"
mkdir -p -- "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"

# devscripts brings hardening-check. None of the recommendations is needed.
MOPKIT_PACKAGES=(dpkg-dev debhelper devscripts lintian git man-db autopkgtest)
MOPKIT_INSTALL_OPTIONS=(--no-install-recommends)
mopkit_install_missing

version="$(dpkg-parsechangelog -l "$MOPKIT_ROOT/debian/changelog" -S Version)"
project_version="$(sed -n 's/^project(mopkit VERSION \([^ ]*\) .*/\1/p' "$MOPKIT_ROOT/CMakeLists.txt")"
[ "$version" = "$project_version" ] ||
  fail "debian/changelog is at $version, the project at $project_version"
arch="$(dpkg --print-architecture)"
deb="mopkit_${version}_$arch.deb"
changes="mopkit_${version}_$arch.changes"

# Without the tests, their build dependencies are left out too.
profiles=()
[[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* ]] && profiles=(-Pnocheck)
if [[ " ${DEB_BUILD_OPTIONS:-} " != *" parallel="* ]]; then
  DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$(nproc)"
fi
export DEB_BUILD_OPTIONS

work="$(mktemp -d)"
installed=false
cleanup() {
  rm -rf -- "$work"
  if $installed; then
    mopkit_apt purge -y -qq mopkit >/dev/null
  fi
}
trap cleanup EXIT

# The copy holds the checkout's tracked files as they are now, and nothing of
# its build folders; the build writes only there.
source_dir="$work/mopkit-$version"
mkdir "$source_dir"
checkout_status="$(git -C "$MOPKIT_ROOT" status --porcelain)"
git -C "$MOPKIT_ROOT" ls-files -z | (
  cd "$MOPKIT_ROOT"
  while IFS= read -r -d '' file; do
    # A tracked file deleted in the checkout is not copied.
    if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
  done | tar --null -T - -cf -
) | tar -xf - -C "$source_dir"

if ! (cd "$source_dir" && dpkg-checkbuilddeps "${profiles[@]}" 2>/dev/null); then
  echo "Installing the package's build dependencies" >&2
  mopkit_apt update -qq >&2
  mopkit_apt build-dep -y -qq --no-install-recommends "${profiles[@]}" "$source_dir" >&2
fi

# The source package, made before the build leaves anything in the copy, is
# linted too.
(cd "$work" && dpkg-source --build "mopkit-$version" >/dev/null) ||
  fail "dpkg-source could not make the source package"

log="$out_dir/build.log"
echo "Building $deb in $source_dir (DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS, log: $log)" >&2
(cd "$source_dir" && dpkg-buildpackage -us -uc -b "${profiles[@]}") >"$log" 2>&1 || {
  tail -n 60 "$log" >&2
  fail "dpkg-buildpackage failed; the log is in $log"
}
[ "$(git -C "$MOPKIT_ROOT" status --porcelain)" = "$checkout_status" ] ||
  fail "building the package changed the checkout"
rm -f -- "$out_dir"/mopkit_* "$out_dir"/mopkit-dbgsym_*
cp -- "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$work"/*.dsc "$work"/*.tar.* "$out_dir/"
echo "Made $out_dir/$deb"

# The same source built again, unpacked from the source package into another
# folder and with another time zone, locale and umask, gives the same bytes.
again_dir="$work/again"
again_log="$out_dir/build-again.log"
mkdir "$again_dir"
(cd "$again_dir" && dpkg-source --no-check -x "$work/mopkit_$version.dsc" "mopkit-$version" >/dev/null) ||
  fail "dpkg-source could not unpack the source package"
echo "Building $deb again in $again_dir/mopkit-$version (log: $again_log)" >&2
(cd "$again_dir/mopkit-$version" && umask 0002 &&
  TZ=UTC-14 LC_ALL=C.UTF-8 dpkg-buildpackage -us -uc -b "${profiles[@]}") >"$again_log" 2>&1 || {
  tail -n 60 "$again_log" >&2
  fail "dpkg-buildpackage failed the second time; the log is in $again_log"
}
rm -rf -- "$out_dir/again"
for made in "$work"/*.deb; do
  package="${made##*/}"
  cmp -- "$made" "$again_dir/$package" || {
    mkdir -p -- "$out_dir/again"
    cp -- "$again_dir/$package" "$out_dir/again/"
    fail "two builds of the same source made different $package files;" \
      "diffoscope $out_dir/$package $out_dir/again/$package shows where"
  }
done
echo "Two builds of the same source made the same $(cd "$work" && echo *.deb)"

# Every tag counts; the ones the package accepts are overridden in debian/,
# each with its reason.
lintian --pedantic --info --fail-on error,warning,info,pedantic \
  "$out_dir/$changes" "$out_dir/mopkit_$version.dsc" || fail "lintian has findings"

contents="$(dpkg-deb -c "$out_dir/$deb")"
echo "$contents"
files="$(awk '$1 !~ /^d/ { print $6 }' <<<"$contents" | sort)"
expected="$(printf '%s\n' ./usr/bin/mopkit ./usr/libexec/mopkit/mopkit-packet-reader \
  ./usr/share/bash-completion/completions/mopkit \
  ./usr/share/doc/mopkit/changelog.gz ./usr/share/doc/mopkit/copyright \
  ./usr/share/man/man1/mopkit.1.gz | sort)"
[ "$files" = "$expected" ] || fail "$deb holds other files than these:
$expected"

unpacked="$work/unpacked"
dpkg-deb -x "$out_dir/$deb" "$unpacked"
binary="$unpacked/usr/bin/mopkit"
# PIE, stack protector, fortified functions, full RELRO and BIND_NOW. Control
# flow protection is not asked for: Debian 12's C start files (Scrt1.o, crti.o)
# carry no IBT/SHSTK property, so no program linked there can be marked.
hardening-check --nocfprotection "$binary" || fail "/usr/bin/mopkit is not hardened"
reader="$unpacked/usr/libexec/mopkit/mopkit-packet-reader"
# Its one call that fortify could check, read(2) into the archive's buffer,
# takes a buffer whose size the compiler cannot see: hardening-check finds no
# protected function in it, as in any program without one, so only the other
# protections are asked of it (the build flags are mopkit's, checked above).
hardening-check --nocfprotection --nofortify "$reader" || fail "the packet reader is not hardened"

depends="$(dpkg-deb -f "$out_dir/$deb" Depends)"
echo "Depends: $depends"
needed=(libc6)
# The terminal library is named by its soname: libtinfo.so.6 comes in libtinfo6.
for soname in $(readelf -d "$binary" |
  sed -n 's/.*(NEEDED).*\[\(lib\(tinfo\|ncurses\)[a-z]*\.so\.[0-9]*\)\]/\1/p'); do
  needed+=("${soname/.so./}")
done
# The packet reader's archive library, by its soname too (libarchive.so.13 in libarchive13).
for soname in $(readelf -d "$reader" | sed -n 's/.*(NEEDED).*\[\(libarchive\.so\.[0-9]*\)\]/\1/p'); do
  needed+=("${soname/.so./}")
done
[[ " ${needed[*]} " == *" libarchive"* ]] || fail "the packet reader does not use libarchive"
for package in "${needed[@]}"; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends does not name $package"
done
[ "$(dpkg-deb -f "$out_dir/$deb" Recommends)" = trash-cli ] || fail "$deb does not recommend trash-cli"

# The completion, as bash loads it, offers options after a '-' and the kind.
completion="$unpacked/usr/share/bash-completion/completions/mopkit"
completed() {
  bash -c 'compopt() { :; }
    source "$1"
    COMP_WORDS=(mopkit "$2") COMP_CWORD=1
    _mopkit
    echo "${COMPREPLY[*]}"' completion "$completion" "$1"
}
options=" $(completed -) "
[[ $options == *" --help "* && $options == *" --version "* ]] ||
  fail "the bash completion does not offer the options"
[ "$(completed q)" = QWK ] || fail "the bash completion does not complete the packet kind"

if [ "$(id -u)" -ne 0 ]; then
  echo "Not root: the package is not installed"
  exit 0
fi
# Installing over a mopkit already there and purging it after would not leave
# the machine as it was.
if dpkg-query -W -f='${Status}' mopkit 2>/dev/null | grep -q 'ok installed' ||
  [ -e /usr/bin/mopkit ]; then
  fail "mopkit is installed already; remove it before checking the package"
fi
would_install="$(cd "$out_dir" && apt-get install -s --no-install-recommends "./$deb" |
  sed -n 's/^Inst \([^ ]*\).*/\1/p')"
[ "$would_install" = mopkit ] ||
  fail "installing $deb would install more than mopkit: $(tr '\n' ' ' <<<"$would_install")"
installed=true
(cd "$out_dir" && mopkit_apt install -y -qq --no-install-recommends "./$deb" >/dev/null) ||
  fail "apt-get could not install $deb"
version_line="$(/usr/bin/mopkit --version | head -n 1)" || fail "mopkit --version failed"
[[ "${version_line,,}" == mopkit* ]] || fail "mopkit --version printed: $version_line"
man -w mopkit >/dev/null || fail "man does not find mopkit"
# The installed reader answers for a packet it cannot read, run as mopkit runs
# it: a child of the process whose pid it is given.
/usr/libexec/mopkit/mopkit-packet-reader QWK $$ </dev/null >"$work/reader-answer" ||
  fail "the installed packet reader failed"
[ -s "$work/reader-answer" ] || fail "the installed packet reader did not answer"
# The package's own tests (debian/tests), run by autopkgtest as Debian's CI
# runs them, here on this machine itself (the null runner), against the
# package installed.
autopkgtest_dir="$out_dir/autopkgtest"
autopkgtest_log="$out_dir/autopkgtest.log"
rm -rf -- "$autopkgtest_dir"
autopkgtest --output-dir "$autopkgtest_dir" "$out_dir/$deb" "$out_dir/mopkit_$version.dsc" \
  -- null >"$autopkgtest_log" 2>&1 || {
  tail -n 40 "$autopkgtest_log" >&2
  fail "autopkgtest failed; the log is in $autopkgtest_log"
}
echo "autopkgtest: $(tr -s ' ' <"$autopkgtest_dir/summary" | paste -sd ';')"
installed=false
mopkit_apt purge -y -qq mopkit >/dev/null || fail "apt-get could not purge mopkit"
status="$(dpkg-query -W -f='${db:Status-Abbrev}' mopkit 2>/dev/null || true)"
[ -z "$status" ] || [ "$status" = "un " ] || fail "dpkg still has mopkit as '$status' after the purge"
while read -r file; do
  [ ! -e "${file#.}" ] || fail "${file#.} is still there after the purge"
done <<<"$files"
[ ! -e /usr/share/doc/mopkit ] || fail "/usr/share/doc/mopkit is still there after the purge"
echo "Installed, ran ($version_line) and purged $deb"
