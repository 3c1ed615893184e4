#!/usr/bin/env bash
# Builds the packages from a Release tree of their own and checks them
# without installing anything on this system:
#
#   scripts/check-package.sh SOURCE-DIRECTORY PACKAGE-TREE VERSION [JOBS]
#
# The .deb must hold exactly /usr/bin/svmenu, /usr/bin/svcmd, their
# gzipped manual pages and /etc/svmenu.conf (a conffile, every setting
# commented out), name its maintainer and the libraries it needs (as
# dpkg-shlibdeps found them); the .tar.gz must hold the same files but the
# conffile. Its postinst must register /usr/bin/svmenu with add-shell and its
# postrm take it out with remove-shell on remove and purge (both run here
# with recording stand-ins first on PATH, nothing installed). The
# programs taken out of the .deb must answer --version with VERSION, and man
# must render each page without a warning.
set -euo pipefail

source_dir=$1
tree=$2
version=$3
jobs=${4:-2}

fail() { printf 'check-package: %s\n' "$*" >&2; exit 1; }

for tool in cmake dpkg dpkg-deb dpkg-shlibdeps file man tar gzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make test installs dpkg-dev, file and man-db)"
done

arch=$(dpkg --print-architecture)
packages="$tree/packages"
rm -rf "$packages"
cmake -S "$source_dir" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DSVMENU_SANITIZE=OFF \
  -DSVMENU_TESTS=OFF -DSVMENU_BENCH=OFF -DSVMENU_PACKAGE_DIR="$packages" >/dev/null
cmake --build "$tree" -j "$jobs" >/dev/null
cmake --build "$tree" --target package >/dev/null

deb="$packages/svmenu_${version}_${arch}.deb"
tgz="$packages/svmenu_${version}_${arch}.tar.gz"
[ -f "$deb" ] || fail "no $deb; made: $(ls "$packages")"
[ -f "$tgz" ] || fail "no $tgz; made: $(ls "$packages")"

expected=$(printf '%s\n' usr/bin/svcmd usr/bin/svmenu usr/share/man/man1/svcmd.1.gz usr/share/man/man1/svmenu.1.gz)
expected_deb=$(printf '%s\n' etc/svmenu.conf $expected | sort)

# The files of each package, directories left out, paths from usr/ on.
deb_files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort)
[ "$deb_files" = "$expected_deb" ] || fail "the .deb holds"$'\n'"$deb_files"$'\n'"instead of"$'\n'"$expected_deb"
tgz_files=$(tar -tvzf "$tgz" | awk '$1 !~ /^d/ { print $6 }' | sed "s|^svmenu_${version}_${arch}/||" | sort)
[ "$tgz_files" = "$expected" ] || fail "the .tar.gz holds"$'\n'"$tgz_files"$'\n'"instead of"$'\n'"$expected"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = svmenu ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Maintainer)" = "svmenu developers <svmenu@example.org>" ] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
case "$depends" in *libc6*) ;; *) fail "Depends without libc6: '$depends'" ;; esac
case "$depends" in *libtinfo*) ;; *) fail "Depends without libtinfo: '$depends'" ;; esac
case "$depends" in *asan* | *ubsan*) fail "sanitizer libraries in Depends: '$depends'" ;; esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
for program in svmenu svcmd; do
  answer=$("$work/root/usr/bin/$program" --version </dev/null)
  [ "$answer" = "$program $version" ] || fail "$program --version said '$answer'"
done

# The conffile: listed, root's and 0644, every setting commented out.
conf="$work/root/etc/svmenu.conf"
conf_line=$(dpkg-deb -c "$deb" | awk '$6 == "./etc/svmenu.conf" { print $1, $2 }')
[ "$conf_line" = "-rw-r--r-- root/root" ] || fail "/etc/svmenu.conf is packed as '$conf_line'"
settings=$(grep -v -E '^[[:space:]]*(#|$)' "$conf" || true)
[ -z "$settings" ] || fail "/etc/svmenu.conf sets something: $settings"
for name in SVMENU_DRIVE_C COMSPEC PATH; do
  grep -q "^#$name=" "$conf" || fail "/etc/svmenu.conf does not name $name"
done
dpkg-deb -e "$deb" "$work/control"
[ "$(cat "$work/control/conffiles")" = /etc/svmenu.conf ] || fail "conffiles: $(cat "$work/control/conffiles")"

# The maintainer scripts, run as dpkg runs them, with add-shell and
# remove-shell that only record their arguments.
mkdir "$work/bin"
for tool in add-shell remove-shell; do
  printf '#!/bin/sh\necho "%s $*" >> "%s"\n' "$tool" "$work/shells.log" > "$work/bin/$tool"
  chmod 0755 "$work/bin/$tool"
done
maintainer() { PATH="$work/bin:$PATH" "$work/control/$1" "${@:2}" || fail "$1 $2 ended with status $?"; }
maintainer postinst configure
maintainer postrm remove
maintainer postrm purge
maintainer postrm upgrade 0.1.0
maintainer postinst abort-upgrade 0.1.0
shells=$(cat "$work/shells.log")
want=$(printf '%s\n' "add-shell /usr/bin/svmenu" "remove-shell /usr/bin/svmenu" "remove-shell /usr/bin/svmenu")
[ "$shells" = "$want" ] || fail "the maintainer scripts ran"$'\n'"$shells"$'\n'"instead of"$'\n'"$want"

for page in svmenu svcmd; do
  file="$work/root/usr/share/man/man1/$page.1.gz"
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$file" 2>&1 >/dev/null) || fail "man -l $page.1.gz failed: $warnings"
  [ -z "$warnings" ] || fail "man -l $page.1.gz warns: $warnings"
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$file" 2>/dev/null)
  grep -q '^NAME' <<<"$text" || fail "$page.1.gz renders without NAME"
  grep -q "svmenu $version" <<<"$text" || fail "$page.1.gz renders without the version $version"
done

printf 'check-package: %s and %s are good\n' "${deb##*/}" "${tgz##*/}"
