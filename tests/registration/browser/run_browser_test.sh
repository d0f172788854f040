#!/usr/bin/env bash
# Registers a copy of the sample host page with Add_strategy_Orvanta and
# checks it in headless Chromium, after a first and after a second run.
#
#   run_browser_test.sh <Add_strategy_Orvanta> <sample host dir> <work dir> [emulator]
#
# The emulator (e.g. wine) runs a cross-built tool.
#
# Chromium is the one on PATH, or $ORVANTA_CHROMIUM. Exits 77 (skipped) when
# Chromium or node is missing; installs playwright-core from the lock file
# when node_modules is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
(($# == 3 || $# == 4)) || { echo "usage: $0 <program> <sample dir> <work dir> [emulator]" >&2; exit 2; }

skip() {
  echo "SKIPPED: $*"
  exit 77
}

chromium=${ORVANTA_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
[[ -n $chromium && -x $chromium ]] ||
  skip "no Chromium (install the Debian package chromium, or set ORVANTA_CHROMIUM)"
command -v node >/dev/null || skip "no node (install the Debian package nodejs)"

if [[ ! -f $here/node_modules/playwright-core/package.json ]]; then
  command -v npm >/dev/null || skip "no npm to install playwright-core (Debian package npm)"
  echo "installing playwright-core into $here/node_modules"
  (cd "$here" && npm ci --no-audit --no-fund)
fi

ORVANTA_CHROMIUM=$chromium exec node "$here/registered_page_test.mjs" "$@"
