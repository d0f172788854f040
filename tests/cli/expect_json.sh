#!/usr/bin/env bash
# Runs a command twice, as it is and with --json, and checks that both
# succeed, that the JSON run's standard output is one JSON object and
# nothing else, and that a Python condition holds of it: `j` is the object,
# `plain` the last line of the plain run's standard output.
#
#   expect_json.sh <python condition> <command...>
set -u
check=$1
shift
plain=$("$@" 2>/dev/null) || { echo "the plain run failed: $*"; exit 1; }
json=$("$@" --json 2>/dev/null) || { echo "the --json run failed: $*"; exit 1; }
plain=$(printf '%s\n' "${plain//$'\r'/}" | tail -n 1)
PLAIN=$plain CHECK=$check /usr/bin/python3 -c '
import json, os, sys
text = sys.stdin.read()
try:
    j = json.loads(text)
except ValueError as error:
    sys.exit("stdout is not one JSON object (%s):\n%s" % (error, text))
if not isinstance(j, dict):
    sys.exit("stdout is JSON but not an object:\n" + text)
plain = os.environ["PLAIN"]
if j.get("version") != 1:
    sys.exit("the answer has no \"version\": 1:\n" + text)
for key in ("command", "inputs", "seed", "answer"):
    if key not in j:
        sys.exit("the answer has no %r:\n%s" % (key, text))
if not eval(os.environ["CHECK"]):
    sys.exit("%s does not hold (plain answer %r) of:\n%s" % (os.environ["CHECK"], plain, text))
' <<<"$json"
