#!/usr/bin/env bash
# Checks the systemd units of `svmenu --job` offline, with no systemd running:
#
#   scripts/check-systemd-units.sh SOURCE-DIRECTORY BUILD-DIRECTORY SVMENU
#
# - systemd-analyze verify finds nothing to say about svmenu-job@.service and
#   svmenu-job@.timer (it checks the instance svmenu-job@i), with ExecStart
#   naming SVMENU, the program built here, and the manual page the build's;
# - the service is a oneshot that runs `svmenu --job %i`, with the hardening
#   that a backup allows and that leaves drive C and the devices alone, and
#   has no [Install] section of its own; the timer runs it daily, catches up
#   a missed run, and is wanted by timers.target once an administrator
#   enables it;
# - systemd-analyze security --offline=true rates the service's exposure at
#   5.0 or less. (Whether the demo's backup still runs under it is
#   scripts/check-job-unit-sandbox.sh's.)
# - the README's drop-ins for the scheduled job's account (the ```ini blocks
#   under "Which account runs a scheduled job": the operator's, with User=
#   and Group=, for svmenu-job@daily.service, and root's drive for
#   svmenu-job@full.service) pass systemd-analyze verify on their instances.
# Without systemd-analyze (Debian's systemd package) it says so and ends with
# 77, which CTest shows as a skip.
set -euo pipefail

source_dir=$1
build_dir=$2
program=$3

fail() { printf 'check-systemd-units: %s\n' "$*" >&2; exit 1; }

if ! command -v systemd-analyze >/dev/null; then
  echo "check-systemd-units: skipped: systemd-analyze is missing (make test installs the systemd package)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
units="$source_dir/packaging/systemd"
sed "s|@SVMENU_UNIT_PROGRAM@|$program|" "$units/svmenu-job@.service.in" >"$work/svmenu-job@.service"
cp "$units/svmenu-job@.timer" "$work/"
mkdir -p "$work/man/man1"
cp "$build_dir/man/svmenu.1" "$work/man/man1/"

# verify ends with 0 even when it ignores a line it cannot read: anything it
# says is a fault.
said=$(cd "$work" && MANPATH="$work/man" systemd-analyze verify "$work/svmenu-job@.service" "$work/svmenu-job@.timer" 2>&1) ||
  fail "systemd-analyze verify failed:"$'\n'"$said"
[ -z "$said" ] || fail "systemd-analyze verify says:"$'\n'"$said"

# The settings, comments left out.
settings() { grep -v -E '^[[:space:]]*(#|$)' "$1"; }
service=$(settings "$work/svmenu-job@.service")
timer=$(settings "$work/svmenu-job@.timer")
has() {
  local text=$1 line=$2 name=$3
  grep -qxF -- "$line" <<<"$text" || fail "$name lacks the line '$line'"
}
for line in '[Service]' 'Type=oneshot' "ExecStart=$program --job %i" 'Documentation=man:svmenu(1)' \
  'NoNewPrivileges=yes' 'PrivateTmp=yes' 'ProtectHome=read-only' 'ProtectSystem=full' 'ProtectKernelTunables=yes' \
  'ProtectKernelModules=yes' 'ProtectKernelLogs=yes' 'ProtectControlGroups=yes' 'ProtectClock=yes' \
  'ProtectHostname=yes' 'RestrictSUIDSGID=yes' 'RestrictNamespaces=yes' 'RestrictRealtime=yes' \
  'LockPersonality=yes' 'SystemCallArchitectures=native' 'SystemCallFilter=@system-service' \
  'RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6' 'UMask=0077'; do
  has "$service" "$line" svmenu-job@.service
done
# ProtectSystem=full leaves /srv, /var and /opt writable; strict would not.
for key in ReadOnlyPaths InaccessiblePaths TemporaryFileSystem RootDirectory RootImage PrivateMounts; do
  ! grep -q "^$key=" <<<"$service" || fail "svmenu-job@.service sets $key=, which could hide or freeze drive C"
done
for line in 'ProtectSystem=strict' 'PrivateDevices=yes' 'DevicePolicy=closed' 'DevicePolicy=strict'; do
  ! grep -qxF "$line" <<<"$service" || fail "svmenu-job@.service sets $line, which would freeze drive C or hide the tape"
done

# The exposure that systemd rates, from 0 (locked down) to 10: at most 5.0.
rating=$(cd "$work" && systemd-analyze security --offline=true "$work/svmenu-job@.service" 2>&1) ||
  fail "systemd-analyze security failed:"$'\n'"$rating"
exposure=$(sed -n 's/.*Overall exposure level for [^:]*: \([0-9][0-9]*\.[0-9]\).*/\1/p' <<<"$rating")
[ -n "$exposure" ] || fail "systemd-analyze security gave no overall exposure:"$'\n'"$rating"
awk -v exposure="$exposure" 'BEGIN { exit !(exposure <= 5.0) }' ||
  fail "systemd-analyze security rates svmenu-job@.service at $exposure, above 5.0:"$'\n'"$rating"
! grep -qxF '[Install]' <<<"$service" || fail "svmenu-job@.service has an [Install] section: only its timer is enabled"
for line in '[Timer]' 'OnCalendar=daily' 'Persistent=yes' '[Install]' 'WantedBy=timers.target'; do
  has "$timer" "$line" svmenu-job@.timer
done
! grep -q '^Unit=' <<<"$timer" || fail "svmenu-job@.timer names its unit: each instance starts its own service"

# The README's drop-ins, each as `systemctl edit` saves it for its instance.
readme_dropin() {
  awk -v want="$1" '
    /^#### Which account runs a scheduled job$/ { section = 1; next }
    section && !block && /^##/ { exit }
    section && !block && /^```ini$/ { block = 1; count++; next }
    block && /^```$/ { block = 0; next }
    block && count == want { print }
  ' "$source_dir/README.md"
}
check_dropin() {
  local number=$1 instance=$2
  shift 2
  local text
  text=$(readme_dropin "$number")
  [ -n "$text" ] || fail "README has no drop-in number $number under \"Which account runs a scheduled job\""
  for line in "$@"; do has "$text" "$line" "README's drop-in for $instance"; done
  mkdir -p "$work/$instance.d"
  printf '%s\n' "$text" >"$work/$instance.d/override.conf"
  said=$(cd "$work" && MANPATH="$work/man" systemd-analyze verify "$work/$instance" 2>&1) ||
    fail "systemd-analyze verify failed on $instance with README's drop-in:"$'\n'"$said"
  [ -z "$said" ] || fail "systemd-analyze verify says of $instance with README's drop-in:"$'\n'"$said"
}
check_dropin 1 svmenu-job@daily.service '[Service]' 'User=operator' 'Group=operators'
check_dropin 2 svmenu-job@full.service '[Service]' 'Environment=SVMENU_DRIVE_C=/srv/dos-root/c'

echo "check-systemd-units: svmenu-job@.service (exposure $exposure) and svmenu-job@.timer are good, with README's drop-ins too"
