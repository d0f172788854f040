#!/usr/bin/python3
"""The table of `orvanta advise` fits the width it is given: COLUMNS when
set (here 140, 100, 80, 60, 41 and 20), else 80 off a terminal. No line of
the table passes the width unless it holds one word alone that is longer,
and no figure is cut: every choice's figures, as its JSON answer gives
them, stand whole in the text. --prog and --mode rank that prog or mode
alone.

    advise_width_test.py [emulator] <orvanta>
"""

import json
import os
import subprocess
import sys

ORVANTA = sys.argv[1:]  # the program, after its emulator in a cross build
AMOUNTS = ["--initial-balance", "100", "--goal", "10", "--max-loss", "50"]
failures = []


def run(words, columns=None):
    env = {k: v for k, v in os.environ.items() if k != "COLUMNS"}
    if columns is not None:
        env["COLUMNS"] = str(columns)
    done = subprocess.run([*ORVANTA, "advise", *AMOUNTS, *words], capture_output=True, text=True,
                          env=env, timeout=120)
    if done.returncode != 0:
        sys.exit("advise %s failed: %s" % (" ".join(words), done.stderr))
    return done.stdout


def table_lines(text):
    """The lines before the edge sentence and the best choice."""
    lines = text.splitlines()
    ends = [k for k, line in enumerate(lines) if line.startswith(("Every choice", "Best: "))]
    return lines[:ends[0]] if ends else lines


def check_fits(name, text, width):
    for line in table_lines(text):
        if len(line) > width and len(line.split()) > 1:
            failures.append("%s: a line of %d columns: %r" % (name, len(line), line))


def check_figures(name, text, choices):
    words = text.replace(",", " ").split()
    flat = " ".join(words)
    for c in choices:
        if not c["playable"]:
            continue
        for key, unit in (("won", " %"), ("lost", " %"), ("expected_loss", ""),
                          ("largest_stake", ""), ("expected_rounds", "")):
            figure = "%.2f%s" % (c[key], unit)
            if (" " + figure + " ") not in " " + flat + " ":
                failures.append("%s: no whole %s %r of base unit %s prog %s %s" %
                                (name, key, figure, c["base_unit"], c["prog"], c["mode"]))


choices = json.loads(run(["--json"]))["choices"]
for width in (140, 100, 80, 60, 41, 20):
    text = run([], width)
    check_fits("COLUMNS=%d" % width, text, width)
    check_figures("COLUMNS=%d" % width, text, choices)
    if width >= 80 and "base unit" not in text and "base" not in text.splitlines()[0]:
        failures.append("COLUMNS=%d: no header line" % width)
text = run([])
check_fits("without COLUMNS", text, 80)
if text != run([], 80):
    failures.append("without COLUMNS the table is not the one of 80 columns")

# The edge column says nothing new on a fair wheel: it is left out.
if "edge x staked" in run([], 200):
    failures.append("the edge column is shown though it repeats the expected loss")

chips = {c["base_unit"] for c in choices}
for prog, mode in ((4, None), (None, "Conservative"), (12, "Agressive")):
    words = (["--prog", str(prog)] if prog else []) + (["--mode", mode] if mode else [])
    answer = json.loads(run([*words, "--json"]))
    listed = answer["choices"] + answer["refused"]
    wanted = {(chip, p, m) for chip in chips for p in ([prog] if prog else range(2, 9))
              for m in ([mode] if mode else ["Agressive", "Conservative"])}
    if sorted((c["base_unit"], c["prog"], c["mode"]) for c in listed) != sorted(wanted):
        failures.append("advise %s ranks other choices: %s" % (
            " ".join(words), sorted({(c["prog"], c["mode"]) for c in listed})))
    if answer["inputs"].get("prog") != prog or answer["inputs"].get("mode") != mode:
        failures.append("advise %s: the inputs do not say so" % " ".join(words))
    text = run(words, 80)
    check_fits("advise %s" % " ".join(words), text, 80)
    check_figures("advise %s" % " ".join(words), text, answer["choices"])

for line in failures:
    print(line)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
