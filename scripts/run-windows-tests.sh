#!/usr/bin/env bash
# Builds the Windows binaries (preset "windows": mingw-w64, static) and runs
# their test suites under Wine.
#
# Installs the missing packages of scripts/debian-packages-windows.txt first.
# Where they cannot be installed (no root, no sudo, no package source) the
# suite is skipped with a message and the script succeeds, unless
# ORVANTA_REQUIRE_WINDOWS=1 makes that a failure.
#
# Wine leaves helper processes behind that keep the test's output pipes
# open, so the script starts a persistent server of its own (with its own
# prefix under build/windows), warms it up with all output detached, and
# stops it on the way out, whatever happens.
set -euo pipefail
cd "$(dirname "$0")/.."

skip() {
  echo "run-windows-tests: SKIPPED, the Windows suite did not run: $*" >&2
  [[ ${ORVANTA_REQUIRE_WINDOWS:-0} == 1 ]] && exit 1
  exit 0
}

missing=()
while read -r package; do
  [[ -z "$package" || "$package" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done < scripts/debian-packages-windows.txt

if ((${#missing[@]})); then
  echo "run-windows-tests: installing ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    sudo -n true 2>/dev/null || skip "cannot install ${missing[*]} (not root, no sudo)"
    sudo=(sudo -n)
  fi
  { "${sudo[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >/dev/null; } || skip "installing ${missing[*]} failed"
fi

export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
# The first start creates the prefix; its helpers must not inherit our output.
timeout 300 wine cmd /c exit </dev/null >/dev/null 2>&1 ||
  { echo "run-windows-tests: Wine does not start" >&2; exit 1; }

cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows
