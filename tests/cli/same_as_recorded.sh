#!/usr/bin/env bash
# Runs a command and checks that its standard output is the recorded one,
# byte for byte: the exact odds in full precision are the same to the last
# bit on every platform the program is built for (natively and under Wine),
# and from one build to the next unless their arithmetic is meant to change.
#
#   same_as_recorded.sh <recorded output> <command...>
#
# With ORVANTA_RECORD=1 it writes the output as the recorded one instead.
set -u
recorded=$1
shift
out=$("$@" 2>/dev/null | tr -d '\r') || { echo "failed: $*"; exit 1; }
if [[ ${ORVANTA_RECORD:-} == 1 ]]; then
  printf '%s\n' "$out" >"$recorded"
  echo "recorded $recorded"
  exit 0
fi
if [[ "$out" != "$(cat -- "$recorded")" ]]; then
  diff <(printf '%s\n' "$out") "$recorded" | head -20
  echo "the output differs from $recorded (ORVANTA_RECORD=1 records it anew)"
  exit 1
fi
echo "the same as $recorded: $(printf '%s\n' "$out" | wc -l) lines"
