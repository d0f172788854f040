#!/usr/bin/env bash
# Builds the Windows binaries (preset "windows": mingw-w64, static) and runs
# their test suites under Wine.
#
# Installs the missing packages of scripts/debian-packages-windows.txt first.
# Where they cannot be installed (no root, no sudo, no package source) the
# suite is skipped with a message and exit status 77, unless
# ORVANTA_REQUIRE_WINDOWS=1 (as in CI) makes that a failure (status 1).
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
  exit 77
}

scripts/install-packages.sh scripts/debian-packages-windows.txt ||
  skip "the packages of scripts/debian-packages-windows.txt cannot be installed"

# Wine maps file names through the locale: without a UTF-8 one, a name
# outside ASCII cannot be created. C.UTF-8 ships with Debian's libc.
export LC_ALL=C.UTF-8
export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
# The first start creates the prefix; its helpers must not inherit our output.
timeout 300 wine cmd /c exit </dev/null >/dev/null 2>&1 ||
  { echo "run-windows-tests: Wine does not start" >&2; exit 1; }

scripts/build.sh windows
# In a new prefix Wine now and then fails to start a program at all (exit 1
# in a hundredth of a second, no output), while its first programs run: a
# test that fails is run once more, and fails the suite only if it fails
# again. ctest's output names every test that needed the second run.
ctest --preset windows --repeat until-pass:2
