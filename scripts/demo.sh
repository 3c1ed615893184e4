#!/bin/sh
# make demo: runs the menu on the bundled demo drive.
#
#   scripts/demo.sh [BUILD-DIRECTORY]      (default: build)
#
# The demo drive C: is BUILD/drive-c, copied from examples/drive-c the first
# time; later runs keep it, with the backups made so far. The source tree is
# never written. To start again from the bundled state, remove BUILD/drive-c.
set -eu

source_dir=$(cd -- "$(dirname -- "$0")/.." && pwd -P)
build_arg=${1:-build}
[ -d "$build_arg" ] || { printf '%s\n' "demo: no build directory $build_arg (run make demo)" >&2; exit 1; }
build=$(cd -- "$build_arg" && pwd -P)
for program in svmenu svcmd; do
  [ -x "$build/$program" ] || { printf '%s\n' "demo: $build/$program is missing (run make demo)" >&2; exit 1; }
done

drive="$build/drive-c"
if [ ! -d "$drive" ]; then
  rm -rf -- "$build/.drive-c.new"
  cp -R -- "$source_dir/examples/drive-c" "$build/.drive-c.new"
  mv -- "$build/.drive-c.new" "$drive"
  printf '%s\n' "demo: drive C: is $drive, a fresh copy of examples/drive-c."
else
  printf '%s\n' "demo: drive C: is $drive, kept from an earlier demo."
fi
printf '%s\n' "demo: to start again from the bundled demo drive: rm -rf '$drive'"

# With no COMSPEC the menu runs the svcmd beside it, which is what the demo
# wants; a COMSPEC left in the environment would name another interpreter.
if [ -n "${COMSPEC+set}" ]; then
  printf '%s\n' "demo: COMSPEC is set in your environment; the demo runs without it."
  unset COMSPEC
fi

SVMENU_DRIVE_C=$drive
export SVMENU_DRIVE_C
exec "$build/svmenu"
