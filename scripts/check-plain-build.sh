#!/usr/bin/env bash
# Builds the project as a user or packager would, with plain CMake and none
# of our presets (so warnings are not errors), in one build type:
#
#   scripts/check-plain-build.sh [Debug|Release|RelWithDebInfo|MinSizeRel]   default Release
#
# The build goes to build/plain-<type>; configure output to its log.
set -euo pipefail
cd "$(dirname "$0")/.."
type=${1:-Release}
case $type in Debug | Release | RelWithDebInfo | MinSizeRel) ;;
*) echo "usage: $0 [Debug|Release|RelWithDebInfo|MinSizeRel]" >&2; exit 2 ;; esac
dir=build/plain-$type
mkdir -p "$dir"
echo "plain-build: configuring $type with plain CMake" >&2
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DPython3_EXECUTABLE=/usr/bin/python3 \
  >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log" >&2; exit 1; }
echo "plain-build: building $type" >&2
cmake --build "$dir" 2>&1 | { grep -vE '^\[[0-9]+/[0-9]+\] ' || true; } >&2
