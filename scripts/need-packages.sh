#!/bin/sh
# Makes sure the Debian packages of the named groups are installed:
#
#   scripts/need-packages.sh WHAT GROUP...
#
# GROUP is a group of scripts/debian-packages.txt (build, tests, package,
# windows);
# WHAT says who asks ("make test"), for the one line shown before anything is
# installed. Missing packages are installed with apt-get, non-interactively,
# through sudo when this is not root. When that cannot be done the packages
# are named and the status is 1, before anything is built. When nothing is
# missing nothing is printed: one dpkg-query call answers for all of them.
set -eu

list=$(dirname -- "$0")/debian-packages.txt
what=$1
shift

packages=""
for group in "$@"; do
  line=$(grep "^$group:" "$list") || { printf '%s\n' "need-packages: no group '$group' in $list" >&2; exit 2; }
  packages="$packages ${line#*:}"
done

# Installed packages, one name a line; names dpkg does not know are left out.
# shellcheck disable=SC2086
installed=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' $packages 2>/dev/null |
  awk '$1 == "ii" { print $2 }' || true)
missing=""
for package in $packages; do
  printf '%s\n' "$installed" | grep -qx -- "$package" || missing="$missing $package"
done
missing=${missing# }
[ -n "$missing" ] || exit 0

# Who needs them, for the messages: "the build and the tests", naming only
# the groups that lack a package.
needers=""
for group in "$@"; do
  line=$(grep "^$group:" "$list")
  lacking=""
  for package in ${line#*:}; do
    case " $missing " in *" $package "*) lacking=yes ;; esac
  done
  [ -n "$lacking" ] || continue
  case $group in
    build) needer="the build" ;;
    tests) needer="the tests" ;;
    package) needer="the Debian package" ;;
    windows) needer="the Windows program" ;;
    bench) needer="the benchmark" ;;
    *) needer=$group ;;
  esac
  needers="${needers:+$needers, }$needer"
done
needers=$(printf '%s\n' "$needers" | sed 's/\(.*\), /\1 and /')
cannot() {
  printf '%s\n' "$what: $1; install these Debian packages (needed by $needers), then run it again:" \
    "  apt-get install $missing" >&2
  exit 1
}

command -v apt-get >/dev/null 2>&1 || cannot "there is no apt-get here"
if [ "$(id -u)" = 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root=sudo
else
  cannot "installing needs root, and there is no sudo here"
fi

printf '%s\n' "$what: installing $missing with apt-get${as_root:+ through sudo}, needed by $needers"
# One sudo for both: a failed update (a source out of reach) still leaves the
# lists there were, so the installation is tried all the same.
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive sh -c 'apt-get update -qq || true; exec apt-get install -y -qq "$@"' \
  need-packages $missing </dev/null || cannot "they could not be installed"
