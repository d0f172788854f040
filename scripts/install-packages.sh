#!/usr/bin/env bash
# Installs the Debian packages of the given lists that are missing, one
# package a line ("#" starts a comment), and npm where there is no npm
# command yet.
#
#   scripts/install-packages.sh [list...]    default: scripts/debian-packages.txt
#
# As root it calls apt-get itself, otherwise through sudo. It prints one line
# for what it installs; apt's own output goes to build/install-packages.log,
# which is shown when the installation fails.
set -euo pipefail
cd "$(dirname "$0")/.."

lists=("$@")
((${#lists[@]})) || lists=(scripts/debian-packages.txt)

missing=()
for list in "${lists[@]}"; do
  while read -r package _; do
    [[ -z "$package" || "$package" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done <"$list"
done
# Debian ships npm apart from nodejs; a nodejs from elsewhere may bring its
# own npm (and refuse Debian's), so npm is asked for only if there is none.
command -v npm >/dev/null || missing+=(npm)
((${#missing[@]})) || exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || {
    echo "install-packages: not root and no sudo; install these Debian packages by hand:" \
      "${missing[*]}" >&2
    exit 1
  }
  sudo=(sudo)
fi

mkdir -p build
log=build/install-packages.log
echo "install-packages: installing ${missing[*]}" >&2
if ! { "${sudo[@]}" apt-get update &&
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends \
    "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "install-packages: apt-get failed (whole output in $log)" >&2
  exit 1
fi
