"""One vocabulary and one format across the subcommands.

    one_vocabulary_test.py <orvanta> <schema>

- odds names its figures with the same words for the rule without a
  progression and for the live rule (Won, Lost, expected rounds), with and
  without --max-rounds;
- the "live rule:" line stands on standard error in every subcommand that
  prints it, never in the answer;
- a chip or choice that cannot be played is worded "cannot be played: ..."
  by optimal-base-unit (--exact and sampled) as by advise;
- every subcommand that works out the live chain has one default
  --max-states;
- the JSON schema takes every outcome a live run can answer, Interrupted
  among them.
"""

import json
import re
import subprocess
import sys

PROGRAM, SCHEMA = sys.argv[1], sys.argv[2]
failures = []


def run(*args):
    done = subprocess.run([PROGRAM, *args], capture_output=True, text=True, timeout=120,
                          check=False)
    if done.returncode != 0:
        failures.append(f"{' '.join(args)}: status {done.returncode}: {done.stderr}")
    return done


def labels(text):
    return [m.group(1) for m in re.finditer(r"^([A-Za-z][A-Za-z .]*?): ", text, re.M)]


ONE_ROUND = ["--base-unit", "0.1", "--initial-balance", "100", "--goal", "0.2",
             "--max-loss", "3.99"]

# The words of each rule's figures: those the rules share are the same.
for extra in ([], ["--max-rounds", "3"]):
    plain = labels(run("odds", *ONE_ROUND, *extra).stdout)
    live_done = run("odds", *ONE_ROUND, "--prog", "3", *extra)
    live = labels(live_done.stdout)
    for word in ("goal reached", "stopped by the loss floor", "expected spins"):
        if word in plain or word in live:
            failures.append(f"odds {extra}: the figures still say {word!r}")
    for word in ("Won", "Lost", "expected rounds"):
        if word not in plain or word not in live:
            failures.append(f"odds {extra}: {word!r} missing: {plain} / {live}")
    if "live rule" in live_done.stdout:
        failures.append(f"odds {extra}: the live rule line is in the answer")
    if "orvanta: live rule: prog 3" not in live_done.stderr:
        failures.append(f"odds {extra}: no live rule line on stderr: {live_done.stderr}")

percentage = run("percentage", *ONE_ROUND, "--prog", "3", "--seed", "1")
if "live rule" in percentage.stdout or "orvanta: live rule: prog 3" not in percentage.stderr:
    failures.append(f"percentage: the live rule line is not on stderr alone: {percentage}")

# A chip that cannot be played, in each ranking.
AMOUNTS = ["--initial-balance", "100", "--goal", "10", "--max-loss", "50"]
for args in (["optimal-base-unit", "--exact", *AMOUNTS],
             ["optimal-base-unit", "--seed", "1", *AMOUNTS]):
    err = run(*args).stderr
    if "not allowed" in err or not re.search(
            r"base unit 25\.00: cannot be played: the base unit, 25\.00, is above the goal "
            r"of 10\.00$", err, re.M):
        failures.append(f"{' '.join(args)}: a chip left out is not worded as advise words it:\n"
                        f"{err}")
advise = run("advise", "--initial-balance", "100", "--goal", "10", "--max-loss", "0.5")
if "cannot be played: " not in advise.stdout:
    failures.append(f"advise: no choice that cannot be played: {advise.stdout}")

# One default state limit.
defaults = {}
for command in ("odds", "optimal-base-unit", "advise", "odds-map"):
    text = run(command, "--help").stdout
    found = re.search(r"--max-states UINT=(\d+)", text)
    defaults[command] = found and found.group(1)
if len(set(defaults.values())) != 1 or None in defaults.values():
    failures.append(f"the default --max-states differs: {defaults}")

# Both programs' help in one style: "-h, --help".
REGISTRATION = sys.argv[3] if len(sys.argv) > 3 else None
helps = {"orvanta": run("--help").stdout, "orvanta odds": run("odds", "--help").stdout}
if REGISTRATION:
    helps["Add_strategy_Orvanta"] = subprocess.run(
        [REGISTRATION, "--help"], capture_output=True, text=True, timeout=30, check=False).stdout
for name, text in helps.items():
    if not re.search(r"^  -h, --help ", text, re.M) or re.search(r"-\w,--", text):
        failures.append(f"{name} --help: not in the style '-h, --help':\n{text[:400]}")

# The schema's outcomes of a live run.
with open(SCHEMA, encoding="utf-8") as f:
    schema = json.load(f)
outcomes = schema["$defs"]["live"]["properties"]["answer"]["enum"]
for outcome in ("Won", "Lost", "Tied", "Table Limit", "Interrupted"):
    if outcome not in outcomes:
        failures.append(f"the schema refuses the live outcome {outcome!r}: {outcomes}")

for failure in failures:
    print(failure)
print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
sys.exit(1 if failures else 0)
