#!/usr/bin/python3
"""Arbitrary bytes in every option that takes a value, of every subcommand,
with --json: a command that answers (exit 0) writes one JSON object that
json.loads reads, with every echoed text giving back its bytes through
os.fsencode; one that refuses (exit 1 or 2) says why on stderr, writes
nothing on stdout and no file at all.

    json_bytes_test.py <orvanta>
"""

import json
import os
import random
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ORVANTA = os.path.abspath(sys.argv[1])

# Quick command lines of each subcommand; the live rule's --prog 3 where
# --casino, --table, --currency and --mode need it.
BASES = {
    "simulate": ["--base-unit", "1", "--initial-balance", "100", "--goal", "3",
                 "--max-loss", "50", "--seed", "1"],
    "percentage": ["--base-unit", "0.1", "--initial-balance", "100", "--goal", "0.2",
                   "--max-loss", "3.99", "--prog", "3", "--seed", "1"],
    "optimal-base-unit": ["--initial-balance", "100", "--goal", "0.05", "--max-loss", "50",
                          "--seed", "1"],
    "odds": ["--base-unit", "0.1", "--initial-balance", "100", "--goal", "0.2",
             "--max-loss", "3.99", "--prog", "3"],
    "advise": ["--initial-balance", "100", "--goal", "0.2", "--max-loss", "3.99"],
    "odds-map": ["--base-unit", "0.1", "--initial-balance", "100", "--goal", "0.4",
                 "--max-loss", "3", "--steps", "2", "--prog", "3", "--out", "map.svg"],
    "live": ["--base-unit", "0.1", "--initial-balance", "100", "--goal", "0.4",
             "--max-loss", "50", "--prog", "3", "--seed", "1", "--out", "run"],
}

# The texts of the issue, bytes that are no UTF-8 (a lone byte, a cut
# sequence, an encoded surrogate, beyond U+10FFFF, an overlong form), valid
# UTF-8 that JSON must escape or keeps as it is, and random bytes (a
# command line holds no NUL).
rng = random.Random(20)
VALUES = [
    b"a\xff@x", b"m\xff.svg", b"\xc3\x28", b"\xe2\x82", b"\xed\xa0\x80",
    b"\xf4\x90\x80\x80", b"\xc0\xaf", b"\"\\\x01\n\t</x>&", "\u20ac \U0001f600".encode(),
    b"",
] + [bytes(rng.randrange(1, 256) for _ in range(rng.randrange(1, 12))) for _ in range(4)]


def value_options(command):
    """The options of `command` that take a value, as its help names them."""
    text = subprocess.run([ORVANTA, command, "--help"], capture_output=True, check=True,
                          text=True).stdout
    names = re.findall(r"^\s+(?:-\w,)?(--[\w-]+) [A-Z]+", text, re.MULTILINE)
    if not names:
        sys.exit("no options with a value in the help of " + command)
    return names


def with_value(base, option, value):
    """The command line `base` with `option` given `value` instead."""
    args = [a.encode() for a in base]
    if option.encode() in args:
        i = args.index(option.encode())
        del args[i:i + 2]
    if option == "--spins" and b"--seed" in args:
        i = args.index(b"--seed")
        del args[i:i + 2]
    return args + [option.encode(), value]


def files_under(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        found += [os.path.join(root, name) for name in dirs + files]
    return found


def echoed(answer, option, value):
    """What is wrong with the echo of `value` in the answer, or None."""
    key = option[2:].replace("-", "_")
    inputs = answer.get("inputs", {})
    # Valid UTF-8 kept as text, each other byte escaped on its own.
    text = value.decode("utf-8", "surrogateescape")
    if key in inputs and isinstance(inputs[key], str):
        if inputs[key] != text or os.fsencode(inputs[key]) != value:
            return "inputs.%s is %r, not the bytes %r" % (key, inputs[key], value)
    if option == "--out":
        # The map it answers, and the files of a live run, are in --out.
        paths = [answer["answer"]] if answer["command"] == "odds-map" else []
        paths += [os.path.dirname(f["path"]) for f in answer.get("files", [])]
        for path in paths:
            if os.fsencode(path) != value:
                return "the answer names %r, not the bytes %r" % (path, value)
    return None


def trial(command, option, value):
    """One command line: its exit status, and what went wrong or None."""
    if option == "--out":
        # A name inside the scratch folder, never a way out of it.
        value = b"o-" + value.replace(b"/", b"_")
    args = with_value(BASES[command], option, value)
    with tempfile.TemporaryDirectory() as folder:
        run = subprocess.run([ORVANTA.encode(), command.encode()] + args + [b"--json"],
                             cwd=folder, capture_output=True, timeout=60)
        name = "%s %s %r" % (command, option, value)
        return run.returncode, judge(name, run, folder, option, value)


def judge(name, run, folder, option, value):
    """What is wrong with one command line's outcome, or None."""
    if run.returncode == 0:
        try:
            answer = json.loads(run.stdout.decode("utf-8"))
        except ValueError as error:
            return "%s: stdout is no JSON (%s): %r" % (name, error, run.stdout[:400])
        if not isinstance(answer, dict) or "answer" not in answer:
            return "%s: stdout is no answer: %r" % (name, run.stdout[:400])
        wrong = echoed(answer, option, value)
        return "%s: %s" % (name, wrong) if wrong else None
    if run.returncode not in (1, 2):
        return "%s: exit status %d" % (name, run.returncode)
    if run.stdout:
        return "%s: refused (%d) but wrote on stdout: %r" % (name, run.returncode,
                                                              run.stdout[:400])
    if not run.stderr:
        return "%s: refused (%d) without a word on stderr" % (name, run.returncode)
    written = files_under(folder)
    if written:
        return "%s: refused (%d) after writing %r" % (name, run.returncode, written)
    return None


def main():
    cases = [(command, option, value) for command in BASES
             for option in value_options(command) for value in VALUES]
    with ThreadPoolExecutor(max_workers=4) as pool:
        results = dict(zip(cases, pool.map(lambda case: trial(*case), cases)))
    faults = [fault for _, fault in results.values() if fault]
    # A file name that is no UTF-8 is legitimate, and so is an address
    # with any text: these answer, and their bytes come back.
    for case in [("odds-map", "--out", b"m\xff.svg"), ("live", "--out", b"a\xff@x"),
                 ("live", "--out", b"\xed\xa0\x80")]:
        if results[case][0] != 0:
            faults.append("%s %s %r: refused (%d), not answered" % (case + (results[case][0],)))
    for fault in faults:
        print(fault)
    print("%d command lines, %d faults" % (len(cases), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
