#!/usr/bin/python3
"""Every subcommand's --json answer against docs/orvanta-json.schema.json:
each answer validates against the whole schema and against its own
subcommand's definition; the same figure agrees across the subcommands
that give it (a unit or key that differs shows here); and the schema
refuses answers that break the shape (it is no schema that takes anything).

    json_schema_test.py <orvanta> <schema> <scratch folder>
"""

import copy
import json
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import jsonschema

ORVANTA = os.path.abspath(sys.argv[1])
SCHEMA = json.load(open(sys.argv[2], encoding="utf-8"))
SCRATCH = os.path.abspath(sys.argv[3])
os.makedirs(SCRATCH, exist_ok=True)
jsonschema.Draft202012Validator.check_schema(SCHEMA)

AMOUNTS = ["--initial-balance", "100", "--goal", "0.4", "--max-loss", "3"]
LIVE_RULE = ["--base-unit", "0.1", *AMOUNTS, "--prog", "3"]

# (case, definition, command line): small amounts, so that each answers
# in a fraction of a second.
CASES = [
    ("simulate", "simulate", ["simulate", "--base-unit", "1", *AMOUNTS, "--seed", "1"]),
    ("simulate_spins", "simulate",
     ["simulate", "--base-unit", "1", "--initial-balance", "100", "--goal", "3",
      "--max-loss", "50", "--spins", "0,20,5,8"]),
    ("percentage", "percentage", ["percentage", "--base-unit", "0.1", *AMOUNTS, "--seed", "1"]),
    ("percentage_prog", "percentage_prog",
     ["percentage", *LIVE_RULE, "--mode", "Conservative", "--seed", "1"]),
    ("optimal", "optimal_base_unit", ["optimal-base-unit", *AMOUNTS, "--seed", "1"]),
    ("optimal_exact", "optimal_base_unit", ["optimal-base-unit", "--exact", *AMOUNTS]),
    ("odds", "odds", ["odds", "--base-unit", "0.1", *AMOUNTS]),
    ("odds_floor_above", "odds",
     ["odds", "--base-unit", "1", "--initial-balance", "100", "--goal", "5",
      "--max-loss", "-inf"]),
    ("odds_prog", "odds_prog", ["odds", *LIVE_RULE]),
    ("odds_ceiling_refused", "odds",
     ["odds", "--base-unit", "0.005", "--initial-balance", "10", "--goal", "0.4",
      "--max-loss", "1"]),
    ("odds_prog_sessions", "odds_prog", ["odds", *LIVE_RULE, "--sessions", "3"]),
    ("odds_rounds", "odds", ["odds", "--base-unit", "0.1", *AMOUNTS, "--max-rounds", "3"]),
    ("odds_prog_rounds_depth", "odds_prog",
     ["odds", *LIVE_RULE, "--mode", "Conservative", "--max-rounds", "3", "--depth"]),
    ("advise", "advise", ["advise", *AMOUNTS, "--max-states", "2000"]),
    ("advise_one_rule", "advise",
     ["advise", *AMOUNTS, "--max-states", "2000", "--prog", "3", "--mode", "Agressive"]),
    ("odds_map", "odds_map",
     ["odds-map", *LIVE_RULE, "--steps", "2", "--out", os.path.join(SCRATCH, "map.svg")]),
    ("odds_map_ceiling", "odds_map",
     ["odds-map", *LIVE_RULE, "--steps", "2", "--ceiling",
      "--out", os.path.join(SCRATCH, "map-ceiling.svg")]),
    ("live", "live", ["live", *LIVE_RULE, "--seed", "7", "--out", os.path.join(SCRATCH, "run")]),
]


def answer(words):
    """The JSON answer of `orvanta <words> --json`, or the reason there is none."""
    done = subprocess.run([ORVANTA, *words, "--json"], capture_output=True, text=True,
                          timeout=120)
    if done.returncode != 0:
        return None, "exit %d: %s" % (done.returncode, done.stderr.strip()[-300:])
    try:
        return json.loads(done.stdout), None
    except ValueError as error:
        return None, "stdout is not JSON (%s)" % error


def errors_of(schema, document):
    validator = jsonschema.Draft202012Validator(schema)
    return ["%s: %s" % ("/".join(map(str, e.absolute_path)) or "(top)", e.message)
            for e in validator.iter_errors(document)]


def definition(name):
    """The schema of one subcommand's answer: the top level's keys and its own."""
    return {"$schema": SCHEMA["$schema"], "$defs": SCHEMA["$defs"],
            "required": SCHEMA["required"], "properties": SCHEMA["properties"],
            "$ref": "#/$defs/" + name}


def close(a, b):
    return isinstance(a, (int, float)) and isinstance(b, (int, float)) and abs(a - b) < 1e-9


failures = []


def fail(case, why):
    failures.append("%s: %s" % (case, why))


with ThreadPoolExecutor(max_workers=3) as pool:
    answers = dict(zip([c[0] for c in CASES], pool.map(answer, [c[2] for c in CASES])))

for case, name, words in CASES:
    document, why = answers[case]
    if document is None:
        fail(case, why)
        continue
    for schema_name, schema in (("the schema", SCHEMA), (name, definition(name))):
        for error in errors_of(schema, document)[:5]:
            fail(case, "against %s: %s" % (schema_name, error))


def cross_check(case, words, check):
    """Whether `check(first, second)` holds of the answers of `case` and of
    the command line `words(first)`."""
    first = answers[case][0]
    if first is None:
        return
    try:
        second_words = words(first)
        second, why = answer(second_words)
        if second is None:
            return fail(case, "the cross-check run %s: %s" % (" ".join(second_words), why))
        if not check(first, second):
            fail(case, "its figure differs from that of %s" % " ".join(second_words))
    except (KeyError, TypeError, IndexError) as error:
        fail(case, "cannot cross-check: no %s" % error)


# The first advice, the map's last cell and the best exact chip give the
# chance of a won run that odds gives for the same run, under the same key.
cross_check("advise",
            lambda a: ["odds", "--base-unit", repr(a["answer"]["base_unit"]), *AMOUNTS,
                       "--prog", str(a["answer"]["prog"]), "--mode", a["answer"]["mode"]],
            lambda a, o: close(a["answer"]["won"], o["exact"]["won"])
            and close(a["answer"]["expected_rounds"], o["exact"]["expected_rounds"]))
cross_check("odds_map",
            lambda m: ["odds", *LIVE_RULE[:2], "--initial-balance", "100",
                       "--goal", repr(m["goals"][-1]), "--max-loss", repr(m["max_losses"][-1]),
                       "--prog", "3"],
            lambda m, o: close(m["exact"]["cells"][-1][-1]["won"], o["exact"]["won"]))
# The ceiling's map holds in its last cell the ceiling that odds gives for
# the same run, under the same key.
cross_check("odds_map_ceiling",
            lambda m: ["odds", *LIVE_RULE[:2], "--initial-balance", "100",
                       "--goal", repr(m["goals"][-1]), "--max-loss", repr(m["max_losses"][-1]),
                       "--prog", "3"],
            lambda m, o: m["inputs"]["ceiling"] is True and close(
                m["exact"]["cells"][-1][-1]["won"], o["ceiling"]["ten_streets"]["won"]))
cross_check("optimal_exact",
            lambda b: ["odds", "--base-unit", repr(b["answer"]["base_unit"]), *AMOUNTS],
            lambda b, o: close(b["answer"]["percentage"], o["exact"]["won"])
            and close(b["answer"]["percentage"], o["answer"]))

# Within one answer: the answer is the figure it names.
for case, check in (
        ("odds", lambda j: close(j["answer"], j["exact"]["won"])),
        ("odds_prog", lambda j: close(j["answer"], j["exact"]["won"]) and close(
            sum(j["exact"][k] for k in ("won", "lost", "tied", "table_limit")), 100)),
        ("percentage_prog", lambda j: close(j["answer"], j["won_runs"] / 100)),
        ("odds_rounds", lambda j: close(j["answer"], j["within_rounds"]["won"]["chance"]) and close(
            j["within_rounds"]["won"]["chance"] + j["within_rounds"]["stopped_by_the_loss_floor"][
                "chance"] + j["within_rounds"]["still_playing"]["chance"], 100)),
        ("odds_prog_rounds_depth", lambda j: close(j["answer"], j["within_rounds"]["won"]["chance"])
         and close(sum(j["within_rounds"][k]["chance"] for k in (
             "won", "lost", "tied", "table_limit", "still_playing")), 100)
         and j["depth"]["levels"][0]["reached"] == 100),
        ("simulate_spins", lambda j: j["answer"] is True and j["outcome"] == "yes"),
        ("odds_floor_above", lambda j: j["inputs"]["max_loss"] == "-inf" and j["answer"] == 0),
        # No ceiling passes the fair game's bound, and none is below the
        # rule's own chance.
        *((case, lambda j: all(
            j["answer"] - 1e-9 <= j["ceiling"][bet]["won"] <= j["ceiling"]["fair_bound"]
            for bet in ("ten_streets", "any_bet"))) for case in ("odds", "odds_prog")),
        ("odds_ceiling_refused", lambda j: "whole cents" in j["ceiling"]["any_bet"]["refused"])):
    document = answers[case][0]
    try:
        if document is not None and not check(document):
            fail(case, "its answer is not the figure it names")
    except (KeyError, TypeError) as error:
        fail(case, "no %s" % error)

# The schema refuses what breaks the shape: each change of a valid answer.
BREAKS = [
    ("simulate", "no version", lambda j: j.pop("version")),
    ("simulate", "version 2", lambda j: j.update(version=2)),
    ("simulate", "the word as the answer", lambda j: j.update(answer="yes")),
    ("percentage", "a fraction above 1 as a chance", lambda j: j.update(answer=120.0)),
    ("percentage", "a key inside the interval", lambda j: j["interval"].update(z=1.96)),
    ("odds", "goal_reached for won", lambda j: j["exact"].update(
        goal_reached=j["exact"].pop("won"))),
    ("odds", "expected_spins for expected_rounds", lambda j: j["exact"].update(
        expected_spins=j["exact"].pop("expected_rounds"))),
    ("odds", "infinity as a text of its own", lambda j: j["inputs"].update(max_loss="Infinity")),
    ("odds_prog", "the simulated rule's odds", lambda j: j.update(exact=answers["odds"][0]["exact"])),
    ("odds_rounds", "the live rule's ends within the rounds", lambda j: j["within_rounds"].update(
        lost=j["within_rounds"]["won"])),
    ("odds_prog_rounds_depth", "a chance as a fraction of the depth", lambda j: j["depth"]["levels"][
        0].update(reached=1.5e2)),
    ("odds_prog_rounds_depth", "a key inside the round limit's figures", lambda j: j[
        "within_rounds"].update(rounds=3)),
    ("live", "an outcome of no run", lambda j: j.update(answer="Drawn")),
    ("advise_one_rule", "a mode of no rule among the inputs", lambda j: j["inputs"].update(
        mode="Careful")),
    ("odds", "a ceiling without the fair bound", lambda j: j["ceiling"].pop("fair_bound")),
    ("odds_prog", "a ceiling's chance above 100 %",
     lambda j: j["ceiling"]["ten_streets"].update(won=150.0)),
]
for case, change, apply in BREAKS:
    document = answers[case][0]
    if document is None or errors_of(SCHEMA, document) or answers["odds"][0] is None:
        continue  # already reported above
    broken = copy.deepcopy(document)
    apply(broken)
    if not errors_of(SCHEMA, broken):
        fail(case, "the schema takes an answer with " + change)

for line in failures:
    print(line)
print("%d answers, %d failures" % (len(CASES), len(failures)))
sys.exit(1 if failures else 0)
