#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds
# the given CMake presets (default: "default").
#
#   scripts/setup.sh [preset...]
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
while read -r package; do
  [[ -z "$package" || "$package" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done < scripts/debian-packages.txt

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# The browser test needs npm. Debian ships it apart from nodejs; a nodejs
# from elsewhere may bring its own (and refuse Debian's), so ask only if
# there is none.
if ! command -v npm >/dev/null; then
  echo "setup: installing npm"
  ((${#missing[@]})) || "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends npm \
    >/dev/null || echo "setup: npm cannot be installed; the browser test will be skipped" >&2
fi

presets=("$@")
((${#presets[@]})) || presets=(default)
for preset in "${presets[@]}"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
