#!/usr/bin/env bash
# Runs a command on one thread and on four and checks that both succeed
# with the same standard output, byte for byte, and, when a file is named,
# the same file.
#
#   same_on_any_threads.sh <file or -> <command...>
set -u
file=$1
shift
run() {
  "$@" 2>/dev/null || { echo "failed: $*"; exit 1; }
}
one=$(run "$@" --threads 1) || { echo "$one"; exit 1; }
[[ $file == - ]] || cp -- "$file" "$file.one-thread"
four=$(run "$@" --threads 4) || { echo "$four"; exit 1; }
if [[ "$one" != "$four" ]]; then
  diff <(printf '%s\n' "$one") <(printf '%s\n' "$four") | head -20
  echo "standard output differs between 1 and 4 threads"
  exit 1
fi
if [[ $file != - ]] && ! cmp -- "$file.one-thread" "$file"; then
  echo "$file differs between 1 and 4 threads"
  exit 1
fi
echo "same on 1 and 4 threads: $(printf '%s\n' "$one" | wc -l) lines"
