#!/usr/bin/env bash
# The check to run before a release: the README's two commands, and CI's
# .ci/run, on a freshly bootstrapped Debian 12 that has nothing but a
# minimal base system, git and ca-certificates.
#
#   scripts/check-fresh-machine.sh [--keep] [scratch folder]
#
# Needs root (debootstrap, chroot and mounts), several GB in the scratch
# folder (default /var/tmp/orvanta-fresh-machine) and about ten minutes
# or more. The scratch system:
# - comes from the Debian archive that this machine's apt uses (the same
#   sources and the same Acquire::Check-* settings);
# - trusts the same certificate authorities as this machine;
# - has /proc, /sys, /dev, /dev/pts and /dev/shm mounted for Chromium and Wine.
# The committed HEAD of this checkout is cloned into it, and each command runs
# there as root in a login shell with an otherwise empty environment (no
# LANG, no proxy or certificate variables), timed. Each command's output goes
# to <scratch>/logs/; the end of a failed one is shown. Everything is
# unmounted at the end, and the scratch system removed unless --keep.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

keep=0
if [[ ${1:-} == --keep ]]; then
  keep=1
  shift
fi
[[ ${1:-} != -* ]] || { echo "usage: $0 [--keep] [scratch folder]" >&2; exit 2; }
scratch=${1:-/var/tmp/orvanta-fresh-machine}
root=$scratch/root
logs=$scratch/logs

say() { echo "check-fresh-machine: $*" >&2; }
[[ $(id -u) -eq 0 ]] || { say "must run as root (debootstrap, chroot, mounts)"; exit 2; }

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
  done
  if ((keep == 0)) && [[ -d $root ]]; then
    say "removing $root"
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT

if [[ -e $root ]]; then
  say "removing the scratch system of an earlier check"
  rm -rf --one-file-system "$root"
fi
mkdir -p "$root" "$logs"

command -v debootstrap >/dev/null || {
  say "installing debootstrap"
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
}

# The archive that this machine's apt uses, and its sources for the system.
mapfile -t sources < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
  'Created-By: Packages' 'Origin: Debian' | sort -u)
((${#sources[@]})) || { say "this machine's apt has no Debian archive"; exit 1; }
mirror=
for source in "${sources[@]}"; do
  read -r uri release _ <<<"$source"
  [[ $release == bookworm ]] && mirror=$uri
done
[[ -n $mirror ]] || { say "this machine's apt has no bookworm archive"; exit 1; }

say "bootstrapping Debian 12 (minbase, git, ca-certificates) from $mirror into $root"
SECONDS=0
debootstrap --variant=minbase --include=git,ca-certificates bookworm "$root" "$mirror" \
  >"$logs/debootstrap.log" 2>&1 || { tail -n 20 "$logs/debootstrap.log" >&2; exit 1; }
say "bootstrapped in ${SECONDS} s"

for source in "${sources[@]}"; do
  read -r uri release component <<<"$source"
  echo "deb $uri $release $component"
done >"$root/etc/apt/sources.list"
apt-config dump | grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy) ' \
  >"$root/etc/apt/apt.conf.d/50-like-the-checking-machine" || true

# The same certificate authorities as this machine.
cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/" 2>/dev/null || true
chroot "$root" /usr/sbin/update-ca-certificates >/dev/null 2>&1
cp /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/ca-certificates.crt"

for place in proc sys dev dev/pts dev/shm; do
  mount --bind "/$place" "$root/$place"
  mounted+=("$root/$place")
done

git clone -q "$repo" "$root/root/orvanta"
say "cloned $(git -C "$repo" rev-parse --short HEAD) into /root/orvanta of the scratch system"

# Runs one command in the scratch system, as root in a login shell with an
# otherwise empty environment; records its status and time.
results=()
failed=0
run() {
  local name=$1 command=$2 status
  say "running $command"
  SECONDS=0
  env -i HOME=/root /usr/sbin/chroot "$root" /bin/bash -lc "cd /root/orvanta && $command" \
    </dev/null >"$logs/$name.log" 2>&1 && status=0 || status=$?
  local took="$((SECONDS / 60)) min $((SECONDS % 60)) s"
  if ((status == 0)); then
    results+=("$command: passed in $took")
  else
    failed=1
    results+=("$command: FAILED (exit status $status) after $took")
    tail -n 40 "$logs/$name.log" >&2
  fi
  say "${results[-1]}"
}
run main-job scripts/run-main.sh
run tests scripts/run-tests.sh
run ci "CI=true bash .ci/run"

skipped=$(grep -h -E 'SKIPPED|\*\*\*Skipped|skipped' "$logs/tests.log" "$logs/ci.log" | sort -u || true)
say "results (logs in $logs)"
printf '  %s\n' "${results[@]}" >&2
if [[ -n $skipped ]]; then
  say "skipped tests:"
  printf '  %s\n' "$skipped" >&2
  failed=1
fi
exit $failed
