#!/usr/bin/env bash
# Registers a copy of the sample host page with Add_strategy_Orvanta and
# checks it in headless Chromium, after a first and after a second run.
#
#   run_browser_test.sh <Add_strategy_Orvanta> <sample host dir> <work dir> [emulator]
#
# The emulator (e.g. wine) runs a cross-built tool.
#
# Chromium is the one on PATH, or $ORVANTA_CHROMIUM. Exits 77 (skipped) when
# Chromium or node is missing, and fails saying which Node.js it needs when
# node is too old for playwright-core. Installs playwright-core from the lock
# file when node_modules lacks the locked version.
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

# playwright-core states the Node.js it needs; an older one fails later with
# a message that does not say which. Debian 12's is 18.
needed=$(node -p "require('$here/package-lock.json').packages['node_modules/playwright-core'].engines.node")
found=$(node --version)
major=${found#v}
major=${major%%.*}
[[ $needed =~ ^\>=([0-9]+)$ ]] ||
  { echo "cannot read the Node.js that playwright-core needs: $needed" >&2; exit 1; }
if ((major < BASH_REMATCH[1])); then
  echo "FAILED: the browser test needs Node.js ${BASH_REMATCH[1]} or newer (playwright-core" \
    "declares $needed), and $(command -v node) is $found" >&2
  exit 1
fi

# node_modules is installed from the lock file, again when the lock changed.
# Browser tests start side by side: the first installs while the others wait
# on the lock, then find it installed.
version() { node -p "require('$1').version" 2>/dev/null || true; }
locked=$(node -p "require('$here/package-lock.json').packages['node_modules/playwright-core'].version")
install_if_needed() {
  if [[ $(version "$here/node_modules/playwright-core/package.json") != "$locked" ]]; then
    command -v npm >/dev/null || skip "no npm to install playwright-core (Debian package npm)"
    echo "installing playwright-core into $here/node_modules"
    (cd "$here" && npm ci --no-audit --no-fund)
  fi
}
exec 9>"$here/.install.lock"
flock 9
install_if_needed
flock -u 9
exec 9>&-

ORVANTA_CHROMIUM=$chromium exec node "$here/${ORVANTA_BROWSER_TEST:-registered_page_test.mjs}" "$@"
