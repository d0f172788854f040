#!/usr/bin/env bash
# Sets everything up and runs every test suite: the default build (C++,
# Python, the command, the browser test), then the Windows build under Wine
# (scripts/run-windows-tests.sh). The suites make the packages a user takes
# (the .deb and the wheel of the default build, the archive and the wheel of
# the Windows build) and check them (tests/packaging); the end says where those of the
# suites that passed are.
#
#   scripts/run-tests.sh             every suite
#   scripts/run-tests.sh <preset>    those builds only: default, sanitize, windows
#
# Every suite runs even when an earlier one failed; the result of each is
# reported at the end, and the exit status is non-zero if any failed.
set -uo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
((${#presets[@]})) || presets=(default windows)

results=()
passed=()
failed=0
for preset in "${presets[@]}"; do
  echo "run-tests: $preset suite" >&2
  if [[ $preset == windows ]]; then
    scripts/run-windows-tests.sh
  else
    scripts/install-packages.sh && scripts/build.sh "$preset" && ctest --preset "$preset"
  fi
  status=$?
  if ((status == 0)); then
    results+=("$preset: passed")
    passed+=("$preset")
  elif [[ $preset == windows ]] && ((status == 77)); then
    results+=("$preset: skipped (its packages cannot be installed here)")
  else
    results+=("$preset: FAILED (exit status $status)")
    failed=1
  fi
done

echo "run-tests: results" >&2
printf '  %s\n' "${results[@]}" >&2
# The packages of the suites that passed, made and checked in this run.
packages=()
for preset in "${passed[@]}"; do
  for package in build/"$preset"/packages/*.{deb,zip,whl} \
    build/"$preset"/tests/packaging/wheel/dist/*.whl; do
    [[ -f $package ]] && packages+=("$package")
  done
done
if ((${#packages[@]})); then
  echo "run-tests: packages" >&2
  printf '  %s\n' "${packages[@]}" >&2
fi
exit $failed
