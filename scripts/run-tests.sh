#!/usr/bin/env bash
# Sets everything up and runs every test suite: the default build, then the
# Windows build under Wine (scripts/run-windows-tests.sh, which says so and
# skips where its packages cannot be installed).
#
#   scripts/run-tests.sh             every suite
#   scripts/run-tests.sh <preset>    one build: default, sanitize or windows
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
((${#presets[@]})) || presets=(default windows)
for preset in "${presets[@]}"; do
  if [[ $preset == windows ]]; then
    scripts/run-windows-tests.sh
  else
    scripts/setup.sh "$preset"
    ctest --preset "$preset"
  fi
done
