#!/usr/bin/env bash
# Runs the demo's FULL backup as svmenu-job@full.service runs it, under the
# settings of the unit's [Service] section, and checks that it works there:
#
#   scripts/check-job-unit-sandbox.sh SOURCE-DIRECTORY WORK-DIRECTORY SVMENU
#
# SVMENU is the svmenu to run (its svcmd beside it); the demo drive is a copy
# of examples/drive-c in WORK-DIRECTORY, root's as the root-only drive that
# root's jobs need. The job is `svmenu --job full`, as root, with the unit's
# clean environment and SVMENU_DRIVE_C naming the copy.
#
# Where systemd is PID 1, systemd-run starts it as a transient service with
# every setting of the unit as a property. Elsewhere, each setting is applied
# as far as the host's own tools can apply it without systemd: a private
# mount namespace (unshare) with read-only or private mounts, a UTS namespace
# for the host name, setpriv for no_new_privs and the capabilities that the
# unit takes away, and the umask. What only systemd can do (its seccomp
# filters above all) is named on a line of its own, so that the output says
# what the run did not cover. A setting that this script does not know fails
# it: a new line in the unit needs its counterpart here.
#
# Needs root (a mount namespace, and root's jobs are what the unit runs):
# otherwise it says so and ends with 77, which CTest shows as a skip, as it
# does when WORK-DIRECTORY lies where the unit hides or freezes files.
set -euo pipefail

source_dir=$(cd -- "$1" && pwd -P)
mkdir -p -- "$2"
work_dir=$(cd -- "$2" && pwd -P)
svmenu=$3

say() { printf 'check-job-unit-sandbox: %s\n' "$*"; }
fail() { say "$*" >&2; exit 1; }
skip() { say "skipped: $*"; exit 77; }

[ "$(id -u)" = 0 ] || skip "needs root, for a private mount namespace and to run the job as the unit does"
unit="$source_dir/packaging/systemd/svmenu-job@.service.in"

# The [Service] settings, KEY=VALUE, comments left out.
settings=$(awk '
  /^[[:space:]]*(#|$)/ { next }
  /^\[/ { section = $0; next }
  section == "[Service]" { print }
' "$unit")
settings=$(grep -v -E '^(Type|ExecStart)=' <<<"$settings")

# Where the job's drive may lie: not where the unit makes files read-only or
# private.
case "$work_dir/" in
  /home/* | /root/* | /run/user/* | /usr/* | /boot/* | /efi/* | /etc/* | /tmp/* | /var/tmp/*)
    skip "$work_dir is read-only or private under the unit; the demo drive cannot go there" ;;
esac

scratch=$(mktemp -d "$work_dir/job-unit-sandbox.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
chmod 0755 "$scratch"
drive="$scratch/drive-c"
cp -R "$source_dir/examples/drive-c" "$drive"
chown -R root:root "$drive"
chmod -R go-w "$drive"
environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "SVMENU_DRIVE_C=$drive")

status=0
if [ -d /run/systemd/system ] && command -v systemd-run >/dev/null; then
  properties=()
  while IFS= read -r line; do properties+=(-p "$line"); done <<<"$settings"
  setenv=()
  for entry in "${environment[@]}"; do setenv+=("--setenv=$entry"); done
  say "systemd is PID 1: systemd-run with every setting of the unit"
  systemd-run --quiet --wait --pipe --collect --service-type=oneshot "${properties[@]}" "${setenv[@]}" \
    -- "$svmenu" --job full >"$scratch/job.out" 2>&1 </dev/null || status=$?
else
  # What each setting becomes without systemd: paths made read-only, then
  # paths hidden (after, so that a read-only bind above them does not show
  # them again), private temporary folders, setpriv's options, or a note of
  # what cannot be applied.
  read_only=()
  hidden=()
  private_tmp=no
  setpriv_options=()
  dropped_caps=()
  umask_value=0022
  hostname_namespace=no
  unapplied=()
  expect() { [ "$value" = "$1" ] || fail "the unit sets $key=$value; this check applies $key=$1 only: teach it the new value"; }
  while IFS='=' read -r key value; do
    case "$key" in
      NoNewPrivileges) expect yes; setpriv_options+=(--no-new-privs) ;;
      PrivateTmp) expect yes; private_tmp=yes ;;
      ProtectHome) expect read-only; read_only+=(/home /root /run/user) ;;
      ProtectSystem) expect full; read_only+=(/usr /boot /efi /etc) ;;
      ProtectKernelTunables) expect yes; read_only+=(/proc/sys /sys) ;;
      ProtectControlGroups) expect yes; read_only+=(/sys/fs/cgroup) ;;
      ProtectKernelModules) expect yes; dropped_caps+=(sys_module); hidden+=(/usr/lib/modules /lib/modules) ;;
      ProtectKernelLogs) expect yes; dropped_caps+=(syslog); hidden+=(/dev/kmsg /proc/kmsg) ;;
      ProtectClock) expect yes; dropped_caps+=(sys_time wake_alarm); unapplied+=("$key=$value: its system call filter (seccomp)") ;;
      ProtectHostname) expect yes; hostname_namespace=yes ;;
      UMask) umask_value=$value ;;
      RestrictSUIDSGID | RestrictNamespaces | RestrictRealtime | LockPersonality | SystemCallArchitectures | \
        SystemCallFilter | RestrictAddressFamilies)
        unapplied+=("$key=$value: a seccomp filter that only systemd installs") ;;
      *) fail "the unit sets $key=$value, which this check does not know: say here how to apply it without systemd" ;;
    esac
  done <<<"$settings"
  mounts=()
  for path in "${read_only[@]}"; do
    [ -d "$path" ] && [ ! -L "$path" ] && mounts+=("mount --bind $path $path && mount -o remount,bind,ro $path")
  done
  for path in "${hidden[@]}"; do
    if [ -d "$path" ] && [ ! -L "$path" ]; then
      mounts+=("mount -t tmpfs -o ro,mode=0755 tmpfs $path")
    elif [ -e "$path" ] && [ ! -L "$path" ]; then
      mounts+=("mount --bind /dev/null $path")
    fi
  done
  [ "$private_tmp" = no ] || mounts+=("mount -t tmpfs -o mode=1777 tmpfs /tmp" "mount -t tmpfs -o mode=1777 tmpfs /var/tmp")
  caps=$(printf -- '-%s,' "${dropped_caps[@]}")
  caps=${caps%,}
  setpriv_options+=("--bounding-set=$caps" "--inh-caps=$caps")
  unshare_options=(--mount --propagation private)
  [ "$hostname_namespace" = no ] || unshare_options+=(--uts)

  say "systemd is not PID 1: the unit's settings applied without it, as far as they can be"
  for note in "${unapplied[@]}"; do say "not applied: $note"; done

  # Inside the namespace: the mounts, then a look that they hold, then the
  # job with the unit's privileges and umask. The look writes to the job's
  # output, which the private /tmp keeps out of sight: it goes to the
  # scratch folder.
  inner="$scratch/inner.sh"
  {
    echo 'set -eu'
    printf '%s\n' "${mounts[@]}"
    echo 'for path in /usr /etc; do if ( : >"$path/.svmenu-sandbox-probe" ) 2>/dev/null; then rm -f "$path/.svmenu-sandbox-probe"; echo "sandbox: $path is writable" >&2; exit 90; fi; done'
    echo '[ -z "$(ls -A /tmp)" ] || { echo "sandbox: /tmp is not private" >&2; exit 90; }'
    echo 'umask "$1"; shift'
    echo 'exec "$@"'
  } >"$inner"
  env -i "${environment[@]}" unshare "${unshare_options[@]}" -- /bin/sh "$inner" "$umask_value" \
    setpriv "${setpriv_options[@]}" -- /bin/sh -c \
    'grep -q "^NoNewPrivs:[[:space:]]*1" /proc/self/status || { echo "sandbox: no_new_privs is not set" >&2; exit 90; }; exec "$@"' \
    sh "$svmenu" --job full >"$scratch/job.out" 2>&1 </dev/null || status=$?
fi

[ "$status" = 0 ] || fail "svmenu --job full ended with status $status under the unit's settings:"$'\n'"$(cat "$scratch/job.out")"
grep -q '^SAVANTOR BACKUP: done\.$' "$scratch/job.out" || fail "the backup did not say it was done:"$'\n'"$(cat "$scratch/job.out")"
archive="$drive/BACKUPS/0001-FULL.TAR"
[ -f "$archive" ] || fail "no C:\\BACKUPS\\0001-FULL.TAR after the job"
mode=$(stat -c '%a' "$archive")
unit_umask=$(sed -n 's/^UMask=//p' <<<"$settings")
expected_mode=$(printf '%o' $((0666 & ~0${unit_umask:-022})))
[ "$mode" = "$expected_mode" ] || fail "the archive has mode $mode, not $expected_mode as the unit's UMask= gives"
files=$(tar -t -f "$archive" | grep -cv '/$' || true)
[ "$files" = 3 ] || fail "the archive holds $files files, not the demo's 3"
say "the demo's FULL backup ran under svmenu-job@.service's settings"
