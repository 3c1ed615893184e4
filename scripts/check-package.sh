#!/usr/bin/env bash
# Builds the packages as `make package` does (scripts/make-package.sh, from a
# copy of the source tree) and checks them without installing anything on
# this system:
#
#   scripts/check-package.sh SOURCE-DIRECTORY PACKAGE-DIRECTORY VERSION [JOBS]
#
# VERSION is the programs' (debian/changelog's, which CMakeLists.txt reads).
# The packages are built from a copy of the source tree whose changelog has
# one entry more, at the next version (0.1.1 gives 0.1.2), and nothing else
# changed: that entry alone must carry the new number into the programs'
# --version, the manual pages and the name of everything make package makes.
# Every check below is of that build, at that version.
# - dpkg-buildpackage builds the source package and the .deb, and lintian
#   finds no error in the .deb or the .dsc (make-package.sh fails on one),
#   nor a warning that debian/svmenu.lintian-overrides does not override;
#   every package of debian/control's Build-Depends is in a group of
#   scripts/debian-packages.txt that `make package` installs.
# - The .deb holds exactly the two programs, their gzipped manual pages, the
#   copyright file (machine-readable, with LICENSE's text), the changelog
#   (whose version is VERSION, the programs' own), the README, the demo drive
#   under /usr/share/doc/svmenu/examples/drive-c (its tool's commands still
#   executable), the lintian overrides and /etc/svmenu.conf, a conffile with
#   every setting commented out, and the systemd units of svmenu --job
#   (svmenu-job@.service running /usr/bin/svmenu, svmenu-job@.timer); its
#   control fields name the maintainer and the libraries it needs, no
#   sanitizer's.
# - The .tar.gz holds the programs, the pages, the licence and the units,
#   under usr/.
# - The source package unpacks with dpkg-source, without a build tree in it.
# - The maintainer scripts keep /usr/bin/svmenu out of /etc/shells: none
#   runs add-shell; on the upgrade from 0.1.0, which added it, the postinst
#   takes it out with remove-shell, once, and an entry that the
#   administrator adds afterwards stays through remove and purge. Each case
#   compares the /etc/shells of a scratch root before and after, with the
#   scripts run directly and by dpkg itself (dpkg --root, from a fresh
#   install and from a stand-in for 0.1.0). No maintainer script enables or
#   starts a systemd unit, and once installed no unit is enabled (nothing
#   under etc/systemd). From that root the programs answer --version with
#   the version, the menu runs job 1 then 5 on a copy of the installed demo
#   drive, and man renders each page without a warning. A timer enabled
#   there (by systemctl --root, and by a link made by hand) leaves no link
#   behind the purge; another package's link stays.
# - The .tar.gz's section of README.md names the shared libraries that each
#   program needs, as readelf -d of the packed programs lists them.
# - lintian, run by make-package.sh as an ordinary account when this runs as
#   root, says nothing of root privileges.
set -euo pipefail

source_dir=$(cd -- "$1" && pwd -P)
tree=$2
version=$3
jobs=${4:-2}

fail() { printf 'check-package: %s\n' "$*" >&2; exit 1; }

for tool in dpkg dpkg-deb dpkg-source man gzip tar; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make test installs dpkg-dev and man-db)"
done

changelog_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
  fail "debian/changelog is at $changelog_version, the programs at $version: add a changelog entry"

# The build dependencies are what `make package` installs before it builds.
groups=$(grep -E '^(build|package):' "$source_dir/scripts/debian-packages.txt" | sed 's/^[a-z]*://' | tr '\n' ' ')
build_depends=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$source_dir/debian/control" | grep -v '^#' |
  sed -e 's/^Build-Depends://' -e '/^[A-Z]/d' | tr ',' '\n' | sed -e 's/(.*)//' -e 's/[[:space:]]//g' | grep -v '^$')
for package in $build_depends; do
  [ "$package" = debhelper-compat ] && package=debhelper
  case " $groups " in *" $package "*) ;; *) fail "Build-Depends names $package, which no group of make package installs" ;; esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The copy with one changelog entry more, a minute after the last one.
version_parts=${version%.*}
[ "$version_parts" != "$version" ] || version_parts=""
last_number=${version##*.}
bumped=${version_parts:+$version_parts.}$((last_number + 1))
"$source_dir/scripts/copy-source-tree.sh" "$source_dir" "$work/tree"
stamp=$(($(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Timestamp) + 60))
{
  printf 'svmenu (%s) unstable; urgency=medium\n\n' "$bumped"
  printf '  * A rebuild at the next version, made by the package check.\n\n'
  printf ' -- svmenu developers <svmenu@example.org>  %s\n\n' "$(LC_ALL=C date -u -R -d "@$stamp")"
  cat "$source_dir/debian/changelog"
} >"$work/tree/debian/changelog"
version=$bumped

"$source_dir/scripts/make-package.sh" "$work/tree" "$tree" "$jobs" >/dev/null ||
  fail "make-package.sh failed"
# An error fails make-package.sh already; a warning must be fixed, or
# overridden in debian/svmenu.lintian-overrides with its reason.
tags=$(grep -E '^[EW]: ' "$tree/lintian.log" || true)
[ -z "$tags" ] || fail "lintian found errors or warnings that nothing overrides:"$'\n'"$tags"

arch=$(dpkg --print-architecture)
deb="$tree/svmenu_${version}_${arch}.deb"
tgz="$tree/svmenu_${version}_${arch}.tar.gz"
dsc="$tree/svmenu_${version}.dsc"
for product in "$deb" "$tgz" "$dsc"; do
  [ -f "$product" ] || fail "no ${product##*/}; made: $(ls "$tree")"
done
# Every name make package made carries the new version (its logs aside).
for made in "$tree"/*; do
  name=${made##*/}
  case "$name" in *.log) continue ;; esac
  case "$name" in *"$version"*) ;; *) fail "make package made $name, whose name lacks the version $version" ;; esac
done
! grep -qi 'root privileges' "$tree/lintian.log" || fail "lintian ran as root: $(grep -i 'root privileges' "$tree/lintian.log")"

# The files of the .deb, directories left out, paths from its root on.
examples=usr/share/doc/svmenu/examples
demo_files=$(cd -- "$source_dir/examples" && find drive-c -type f | sed "s|^|$examples/|")
expected_deb=$(printf '%s\n' etc/svmenu.conf usr/bin/svcmd usr/bin/svmenu \
  usr/share/man/man1/svcmd.1.gz usr/share/man/man1/svmenu.1.gz \
  usr/share/doc/svmenu/copyright usr/share/doc/svmenu/changelog.gz usr/share/doc/svmenu/README.md.gz \
  usr/share/lintian/overrides/svmenu \
  "usr/lib/systemd/system/svmenu-job@.service" "usr/lib/systemd/system/svmenu-job@.timer" \
  $demo_files | LC_ALL=C sort)
deb_files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | LC_ALL=C sort)
[ "$deb_files" = "$expected_deb" ] || fail "the .deb holds"$'\n'"$deb_files"$'\n'"instead of"$'\n'"$expected_deb"
for command in BACKUP RESTORE; do
  mode=$(dpkg-deb -c "$deb" | awk -v path="./$examples/drive-c/SAVANTOR/$command" '$6 == path { print $1 }')
  [ "$mode" = -rwxr-xr-x ] || fail "the demo's $command is packed as '$mode', not executable"
done

expected_tgz=$(printf '%s\n' usr/bin/svcmd usr/bin/svmenu usr/share/man/man1/svcmd.1.gz \
  usr/share/man/man1/svmenu.1.gz usr/share/doc/svmenu/LICENSE \
  "usr/lib/systemd/system/svmenu-job@.service" "usr/lib/systemd/system/svmenu-job@.timer" | LC_ALL=C sort)
tgz_files=$(tar -tvzf "$tgz" | awk '$1 !~ /^d/ { print $6 }' | sed "s|^svmenu_${version}_${arch}/||" | LC_ALL=C sort)
[ "$tgz_files" = "$expected_tgz" ] || fail "the .tar.gz holds"$'\n'"$tgz_files"$'\n'"instead of"$'\n'"$expected_tgz"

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

dpkg-deb -x "$deb" "$work/unpacked"
doc="$work/unpacked/usr/share/doc/svmenu"

# The copyright file: the machine-readable format, and LICENSE's text as
# its licence (the format indents it by one blank, an empty line as ' .').
copyright="$doc/copyright"
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file does not begin with the machine-readable Format line"
grep -q '^License: Expat$' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
licence_text=$(sed -n '/^Permission/,$p' "$source_dir/LICENSE")
copyright_text=$(sed -n '/^ Permission/,/^[^ ]/p' "$copyright" | sed -e 's/^ //' -e 's/^\.$//')
[ "$copyright_text" = "$licence_text" ] || fail "the copyright file's licence text is not LICENSE's"
grep -q "^Copyright (c) .* the svmenu developers$" "$source_dir/LICENSE" || fail "LICENSE names no copyright of the svmenu developers"

# The libraries each program needs, as the README's table of the .tar.gz
# names them ("| `svmenu` | `libtinfo.so.6` ... |"), and as readelf -d
# lists them; the dynamic loader's name is the architecture's.
tar -xzf "$tgz" -C "$work"
readme_libraries() {
  sed -n '/^### The .tar.gz$/,/^##/p' "$source_dir/README.md" | grep "^| \`$1\` |" |
    sed "s/^| \`$1\` |//" | grep -o '`[^`]*`' | tr -d '`' | sed 's/^ld-.*\.so.*/the loader/' | LC_ALL=C sort
}
for program in svmenu svcmd; do
  linked=$(readelf -d "$work/svmenu_${version}_${arch}/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' |
    sed 's/^ld-.*\.so.*/the loader/' | LC_ALL=C sort)
  named=$(readme_libraries "$program")
  [ -n "$linked" ] || fail "readelf -d names no library of $program"
  [ "$named" = "$linked" ] ||
    fail "README's .tar.gz section names for $program"$'\n'"$named"$'\n'"but it needs"$'\n'"$linked"
done

# The job units: the service runs the installed svmenu.
units="$work/unpacked/usr/lib/systemd/system"
grep -qxF 'ExecStart=/usr/bin/svmenu --job %i' "$units/svmenu-job@.service" ||
  fail "svmenu-job@.service does not run /usr/bin/svmenu --job %i: $(grep ExecStart "$units/svmenu-job@.service")"
grep -qxF 'OnCalendar=daily' "$units/svmenu-job@.timer" || fail "svmenu-job@.timer is not daily"

gzip -dc "$doc/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] || fail "the packed changelog is not at $version"

# The conffile: listed, root's and 0644, every setting commented out.
conf="$work/unpacked/etc/svmenu.conf"
conf_line=$(dpkg-deb -c "$deb" | awk '$6 == "./etc/svmenu.conf" { print $1, $2 }')
[ "$conf_line" = "-rw-r--r-- root/root" ] || fail "/etc/svmenu.conf is packed as '$conf_line'"
settings=$(grep -v -E '^[[:space:]]*(#|$)' "$conf" || true)
[ -z "$settings" ] || fail "/etc/svmenu.conf sets something: $settings"
for name in SVMENU_DRIVE_C COMSPEC PATH; do
  grep -q "^#$name=" "$conf" || fail "/etc/svmenu.conf does not name $name"
done
dpkg-deb -e "$deb" "$work/control"
# Enabling and starting units is the administrator's: no maintainer script
# touches them.
for script in "$work/control"/*; do
  ! grep -v '^[[:space:]]*#' "$script" | grep -qE 'deb-systemd-helper|deb-systemd-invoke|systemctl' ||
    fail "${script##*/} enables or starts a systemd unit"
done
[ "$(cat "$work/control/conffiles")" = /etc/svmenu.conf ] || fail "conffiles: $(cat "$work/control/conffiles")"

# The source package: it unpacks, and holds the tree without a build.
dpkg-source --no-check -x "$dsc" "$work/source" >/dev/null || fail "dpkg-source cannot unpack ${dsc##*/}"
[ -x "$work/source/debian/rules" ] || fail "the source package has no executable debian/rules"
[ -f "$work/source/LICENSE" ] || fail "the source package has no LICENSE"
strays=$(cd -- "$work/source" && find . -maxdepth 1 \( -name 'build*' -o -name 'obj-*' -o -name .git \) -print)
[ -z "$strays" ] || fail "the source package holds $strays"

# /etc/shells, before and after the maintainer scripts, in scratch roots:
# debianutils' add-shell and remove-shell write $DPKG_ROOT/etc/shells, and
# dpkg --root sets DPKG_ROOT for the scripts. The two are wrapped so that
# neither can ever touch this system's own /etc/shells.
mkdir "$work/bin"
for tool in add-shell remove-shell; do
  real=$(command -v "$tool") || fail "$tool is missing (debianutils)"
  printf '#!/bin/sh\n[ -n "$DPKG_ROOT" ] || { echo "%s without DPKG_ROOT" >&2; exit 1; }\nexec %s "$@"\n' \
    "$tool" "$real" >"$work/bin/$tool"
  chmod 0755 "$work/bin/$tool"
done
menu_shell=/usr/bin/svmenu
# A root's /etc/shells: the system's usual lines, then these.
shells_in() {
  mkdir -p "$1/etc"
  printf '%s\n' '# /etc/shells: valid login shells' /bin/sh /usr/bin/bash "${@:2}" >"$1/etc/shells"
}
# Fails unless the root's /etc/shells is the usual lines and these.
shells_are() {
  local want got
  want=$(printf '%s\n' '# /etc/shells: valid login shells' /bin/sh /usr/bin/bash "${@:3}")
  got=$(cat "$1/etc/shells")
  [ "$got" = "$want" ] || fail "$2: /etc/shells holds"$'\n'"$got"$'\n'"instead of"$'\n'"$want"
}

# Only the postinst names a shell tool, and never add-shell.
adders=$(grep -l 'add-shell' "$work/control"/* 2>/dev/null || true)
[ -z "$adders" ] || fail "maintainer scripts that run add-shell: $adders"
removers=$(grep -l 'remove-shell' "$work/control"/* 2>/dev/null | sed 's|.*/||' || true)
[ "$removers" = postinst ] || fail "remove-shell is named by '$removers', not the postinst alone"

# The maintainer scripts on their own, with the arguments dpkg gives them:
# the root's /etc/shells before, the script, then what it must hold.
maintainer() {
  local scratch=$1 title=$2
  shift 2
  DPKG_ROOT="$scratch" PATH="$work/bin:$PATH" "$work/control/$1" "${@:2}" ||
    fail "$title: $1 ${*:2} ended with status $?"
}
scripts="$work/scripts"
shells_in "$scripts"
maintainer "$scripts" "a fresh install" postinst configure
shells_are "$scripts" "a fresh install"
shells_in "$scripts" "$menu_shell"
maintainer "$scripts" "a fresh install where the administrator listed the menu" postinst configure
shells_are "$scripts" "a fresh install where the administrator listed the menu" "$menu_shell"
shells_in "$scripts" "$menu_shell" /bin/dash
maintainer "$scripts" "the upgrade from 0.1.0" postinst configure 0.1.0
shells_are "$scripts" "the upgrade from 0.1.0" /bin/dash
shells_in "$scripts"
maintainer "$scripts" "the upgrade from 0.1.0 with the entry gone already" postinst configure 0.1.0
shells_are "$scripts" "the upgrade from 0.1.0 with the entry gone already"
shells_in "$scripts" "$menu_shell"
maintainer "$scripts" "an upgrade from this version" postinst configure "$version"
shells_are "$scripts" "an upgrade from this version" "$menu_shell"
maintainer "$scripts" "an aborted upgrade from 0.1.0" postinst abort-upgrade 0.1.0
shells_are "$scripts" "an aborted upgrade from 0.1.0" "$menu_shell"

# Installed by dpkg into a scratch root. Its scripts run outside the root
# (it holds no /bin/sh), with DPKG_ROOT naming it; the libraries the package
# depends on are this system's, so dpkg is told not to look for them there.
new_root() {
  mkdir -p "$1/var/lib/dpkg/updates" "$1/var/lib/dpkg/info" "$1/var/log"
  : >"$1/var/lib/dpkg/status"
  shells_in "$1"
}
in_root() {
  local target=$1
  shift
  PATH="$work/bin:$PATH" dpkg --root="$target" --log="$target/var/log/dpkg.log" --force-not-root \
    --force-script-chrootless --force-depends "$@" >"$work/dpkg.log" 2>&1 ||
    fail "dpkg $* into a scratch root failed:"$'\n'"$(cat "$work/dpkg.log")"
}
root="$work/root"
new_root "$root"
in_root "$root" --install "$deb"
shells_are "$root" "dpkg --install"
[ "$(dpkg --root="$root" -s svmenu | sed -n 's/^Status: //p')" = "install ok installed" ] ||
  fail "svmenu is not installed in the scratch root"
[ -f "$root/etc/svmenu.conf" ] || fail "dpkg did not put /etc/svmenu.conf in place"
for unit in svmenu-job@.service svmenu-job@.timer; do
  [ -f "$root/usr/lib/systemd/system/$unit" ] || fail "dpkg did not put $unit in place"
done
enabled=$(find "$root/etc" -path '*systemd*' 2>/dev/null || true)
[ -z "$enabled" ] || fail "installing the package enabled units:"$'\n'"$enabled"

for program in svmenu svcmd; do
  answer=$("$root/usr/bin/$program" --version </dev/null)
  [ "$answer" = "$program $version" ] || fail "$program --version said '$answer'"
done

# The demo as an administrator would try it: a copy of the installed drive,
# job 1 (a full backup into C:\BACKUPS), then 5.
cp -R "$root/$examples/drive-c" "$work/drive-c"
status=0
printf '15' | SVMENU_DRIVE_C="$work/drive-c" COMSPEC="$root/usr/bin/svcmd" TERM=xterm \
  "$root/usr/bin/svmenu" >"$work/demo.out" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the menu ended with status $status on the installed demo drive"
backups=$(find "$work/drive-c/BACKUPS" -type f 2>/dev/null | wc -l)
[ "$backups" -gt 0 ] || fail "job 1 on the installed demo drive left nothing in C:\\BACKUPS"

for page in svmenu svcmd; do
  file="$root/usr/share/man/man1/$page.1.gz"
  warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$file" 2>&1 >/dev/null) || fail "man -l $page.1.gz failed: $warnings"
  [ -z "$warnings" ] || fail "man -l $page.1.gz warns: $warnings"
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$file" 2>/dev/null)
  grep -q '^NAME' <<<"$text" || fail "$page.1.gz renders without NAME"
  grep -q "svmenu $version" <<<"$text" || fail "$page.1.gz renders without the version $version"
done

# The daily timer enabled as an administrator enables it, the full one by a
# link of the same kind made by hand, and a link of another package's.
wants="$root/etc/systemd/system/timers.target.wants"
if command -v systemctl >/dev/null; then
  systemctl --root="$root" enable svmenu-job@daily.timer >"$work/systemctl.log" 2>&1 ||
    fail "systemctl --root enable svmenu-job@daily.timer failed:"$'\n'"$(cat "$work/systemctl.log")"
else
  mkdir -p "$wants"
  ln -s /usr/lib/systemd/system/svmenu-job@.timer "$wants/svmenu-job@daily.timer"
fi
[ -L "$wants/svmenu-job@daily.timer" ] || fail "enabling svmenu-job@daily.timer made no link in $wants"
ln -s /usr/lib/systemd/system/svmenu-job@.timer "$wants/svmenu-job@full.timer"
ln -s /usr/lib/systemd/system/other.timer "$wants/other.timer"

# Removed, then purged: the conffile stays until the purge, and /etc/shells
# is left as it was; the purge takes the links of the job units.
in_root "$root" --remove svmenu
shells_are "$root" "dpkg --remove"
[ ! -e "$root/usr/bin/svmenu" ] || fail "dpkg --remove left /usr/bin/svmenu"
[ -f "$root/etc/svmenu.conf" ] || fail "dpkg --remove took /etc/svmenu.conf, a conffile"
in_root "$root" --purge svmenu
shells_are "$root" "dpkg --purge"
[ ! -e "$root/etc/svmenu.conf" ] || fail "dpkg --purge left /etc/svmenu.conf"
left=$(find "$root/etc/systemd" -name 'svmenu-job@*' 2>/dev/null || true)
[ -z "$left" ] || fail "dpkg --purge left the links"$'\n'"$left"
[ -L "$wants/other.timer" ] || fail "dpkg --purge took another package's link, $wants/other.timer"

# The upgrade from 0.1.0, which registered the menu: a stand-in for it with
# its maintainer scripts, installed first. The upgrade takes the entry out;
# one that the administrator adds afterwards survives remove and purge.
old="$work/old"
mkdir -p "$old/DEBIAN"
cat >"$old/DEBIAN/control" <<CONTROL
Package: svmenu
Version: 0.1.0
Architecture: $arch
Maintainer: svmenu developers <svmenu@example.org>
Description: stand-in for svmenu 0.1.0, which registered itself in /etc/shells
CONTROL
printf '#!/bin/sh\nset -e\ncase "$1" in configure) add-shell %s ;; esac\n' "$menu_shell" >"$old/DEBIAN/postinst"
printf '#!/bin/sh\nset -e\ncase "$1" in remove | purge) remove-shell %s ;; esac\n' "$menu_shell" >"$old/DEBIAN/postrm"
chmod 0755 "$old/DEBIAN/postinst" "$old/DEBIAN/postrm"
dpkg-deb --root-owner-group --build "$old" "$work/svmenu_0.1.0_$arch.deb" >/dev/null || fail "cannot build the 0.1.0 stand-in"
upgraded="$work/upgraded"
new_root "$upgraded"
in_root "$upgraded" --install "$work/svmenu_0.1.0_$arch.deb"
shells_are "$upgraded" "svmenu 0.1.0 installed" "$menu_shell"
in_root "$upgraded" --install "$deb"
shells_are "$upgraded" "the upgrade from 0.1.0"
[ "$(dpkg --root="$upgraded" -s svmenu | sed -n 's/^Version: //p')" = "$version" ] || fail "the upgrade did not install $version"
DPKG_ROOT="$upgraded" PATH="$work/bin:$PATH" add-shell "$menu_shell"
in_root "$upgraded" --install "$deb"
shells_are "$upgraded" "the same version installed again" "$menu_shell"
in_root "$upgraded" --remove svmenu
shells_are "$upgraded" "dpkg --remove after the administrator listed the menu" "$menu_shell"
in_root "$upgraded" --purge svmenu
shells_are "$upgraded" "dpkg --purge after the administrator listed the menu" "$menu_shell"

printf 'check-package: %s, %s and %s are good\n' "${deb##*/}" "${dsc##*/}" "${tgz##*/}"
