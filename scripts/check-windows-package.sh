#!/bin/sh
# Checks the Windows package that cmake/windows_zip.cmake made:
#
#   scripts/check-windows-package.sh ZIP SVMENU-EXE SOURCE-DIRECTORY
#
# The .zip must hold exactly svmenu.exe (the same bytes as SVMENU-EXE),
# README.txt, LICENSE.txt and the sample tool directory SAVANTOR\ (BACKUP.BAT,
# RESTORE.BAT and the four .SV files). Every file but svmenu.exe has CRLF
# line ends throughout and is its source's text (packaging/windows/README.txt
# with the version put in, LICENSE, examples/windows/SAVANTOR). README.txt
# is written for Windows: it names what a Windows user needs (COMSPEC,
# cmd.exe, C:\SAVANTOR, the event source's registration, the exit statuses,
# --help and --version, where svmenu.exe goes, the icacls rights of
# C:\SAVANTOR for a task as SYSTEM, the operator's account for a task
# instead, and a task's output kept with cmd /c) and nothing of the POSIX
# build or its manual pages. Running the sample is
# the wine test's job (tests/windows/windows_zip_test.cpp).
set -eu

zip=$1
exe=$2
source_dir=$3
fail() { printf 'check-windows-package: %s\n' "$*" >&2; exit 1; }

[ -f "$zip" ] || fail "no $zip"
version=${zip##*/svmenu-}
version=${version%-windows-x86_64.zip}
entries=$(cmake -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort | tr '\n' ' ')
expected="LICENSE.txt README.txt SAVANTOR/BACKUP.BAT SAVANTOR/DAILY.SV SAVANTOR/FULL.SV SAVANTOR/INCR.SV SAVANTOR/RESTORE.BAT SAVANTOR/RESTORE.SV svmenu.exe "
[ "$entries" = "$expected" ] || fail "${zip##*/} holds '$entries' instead of '$expected'"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
cmp -s "$work/svmenu.exe" "$exe" || fail "svmenu.exe in ${zip##*/} is not $exe"

cr=$(printf '\r')
# check_text ENTRY SOURCE: CRLF throughout, and the source's text.
check_text() {
  file=$work/$1
  lines=$(wc -l <"$file")
  crlf=$(grep -c "$cr\$" "$file" || true)
  [ "$lines" -gt 0 ] || fail "$1 is empty"
  [ "$crlf" = "$lines" ] || fail "$1: $crlf of its $lines lines end in CRLF"
  [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$1 does not end with CRLF"
  tr -d '\r' <"$file" >"$work/lf"
  sed "s/@VERSION@/$version/g" "$2" >"$work/want"
  cmp -s "$work/lf" "$work/want" || fail "$1 is not the text of $2"
}
check_text README.txt "$source_dir/packaging/windows/README.txt"
check_text LICENSE.txt "$source_dir/LICENSE"
for file in BACKUP.BAT RESTORE.BAT FULL.SV DAILY.SV INCR.SV RESTORE.SV; do
  check_text "SAVANTOR/$file" "$source_dir/examples/windows/SAVANTOR/$file"
done

readme=$work/lf
tr -d '\r' <"$work/README.txt" >"$readme"
[ "$(head -n 1 "$readme")" = "svmenu $version for Windows" ] || fail "README.txt begins with '$(head -n 1 "$readme")'"
for phrase in 'COMSPEC' 'cmd.exe' 'Windows Terminal' 'C:\SAVANTOR' 'New-EventLog -LogName Application -Source svmenu' \
  'Application event log' 'Exit statuses' 'under wine' 'LICENSE.txt' 'MIT licence' \
  'svmenu.exe -h, --help' 'svmenu.exe -V, --version' 'C:\Program Files\svmenu' \
  'icacls C:\SAVANTOR /inheritance:r /grant:r *S-1-5-18:(OI)(CI)F *S-1-5-32-544:(OI)(CI)F operators:(OI)(CI)RX' \
  'STARTUP.SV either' '/ru SYSTEM' '/ru HOST\operator' 'cmd /c' '>> C:\ProgramData\svmenu\daily.log 2>&1'; do
  grep -qF -- "$phrase" "$readme" || fail "README.txt does not say '$phrase'"
done
for phrase in 'man svmenu' 'apt-get' 'make ' 'dpkg' 'svcmd' '## ' 'The job log'; do
  ! grep -qF -- "$phrase" "$readme" || fail "README.txt speaks of '$phrase', which is not for Windows users"
done
grep -q '^MIT License' "$work/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"

printf 'check-windows-package: %s is good\n' "${zip##*/}"
