#!/usr/bin/env bash
# Sets everything up and runs the main job on the embedded default host.
# Extra arguments go to the orvanta command instead of the default job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default >/dev/null
if (($#)); then
  exec build/default/cli/orvanta "$@"
fi
exec build/default/cli/orvanta percentage --base-unit 0.1 --initial-balance 100 --goal 10 \
  --max-loss 50
