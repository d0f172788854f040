#!/usr/bin/env bash
# The bash completion that `orvanta --completions bash` writes: completes
# the subcommands, each subcommand's options, and offers every option that
# each subcommand's --help shows, so that the two cannot drift apart.
#
#   completion_test.sh <orvanta>
set -u
orvanta=$1
# shellcheck disable=SC1090
source <("$orvanta" --completions bash) || exit 1
failures=0

# The completions of the last word of the given command line.
complete_line() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _orvanta
  printf '%s\n' "${COMPREPLY[*]}"
}

expect() {
  local want=$1 got
  shift
  got=$(complete_line "$@")
  if [[ $got != "$want" ]]; then
    printf 'completing %q: got %q, want %q\n' "$*" "$got" "$want"
    failures=$((failures + 1))
  fi
}

expect percentage orvanta perc
expect "odds odds-map" orvanta odds
expect --max-states orvanta odds --base-unit 1 --max-s
expect "--version" orvanta --vers
expect "--full-precision" orvanta live --seed 3 --full
# A value of an option is left to file names.
expect "" orvanta live --out bu

subcommands=$(complete_line orvanta '')
for command in $(sed -n '/^Subcommands:/,/^$/ s/^  \([a-z-]*\) .*/\1/p' <("$orvanta" --help)); do
  [[ " $subcommands " == *" $command "* ]] || {
    echo "--help shows the subcommand $command, the completion does not"
    failures=$((failures + 1))
  }
  offered=" $(complete_line orvanta "$command" --) "
  for option in $("$orvanta" "$command" --help | grep -oE '^ +(-[a-zA-Z], *)?--[a-z-]+' |
    grep -oE -- '--[a-z-]+'); do
    [[ $offered == *" $option "* ]] || {
      echo "orvanta $command --help shows $option, the completion does not"
      failures=$((failures + 1))
    }
  done
done
[[ -n $subcommands ]] || { echo "no subcommand completed"; failures=$((failures + 1)); }
((failures == 0)) && echo "completion: every case holds"
exit $((failures > 0))
