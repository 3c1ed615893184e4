#!/bin/sh
# Checks the Windows package that cmake/windows_zip.cmake made:
#
#   scripts/check-windows-package.sh ZIP SVMENU-EXE
#
# The .zip must hold exactly svmenu.exe, the same bytes as SVMENU-EXE, and
# README.txt: the README's Windows section with CRLF line ends throughout.
set -eu

zip=$1
exe=$2
fail() { printf 'check-windows-package: %s\n' "$*" >&2; exit 1; }

[ -f "$zip" ] || fail "no $zip"
entries=$(cmake -E tar tf "$zip" | LC_ALL=C sort | tr '\n' ' ')
[ "$entries" = "README.txt svmenu.exe " ] || fail "${zip##*/} holds '$entries' instead of 'README.txt svmenu.exe '"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
cmp -s "$work/svmenu.exe" "$exe" || fail "svmenu.exe in ${zip##*/} is not $exe"

readme=$work/README.txt
lines=$(wc -l <"$readme")
crlf=$(grep -c "$(printf '\r')\$" "$readme" || true)
[ "$lines" -gt 10 ] || fail "README.txt has only $lines lines"
[ "$crlf" = "$lines" ] || fail "README.txt: $crlf of its $lines lines end in CRLF"
[ "$(tail -c 2 "$readme" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "README.txt does not end with CRLF"
grep -q '^## Windows: svmenu.exe' "$readme" || fail "README.txt lacks the Windows section's heading"
grep -q 'Where it differs from the POSIX menu' "$readme" || fail "README.txt lacks the section's body"
[ "$(grep -c '^## ' "$readme")" = 1 ] || fail "README.txt holds more than the Windows section"

printf 'check-windows-package: %s is good\n' "${zip##*/}"
