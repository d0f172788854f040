#!/usr/bin/env bash
# The bash completion that `orvanta --completions bash` writes: completes
# the subcommands, each subcommand's options, and offers every option that
# each subcommand's --help shows, so that the two cannot drift apart; a
# table from the casino on the line, a currency from its table.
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

# The completions of word `at` of the command line, as expect.
expect_at() {
  local at=$1 want=$2 got
  shift 2
  COMP_WORDS=("$@")
  COMP_CWORD=$at
  COMPREPLY=()
  _orvanta
  got="${COMPREPLY[*]}"
  if [[ $got != "$want" ]]; then
    printf 'completing word %d of %q: got %q, want %q\n' "$at" "$*" "$got" "$want"
    failures=$((failures + 1))
  fi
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
# A value of an option is left to file names, unless the option takes one
# of a fixed set: then it completes from that set, escaped for the shell.
expect "" orvanta live --out bu
expect "" orvanta live --seed ''
expect "Agressive Conservative" orvanta live --base-unit 1 --mode ''
expect "Conservative" orvanta odds-map --mode C
expect "" orvanta odds --mode X
expect "Stake_com Stake_us" orvanta advise --casino Sta
expect 'Simulated\ Casino' orvanta live --casino Sim
expect 'Instant\ Roulette' orvanta optimal-base-unit --casino Stake_com --table Inst
expect 'Instant\ Roulette' orvanta optimal-base-unit --table '"Inst'
expect 'Immersive\ Roulette Instant\ Roulette' orvanta live --table 'I'
expect "EUR" orvanta percentage --currency E
expect "0" orvanta live --number ''
# An option's value ends the values: the next word is an option again.
expect "--mode" orvanta live --mode Agressive --mo
# A table is one of the casino on the line (before or after the cursor,
# quoted or not), a currency one of that table; none of an unknown casino.
expect 'Immersive\ Roulette Instant\ Roulette' orvanta odds --prog 2 --casino Stake_com --table ''
expect 'Instant\ Roulette Pragmatic\ Roulette\ Classic' orvanta live --casino Stake_us --table ''
expect 'Simulated\ Roulette' orvanta advise --casino '"Simulated Casino"' --table ''
expect 'Simulated\ Roulette' orvanta advise --casino 'Simulated\ Casino' --table ''
expect_at 3 'Instant\ Roulette' orvanta live --table I --casino Stake_us
expect 'Instant\ Roulette' orvanta live --casino = Stake_com --table In
expect 'Instant\ Roulette' orvanta live --casino = Stake_com --table = In
expect "Conservative" orvanta odds-map --mode = C
expect '' orvanta live --casino Nowhere --table ''
expect 'BTC USD' orvanta live --casino Stake_com --table '"Instant Roulette"' --currency ''
expect 'SC' orvanta live --casino Stake_us --table 'Instant\ Roulette' --currency ''
expect 'GC SC' orvanta optimal-base-unit --table "'Pragmatic Roulette Classic'" --currency ''
expect 'BTC EUR USD' orvanta percentage --casino Stake_com --currency ''
expect 'BTC SC USD' orvanta live --table 'Instant\ Roulette' --currency ''
# --completions is in the help, and completes its one value.
expect "--completions" orvanta --compl
expect "bash" orvanta --completions ''
COLUMNS=1000 "$orvanta" --help | grep -q -- '^  --completions ' ||
  { echo "orvanta --help does not show --completions"; failures=$((failures + 1)); }

subcommands=$(complete_line orvanta '')
for command in $(sed -n '/^Subcommands:/,/^$/ s/^  \([a-z-]*\) .*/\1/p' <("$orvanta" --help)); do
  [[ " $subcommands " == *" $command "* ]] || {
    echo "--help shows the subcommand $command, the completion does not"
    failures=$((failures + 1))
  }
  offered=" $(complete_line orvanta "$command" --) "
  help=$(COLUMNS=1000 "$orvanta" "$command" --help)
  for option in $(grep -oE '^ +(-[a-zA-Z], *)?--[a-z-]+' <<<"$help" | grep -oE -- '--[a-z-]+'); do
    [[ $offered == *" $option "* ]] || {
      echo "orvanta $command --help shows $option, the completion does not"
      failures=$((failures + 1))
    }
  done
  # Each set of values that help shows, {a,b}, is offered as the value.
  while read -r option set; do
    expect "${set//,/ }" orvanta "$command" "$option" ''
  done < <(sed -n 's/^ *\(--[a-z-]*\) [A-Z]*:{\([^}]*\)}.*/\1 \2/p' <<<"$help")
  # So is each casino, table and currency of the tables that help lists.
  if grep -q -- '--casino' <<<"$help"; then
    tables=$(sed -n '/^Tables of the embedded host:/,/^$/ s/^  //p' <<<"$help")
    [[ -n $tables ]] || { echo "orvanta $command --help lists no tables"; failures=$((failures + 1)); }
    while IFS= read -r line; do
      casino=${line%% / *} rest=${line#* / }
      table=${rest%%: *}
      [[ " $(complete_line orvanta "$command" --casino '') " == *" $(printf %q "$casino") "* ]] ||
        { echo "$command --casino: $casino not offered"; failures=$((failures + 1)); }
      [[ " $(complete_line orvanta "$command" --table '') " == *" $(printf %q "$table") "* ]] ||
        { echo "$command --table: $table not offered"; failures=$((failures + 1)); }
      for currency in ${rest#*: }; do
        [[ " $(complete_line orvanta "$command" --currency '') " == *" ${currency%,} "* ]] ||
          { echo "$command --currency: ${currency%,} not offered"; failures=$((failures + 1)); }
      done
    done <<<"$tables"
  fi
done
[[ -n $subcommands ]] || { echo "no subcommand completed"; failures=$((failures + 1)); }
((failures == 0)) && echo "completion: every case holds"
exit $((failures > 0))
