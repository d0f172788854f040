#!/usr/bin/env bash
# Runs a command and checks its exit status and the last line of its
# standard output (or, for a failure, that standard error says something).
# A wanted text that starts with "/" is a pattern for a line of standard
# output instead, "2/" one for a line of standard error, and "=/" one that
# the whole standard output, a single line, must match. Standard error,
# not a terminal here, never holds a carriage return or an escape code.
#
#   expect_output.sh <status> <last line, /stdout, 2/stderr or =/only-line pattern,
#                    or stderr pattern> <command...>
set -u
want_status=$1 want=$2
shift 2
out=$("$@" 2>/tmp/orvanta-cli-stderr.$$)
status=$?
err=$(cat /tmp/orvanta-cli-stderr.$$)
# A Windows build, run under Wine, ends its lines with CR LF.
if [[ ${1##*/} == wine* ]]; then
  out=${out//$'\r'/} err=${err//$'\r'/}
fi
rm -f /tmp/orvanta-cli-stderr.$$
if [[ $err == *$'\r'* || $err == *$'\e'* ]]; then
  printf 'stderr redraws a line, though it is no terminal:\n%q\n' "$err"
  exit 1
fi
if [[ $status -ne $want_status ]]; then
  printf 'exit status %s, want %s\nstdout:\n%s\nstderr:\n%s\n' "$status" "$want_status" "$out" "$err"
  exit 1
fi
if [[ $want_status -eq 0 && $want == 2/* ]]; then
  if ! grep -qE -- "${want#2/}" <<<"$err"; then
    printf 'stderr does not match %q:\n%s\nstdout:\n%s\n' "${want#2/}" "$err" "$out"
    exit 1
  fi
elif [[ $want_status -eq 0 && $want == =/* ]]; then
  if [[ $out == *$'\n'* ]] || ! grep -qE -- "${want#=/}" <<<"$out"; then
    printf 'stdout is not one line matching %q:\n%s\n' "${want#=/}" "$out"
    exit 1
  fi
elif [[ $want_status -eq 0 && $want == /* ]]; then
  if ! grep -qE -- "${want#/}" <<<"$out"; then
    printf 'stdout does not match %q:\n%s\n' "${want#/}" "$out"
    exit 1
  fi
elif [[ $want_status -eq 0 ]]; then
  last=$(printf '%s\n' "$out" | tail -n 1)
  if [[ "$last" != "$want" ]]; then
    printf 'last line %q, want %q\nstdout:\n%s\n' "$last" "$want" "$out"
    exit 1
  fi
elif ! grep -qE -- "$want" <<<"$err"; then
  printf 'stderr does not match %q:\n%s\n' "$want" "$err"
  exit 1
fi
printf '%s\n' "$out"
