#!/usr/bin/env bash
# Sets everything up and runs every test suite.
#
#   scripts/run-tests.sh             the default build
#   scripts/run-tests.sh sanitize    the AddressSanitizer + UBSan build
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
scripts/setup.sh "$preset"
ctest --preset "$preset"
