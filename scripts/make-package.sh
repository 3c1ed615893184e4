#!/usr/bin/env bash
# make package: the Debian source and binary packages, built the way Debian
# builds them, and the .tar.gz of the programs:
#
#   scripts/make-package.sh SOURCE-DIRECTORY PACKAGE-DIRECTORY [JOBS]
#
# The source tree is copied to PACKAGE-DIRECTORY/svmenu-VERSION first
# (scripts/copy-source-tree.sh: the files git knows, and new ones it does not
# ignore; without git, everything but the build trees), so that the package
# never sees a build tree and the source tree is never written. VERSION is
# debian/changelog's, as it is the programs' (CMakeLists.txt reads it there).
# In the copy, dpkg-buildpackage -S makes the source package and -b the
# .deb, both unsigned; the .tar.gz is packed by CPack from the same build as
# the .deb. Everything lands in PACKAGE-DIRECTORY, the products of earlier
# runs (of any version) removed first. Last, lintian checks the .deb and the
# .dsc: any error fails (status 1), warnings are shown. Run as root, lintian
# runs as an ordinary account (the one sudo came from, else nobody), as it
# asks to be run. What each step printed is kept in PACKAGE-DIRECTORY/*.log.
set -euo pipefail

fail() { printf 'make-package: %s\n' "$*" >&2; exit 1; }
[ $# -ge 2 ] || fail "usage: make-package.sh SOURCE-DIRECTORY PACKAGE-DIRECTORY [JOBS]"
source_dir=$(cd -- "$1" && pwd -P)
mkdir -p -- "$2"
out=$(cd -- "$2" && pwd -P)
jobs=${3:-2}

for tool in dpkg-buildpackage dpkg-parsechangelog dpkg-architecture dh lintian cmake tar; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make package installs dpkg-dev, debhelper and lintian)"
done

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
copy="$out/svmenu-$version"

# Runs a step with its output in a log of its own, shown only when it fails.
step() {
  local log="$out/$1.log"
  shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; fail "$* failed; its whole output is in $log"; }
}

for earlier in "$out"/svmenu-*/; do
  [ -d "$earlier" ] && [ -f "$earlier/debian/changelog" ] && rm -rf -- "$earlier"
done
rm -f -- "$out"/svmenu_* "$out"/svmenu-dbgsym_* "$out"/*.log
"$source_dir/scripts/copy-source-tree.sh" "$source_dir" "$copy"
[ -x "$copy/debian/rules" ] || fail "the copy in $copy has no executable debian/rules"

cd -- "$copy"
step source dpkg-buildpackage -S -us -uc
step binary dpkg-buildpackage -b -us -uc -j"$jobs"

# The .tar.gz from the tree that debhelper's CMake build left in the copy.
tree="$copy/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)"
[ -d "$tree" ] || fail "no CMake build tree $tree after dpkg-buildpackage"
step tarball cmake --build "$tree" --target package
mv -- "$tree/svmenu_${version}_${arch}.tar.gz" "$out/"

deb="$out/svmenu_${version}_${arch}.deb"
dsc="$out/svmenu_${version}.dsc"
for product in "$deb" "$dsc"; do
  [ -f "$product" ] || fail "dpkg-buildpackage made no ${product##*/}"
done
# lintian ends with status 1 for an error (its --fail-on default) and prints
# every tag it shows; warnings do not fail here. lintian warns when it runs
# as root ("running with root privileges is not recommended!": it unpacks
# and reads packages that anybody may have made), so a root's make package
# runs it as an ordinary account, on copies of the packages in a folder that
# account can read, with a home of its own there.
lintian_status=0
if [ "$(id -u)" = 0 ]; then
  account=${SUDO_USER:-nobody}
  [ "$account" != root ] || account=nobody
  id -u "$account" >/dev/null 2>&1 || fail "no account $account to run lintian as"
  readable=$(mktemp -d)
  trap 'rm -rf -- "$readable"' EXIT
  chmod 0755 "$readable"
  (cd -- "$out" && cp -- "${deb##*/}" "${dsc##*/}" $(awk '/^Files:/ { files = 1; next } /^[^ ]/ { files = 0 } files { print $3 }' "$dsc") "$readable/")
  mkdir "$readable/home"
  chown "$account" "$readable/home"
  (cd -- "$readable" && env -i PATH="$PATH" HOME="$readable/home" TMPDIR="$readable/home" LANG=C.UTF-8 \
    setpriv --reuid="$account" --regid="$(id -g "$account")" --clear-groups -- \
    lintian --fail-on error "${deb##*/}" "${dsc##*/}") >"$out/lintian.log" 2>&1 || lintian_status=$?
else
  lintian --fail-on error "$deb" "$dsc" >"$out/lintian.log" 2>&1 || lintian_status=$?
fi
cat "$out/lintian.log"
[ "$lintian_status" = 0 ] || fail "lintian found errors in ${deb##*/} or ${dsc##*/} (status $lintian_status)"

printf 'make-package: made in %s:\n' "$out"
(cd -- "$out" && ls -1 -- svmenu_"$version"* svmenu-dbgsym_"$version"* 2>/dev/null | sed 's/^/  /')
