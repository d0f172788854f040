#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer), replays every seed corpus and regression
# input once, then fuzzes every target at the same time for a bounded time.
#
#   scripts/run-fuzz.sh [seconds]    default 60 seconds per target
#
# Each target fuzzes a fresh copy of its seed corpus under
# build/fuzz/work/<name>/. A crash, a sanitizer report, a leak, an input
# that runs longer than 10 s or a memory use above 2 GB is a finding: the
# input is kept in build/fuzz/findings/<name>/ (make it a regression case in
# fuzz/regressions/<name>/) and the script fails. The last lines give each
# target's executions.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [seconds]" >&2; exit 2; }

scripts/install-packages.sh scripts/debian-packages.txt scripts/debian-packages-fuzz.txt &&
  scripts/build.sh fuzz || exit 1
echo "run-fuzz: replaying the seed corpora and regressions" >&2
ctest --preset fuzz || { echo "run-fuzz: a replayed input fails" >&2; exit 1; }

work=build/fuzz/work
findings=build/fuzz/findings
rm -rf "$work" "$findings"
names=()
while read -r name program corpus; do
  mkdir -p "$work/$name" "$findings/$name"
  cp -r "$corpus/." "$work/$name/"
  names+=("$name")
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/$name/" "$work/$name" >"$work/$name.log" 2>&1 &
done <build/fuzz/fuzz_targets.txt
echo "run-fuzz: fuzzing ${names[*]} for $seconds s" >&2
wait

failed=0
for name in "${names[@]}"; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -n 1)
  if [[ -n $(ls -A "$findings/$name") ]] || ! grep -q '^Done [0-9]* runs' "$work/$name.log"; then
    failed=1
    echo "run-fuzz: $name FOUND A FAULT (findings in $findings/$name):" >&2
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$work/$name.log" | head -n 20 >&2
  else
    echo "run-fuzz: $name: ${runs:-?} executions, no finding" >&2
  fi
done
exit $failed
