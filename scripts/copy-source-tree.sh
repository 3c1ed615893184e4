#!/usr/bin/env bash
# Copies the source tree as a package is built from it:
#
#   scripts/copy-source-tree.sh SOURCE-DIRECTORY DESTINATION
#
# In a git work tree: the files git knows and the new ones it does not
# ignore (files deleted but not yet committed left out). Without git:
# everything but .git and the build trees (build, build-*). DESTINATION is
# made; it must not be there yet.
set -euo pipefail

[ $# = 2 ] || { echo "usage: copy-source-tree.sh SOURCE-DIRECTORY DESTINATION" >&2; exit 2; }
source_dir=$(cd -- "$1" && pwd -P)
destination=$2
mkdir -- "$destination"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Files deleted but not yet committed are still listed: only those there.
  (cd -- "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] || [ -L "$file" ] && printf '%s\0' "$file"; done |
    tar --null --no-recursion -T - -cf -) | tar -C "$destination" -xf -
else
  tar -C "$source_dir" --exclude=./.git --exclude=./build --exclude='./build-*' -cf - . | tar -C "$destination" -xf -
fi
