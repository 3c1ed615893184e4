#!/bin/sh
# The package check of the make targets (scripts/need-packages.sh), run with
# stand-ins for dpkg-query, apt-get, sudo and id on a PATH of its own, so that
# nothing is installed and the machine's own packages do not matter:
#
#   tests/scripts/need_packages_test.sh SOURCE-DIRECTORY
#
# Each case sets which packages count as installed, whether this is root,
# whether sudo and apt-get exist and whether they succeed, then checks the
# output, the status and what apt-get was asked to do.
set -u

source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The script beside a list of its own, as it reads the list beside itself.
mkdir "$work/scripts"
cp "$source_dir/scripts/need-packages.sh" "$work/scripts/"
cat >"$work/scripts/debian-packages.txt" <<'LIST'
# a comment
build: alpha beta
tests: gamma
LIST

# The tools the script uses from the system, and nothing else of it.
mkdir "$work/system"
for tool in sh grep awk sed dirname env cat; do
  ln -s "$(command -v "$tool")" "$work/system/$tool"
done

# Stand-ins. INSTALLED: the packages dpkg-query knows as installed;
# UID_IS: what id -u says; APT_FAILS: update or install, the command of
# apt-get that fails; SUDO_REFUSES: 1 to refuse.
mkdir "$work/stubs"
cat >"$work/stubs/dpkg-query" <<'STUB'
#!/bin/sh
shift 2  # -W -f=FORMAT
for package in "$@"; do
  case " $INSTALLED " in
    *" $package "*) printf 'ii  %s\n' "$package" ;;
    *) printf 'un  %s\n' "$package" ;;
  esac
done
STUB
cat >"$work/stubs/id" <<'STUB'
#!/bin/sh
printf '%s\n' "$UID_IS"
STUB
cat >"$work/stubs/apt-get" <<'STUB'
#!/bin/sh
printf 'apt-get %s as %s frontend %s\n' "$*" "$AS" "${DEBIAN_FRONTEND-unset}" >>"$CALLS"
[ "${APT_FAILS:-none}" != "$1" ]
STUB
cat >"$work/stubs/sudo" <<'STUB'
#!/bin/sh
[ "${SUDO_REFUSES:-0}" = 0 ] || { echo "sudo: a password is required" >&2; exit 1; }
AS=root exec "$@"
STUB
chmod +x "$work/stubs/"*

# check TITLE EXPECTED-STATUS EXPECTED-OUTPUT EXPECTED-CALLS TOOLS VARIABLE=VALUE...
# TOOLS: the stand-ins on the PATH (the others are missing).
check() {
  title=$1 status=$2 output=$3 calls=$4 tools=$5
  shift 5
  rm -rf "$work/bin" "$work/calls"
  mkdir "$work/bin"
  : >"$work/calls"
  for tool in $tools; do ln -s "$work/stubs/$tool" "$work/bin/$tool"; done
  got=$(env -i PATH="$work/bin:$work/system" CALLS="$work/calls" AS=self UID_IS=1000 INSTALLED="" "$@" \
    "$work/scripts/need-packages.sh" "make test" build tests 2>&1)
  got_status=$?
  got_calls=$(cat "$work/calls")
  if [ "$got_status" != "$status" ] || [ "$got" != "$output" ] || [ "$got_calls" != "$calls" ]; then
    printf '%s\n' "FAILED: $title" "  status $got_status, expected $status" \
      "  output:" "$got" "  expected:" "$output" "  apt-get calls:" "$got_calls" "  expected:" "$calls"
    failures=$((failures + 1))
  else
    printf '%s\n' "ok: $title"
  fi
}

all_tools="dpkg-query id apt-get sudo"
cannot="install these Debian packages (needed by the build and the tests), then run it again:"
cannot_build="install these Debian packages (needed by the build), then run it again:"
cannot_tests="install these Debian packages (needed by the tests), then run it again:"

check "everything installed: nothing printed, nothing installed" 0 "" "" "$all_tools" \
  INSTALLED="alpha beta gamma"

check "root installs what is missing, with one line first" 0 \
  "make test: installing beta gamma with apt-get, needed by the build and the tests" \
  "apt-get update -qq as self frontend noninteractive
apt-get install -y -qq beta gamma as self frontend noninteractive" \
  "$all_tools" INSTALLED="alpha" UID_IS=0

check "another user installs through sudo" 0 \
  "make test: installing alpha beta gamma with apt-get through sudo, needed by the build and the tests" \
  "apt-get update -qq as root frontend noninteractive
apt-get install -y -qq alpha beta gamma as root frontend noninteractive" \
  "$all_tools"

check "sudo refuses: the packages are named, status 1" 1 \
  "make test: installing gamma with apt-get through sudo, needed by the tests
sudo: a password is required
make test: they could not be installed; $cannot_tests
  apt-get install gamma" \
  "" "$all_tools" INSTALLED="alpha beta" SUDO_REFUSES=1

check "no sudo for another user: the packages are named, status 1" 1 \
  "make test: installing needs root, and there is no sudo here; $cannot_tests
  apt-get install gamma" \
  "" "dpkg-query id apt-get" INSTALLED="alpha beta"

check "no apt-get: the packages are named, status 1" 1 \
  "make test: there is no apt-get here; $cannot
  apt-get install alpha beta gamma" \
  "" "dpkg-query id sudo" UID_IS=0

check "no dpkg-query: every package counts as missing" 1 \
  "make test: there is no apt-get here; $cannot
  apt-get install alpha beta gamma" \
  "" "id" UID_IS=0

check "apt-get fails: the packages are named, status 1" 1 \
  "make test: installing beta with apt-get, needed by the build
make test: they could not be installed; $cannot_build
  apt-get install beta" \
  "apt-get update -qq as self frontend noninteractive
apt-get install -y -qq beta as self frontend noninteractive" \
  "$all_tools" INSTALLED="alpha gamma" UID_IS=0 APT_FAILS=install

check "a failed update: the installation is tried all the same" 0 \
  "make test: installing beta with apt-get, needed by the build" \
  "apt-get update -qq as self frontend noninteractive
apt-get install -y -qq beta as self frontend noninteractive" \
  "$all_tools" INSTALLED="alpha gamma" UID_IS=0 APT_FAILS=update

[ "$failures" = 0 ]
