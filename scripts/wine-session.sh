#!/usr/bin/env bash
# Runs a command inside a wine session of its own, set up the way that keeps
# wine's tests quick and CTest's pipes free:
#   - a fresh WINEPREFIX in a temporary folder, WINEDEBUG=-all, no DISPLAY;
#   - wineboot --init, then wineserver -w until the prefix is ready;
#   - one wineserver kept running (-p), so each program starts without the
#     server's start-up;
#   - one wine64 cmd /c exit with its output going to no pipe, before the
#     command: wine's services inherit the first program's standard error and
#     would otherwise hold CTest's output pipe open until it times out;
#   - wineserver -k and the prefix removed at the end, also on failure.
# The command sees WINEPREFIX, WINEDEBUG and SVMENU_WINE (the launcher).
# Usage: scripts/wine-session.sh COMMAND [ARGUMENT...]
set -euo pipefail

launcher=""
for candidate in "$(command -v wine64 || true)" /usr/lib/wine/wine64 /usr/lib64/wine/wine64 "$(command -v wine || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then launcher=$candidate; break; fi
done
if [ -z "$launcher" ]; then
  echo "wine-session: no wine64 launcher found (Debian: apt-get install wine wine64)" >&2
  exit 2
fi

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/svmenu-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all SVMENU_WINE=$launcher
unset DISPLAY WAYLAND_DISPLAY

finish() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
trap finish EXIT

wineboot --init >/dev/null 2>&1 </dev/null
wineserver -w
wineserver -p
"$launcher" cmd /c exit >/dev/null 2>&1 </dev/null

"$@"
