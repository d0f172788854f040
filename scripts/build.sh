#!/usr/bin/env bash
# Configures and builds the given CMake presets (default: "default"), with a
# line for each step on standard error.
#
#   scripts/build.sh [preset...]
#
# CMake's configure output goes to build/<preset>-configure.log and is shown
# when it fails. On a terminal the build shows Ninja's own one-line progress;
# elsewhere (a log, CI) a line at every tenth of the build, so that the
# output stays short. Compiler messages are always shown.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
((${#presets[@]})) || presets=(default)
mkdir -p build
for preset in "${presets[@]}"; do
  log=build/$preset-configure.log
  echo "build: configuring $preset" >&2
  if ! cmake --preset "$preset" >"$log" 2>&1; then
    cat "$log" >&2
    echo "build: configuring $preset failed" >&2
    exit 1
  fi
  echo "build: building $preset" >&2
  if [[ -t 2 ]]; then
    cmake --build --preset "$preset" >&2
  else
    cmake --build --preset "$preset" 2>&1 | awk -v preset="$preset" '
      match($0, /^\[[0-9]+\/[0-9]+\]/) {
        split(substr($0, 2, RLENGTH - 2), step, "/")
        tenth = int(10 * step[1] / step[2])
        if (tenth > shown) { shown = tenth; printf "build: %s %d%% (%d/%d)\n", preset, 10 * tenth, step[1], step[2] }
        next
      }
      { print }' >&2
  fi
done
