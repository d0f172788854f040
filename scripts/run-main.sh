#!/usr/bin/env bash
# Sets everything up and runs the main job on the embedded default host: one
# live run of the strategy on the simulated table, with a pause after every
# second lost round and the statistics chart, its records in build/live-run.
# Extra arguments go to the orvanta command instead of the default job.
#
# Installing and building report their progress on standard error; standard
# output carries the run alone.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-packages.sh
scripts/build.sh default
if (($#)); then
  exec build/default/cli/orvanta "$@"
fi
exec build/default/cli/orvanta live --base-unit 0.1 --initial-balance 100 --goal 10 \
  --max-loss 50 --prog 3 --mode Conservative --pause 2 --pause-time 1 --live-stats \
  --out build/live-run
