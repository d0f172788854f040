#!/usr/bin/python3
"""The command's option errors, as a user expects them.

Every bad value of every subcommand that takes the option exits 2, names
the option as it is typed (--base-unit, never base_unit), and comes before
any output: nothing on stdout, no notice or drawn seed on stderr, no file
written. A unique prefix of a long option is the option; a prefix of
several is refused with their names; an unknown option gets the nearest
name.

    option_errors_test.py <orvanta> <scratch folder>
"""

import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ORVANTA = os.path.abspath(sys.argv[1])
SCRATCH = os.path.abspath(sys.argv[2])
shutil.rmtree(SCRATCH, ignore_errors=True)
os.makedirs(SCRATCH)
OUT = os.path.join(SCRATCH, "written")

AMOUNTS = ["--initial-balance", "100", "--goal", "0.4", "--max-loss", "3"]
# A quick command line of each subcommand that answers; no --seed, so that
# a refusal after the wheel's seed was drawn would show on stderr.
BASES = {
    "simulate": ["simulate", "--base-unit", "1", *AMOUNTS],
    "percentage": ["percentage", "--base-unit", "0.1", *AMOUNTS],
    "percentage --prog": ["percentage", "--base-unit", "0.1", *AMOUNTS, "--prog", "3"],
    "optimal-base-unit": ["optimal-base-unit", *AMOUNTS],
    "odds": ["odds", "--base-unit", "0.1", *AMOUNTS],
    "odds --prog": ["odds", "--base-unit", "0.1", *AMOUNTS, "--prog", "3"],
    "advise": ["advise", *AMOUNTS, "--max-states", "2000"],
    "odds-map": ["odds-map", "--base-unit", "0.1", *AMOUNTS, "--steps", "2", "--prog", "3",
                 "--out", OUT + ".svg"],
    "live": ["live", "--base-unit", "0.1", *AMOUNTS, "--prog", "3", "--out", OUT],
}

# (option, bad value, what stderr says after the option's name, or a tuple
# of what it may say). Each is tried on every base whose subcommand takes
# the option; a table is refused for needing --prog where it does.
NEEDS_PROG = " requires --prog"
CHIP = (": must be a chip of Simulated Casino / Simulated Roulette in USD (0.10, 0.50, 1.00, "
        "5.00, 10.00, 25.00, 100.00), not '0.3'")
BAD_VALUES = [
    ("--base-unit", "0", ": must be a finite amount above zero, not '0'"),
    ("--base-unit", "-5", ": must be a finite amount above zero, not '-5'"),
    ("--base-unit", "nan", ": must be a number, not 'nan'"),
    ("--base-unit", "inf", ": must be a finite amount above zero, not 'inf'"),
    ("--base-unit", "1e16", ": must be below 35184372088832 (2^45) either side of zero, "
                            "not '1e16': a double cannot hold the cents of a larger amount"),
    ("--base-unit", "ten", ": must be an amount, not 'ten'"),
    ("--base-unit", "", ": must be an amount, not empty"),
    ("--initial-balance", "nan", ": must be a number, not 'nan'"),
    ("--initial-balance", "inf", ": must be a finite amount, not 'inf'"),
    # A balance below zero is refused, never taken as a floor below zero.
    ("--initial-balance", "-5", ": must be an amount of zero or more, not '-5'"),
    ("--initial-balance", "-0.01", ": must be an amount of zero or more, not '-0.01'"),
    ("--goal", "nan", ": must be a number, not 'nan'"),
    ("--goal", "x", ": must be an amount, not 'x'"),
    ("--goal", "-1e14", ": must be below 35184372088832 (2^45) either side of zero, not '-1e14'"),
    ("--max-loss", "nan", ": must be a number, not 'nan'"),
    ("--max-loss", "-1e14", ": must be below 35184372088832 (2^45) either side of zero, "
                            "not '-1e14'"),
    ("--seed", "-1", ": must be a whole number from 0 to 18446744073709551615"),
    ("--spins", "37", ""),
    ("--prog", "0", ": must be a whole number from 1 to 1000000"),
    ("--prog", "2.5", ": must be a whole number from 1 to 1000000"),
    ("--mode", "Careful", ""),
    ("--threads", "0", ": must be a whole number from 1 to 4096"),
    ("--max-states", "0", ": must be a whole number from 1 to"),
    ("--casino", "Nowhere", (": unknown casino \"Nowhere\"", NEEDS_PROG)),
    ("--table", "Nowhere", (": unknown table of ", NEEDS_PROG)),
    ("--currency", "XYZ", (": unknown currency of ", NEEDS_PROG)),
    ("--steps", "1", ": must be a whole number from 2 to 400"),
    # A range of one value says the value.
    ("--number", "1", ": must be 0, not '1'"),
    # An empty name of a file or a folder names none.
    ("--out", "", ": must name the "),
    ("--repeat", "", ": must name a run as FILE:ID or as the ID of a run in --out, not empty"),
    ("--repeat", ":1", ": the file name is missing before ':1'"),
    ("--repeat", "runs.csv::", ": must name a run as FILE:ID or as the ID of a run in --out, "
                               "not 'runs.csv::'"),
    ("--pause", "-1", ": must be a whole number from 0 to"),
    ("--light", "-2", ": must be a whole number from 0 to"),
    ("--to-addr", "a@example.com,b@example.com", ": \"a@example.com,b@example.com\" is not one"),
]

# Bad values that only the whole command line shows: (base, words to add,
# the option named, what follows it).
# (No goal and no loss limit is no bad line: a loss limit beyond the
# balance is the balance, so the run ends; loss_floor_test.py tries it.)
BAD_LINES = [
    ("percentage --prog", ["--base-unit", "0.3"], "--base-unit", CHIP),
    ("odds --prog", ["--base-unit", "0.3"], "--base-unit", CHIP),
    ("odds-map", ["--base-unit", "0.3"], "--base-unit", CHIP),
] + [
    (base, ["--base-unit", "0.0001"], "--base-unit",
     ": must be an amount that rounds to 0.01 or more per street, not '0.0001': the run would "
     "stake nothing and never end")
    for base in ("odds --prog", "live", "odds-map", "percentage --prog")
] + [
    ("odds-map", [option, value], option,
     ": must be a finite amount above zero, the largest of the grid, not '%s'" % value)
    for option in ("--goal", "--max-loss") for value in ("0", "-1", "inf")
    if (option, value) != ("--max-loss", "inf")  # the balance, like any beyond it
] + [
    # A balance of zero takes the loss limits as zero: the balance is named,
    # not the loss limit that was typed.
    ("odds-map", ["--initial-balance", "0"], "--initial-balance",
     ": must be above zero for a grid of loss limits, not '0'"),
    # Each amount alone below 2^45, their sum beyond it.
    ("odds", ["--initial-balance", "3e13", "--goal", "1e13"], "--goal",
     ": must keep the initial balance + goal below 35184372088832 (2^45) either side of zero, "
     "not 40000000000000.00"),
    # A folder is no records file.
    ("live", ["--repeat", SCRATCH + ":1"], SCRATCH,
     " is a folder, not a records file; name the runs.csv in it: --repeat " +
     os.path.join(SCRATCH, "runs.csv") + ":1"),
]


def run(words):
    done = subprocess.run([ORVANTA, *words], capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


def options_of(command):
    text = subprocess.run([ORVANTA, command, "--help"], capture_output=True, text=True,
                          check=True).stdout
    return set(re.findall(r"^\s+(?:-\w,)?(--[\w-]+)", text, re.MULTILINE))


def with_value(words, option, value):
    """`words` with `option` given `value`: in its place, or added."""
    words = list(words)
    if option in words:
        words[words.index(option) + 1] = value
    else:
        words += [option, value]
    return words


def without(words, option):
    words = list(words)
    if option in words:
        at = words.index(option)
        del words[at:at + 2]
    return words


def base_for(base, words, option):
    """The quick command line `words` of `base` as `option` can be given on
    it: --repeat alone, as the recorded run gives the rest; --number without
    --prog, which it replaces."""
    if option == "--repeat":
        return [words[0], "--out", OUT]
    if option == "--number":
        return without(words, "--prog")
    return words


OPTIONS = {name: options_of(words[0]) for name, words in BASES.items()}
cases = []  # (case, words, option, what follows it)
for option, value, after in BAD_VALUES:
    for base, words in BASES.items():
        if option in OPTIONS[base]:
            cases.append(("%s %s %r" % (base, option, value),
                          with_value(base_for(base, words, option), option, value), option,
                          after))
for base, added, option, after in BAD_LINES:
    words = base_for(base, BASES[base], added[0])
    for i in range(0, len(added), 2):
        words = with_value(words, added[i], added[i + 1])
    cases.append(("%s %s" % (base, " ".join(added)), words, option, after))

failures = []
with ThreadPoolExecutor(max_workers=3) as pool:
    results = list(pool.map(run, [c[1] for c in cases]))
for (case, words, option, after), (status, out, err) in zip(cases, results):
    problems = []
    if status != 2:
        problems.append("exit %d, want 2" % status)
    if not err.startswith("orvanta: error: "):
        problems.append("stderr does not begin with 'orvanta: error: '")
    help_end = "; see 'orvanta %s --help'\n" % words[0]
    if not err.endswith(help_end) or err.count("\n") != 1:
        problems.append("stderr is not one line ending %r" % help_end)
    if out:
        problems.append("stdout is not empty: %r" % out[:200])
    if not any(option + each in err for each in (after if isinstance(after, tuple) else (after,))):
        problems.append("stderr does not say %s then %r" % (option, after))
    internal = option[2:].replace("-", "_")
    if option.startswith("--") and "_" in internal and re.search(r"(?<![\w-])%s\b" % internal, err):
        problems.append("stderr names %s as the code does" % internal)
    if re.search(r"wheel seed|Please wait", err):
        problems.append("refused only after the work began")
    if problems:
        failures.append("%s: %s\n  stderr: %s" % (case, "; ".join(problems), err.strip()))
    if os.path.exists(OUT) or os.path.exists(OUT + ".svg"):
        failures.append("%s: refused, but a file was written" % case)
        shutil.rmtree(OUT, ignore_errors=True)
        if os.path.exists(OUT + ".svg"):
            os.remove(OUT + ".svg")
bad_value_cases = len(cases)

# (case, words, exit status, a pattern for stdout (status 0) or stderr).
SIMULATE_WON = ["--spins", "0,20,5,8"]
PREFIXES = [
    ("unique prefixes", ["simulate", "--bas", "1", "--init", "100", "--go", "3", "--max-l", "50",
                         *SIMULATE_WON], 0, r"^yes$"),
    ("prefix with =", ["simulate", "--base=1", "--initial-balance=100", "--goal", "3",
                       "--max-loss", "50", "--sp=0,20,5,8"], 0, r"^yes$"),
    ("a prefix of a flag", ["simulate", "--base-unit", "1", "--initial-balance", "100",
                            "--goal", "3", "--max-loss", "50", *SIMULATE_WON, "--js"], 0,
     r'"outcome": "yes"'),
    ("a prefix of several", ["odds", "--base-unit", "1", "--initial-balance", "100", "--goal",
                             "2", "--ma", "5"], 2,
     r"^orvanta: error: ambiguous option '--ma' of orvanta odds: it could be --max-loss, --max-states, --max-rounds; see 'orvanta odds --help'$"),
    ("a whole name beside a longer one", BASES["live"] + ["--pause", "2", "--seed", "7"], 0,
     r"^(Won|Lost|Tied|Table Limit)$"),
    ("a prefix of a name and a longer one", BASES["live"] + ["--paus", "2"], 2,
     r"^orvanta: error: ambiguous option '--paus' of orvanta live: it could be --pause, --pause-time; see 'orvanta live --help'$"),
    ("a prefix of the command's own option", ["--vers"], 0, r"^orvanta \S+$"),
    ("a prefix of --help", ["percentage", "--hel"], 0, r"^Usage: orvanta percentage"),
    ("a mistyped option", BASES["simulate"] + ["--base-unti", "1"], 2,
     r"^orvanta: error: unknown option '--base-unti' of orvanta simulate; did you mean '--base-unit'\? See 'orvanta simulate --help'$"),
    ("a mistyped option with =", BASES["odds"] + ["--max-sttes=5"], 2,
     r"^orvanta: error: unknown option '--max-sttes' of orvanta odds; did you mean '--max-states'\? See 'orvanta odds --help'$"),
    ("an unknown option", BASES["simulate"] + ["--zzz", "1"], 2,
     r"^orvanta: error: unknown option '--zzz' of orvanta simulate; see 'orvanta simulate --help'$"),
    ("an option of another subcommand", BASES["simulate"] + ["--pro", "3"], 2,
     r"^orvanta: error: unknown option '--pro' of orvanta simulate"),
    # A flag given a value is refused, as the registration tool refuses one.
    ("--help given a value", ["--help=x"], 2,
     r"^orvanta: error: --help takes no value, not 'x'; see 'orvanta --help'$"),
    ("--help given an empty value", ["--help="], 2,
     r"^orvanta: error: --help takes no value, not an empty one; see 'orvanta --help'$"),
    ("-V given a value", ["-V=1"], 2,
     r"^orvanta: error: -V takes no value, not '1'; see 'orvanta --help'$"),
    ("-h of a subcommand given a value", ["odds", "-h=1"], 2,
     r"^orvanta: error: -h takes no value, not '1'; see 'orvanta odds --help'$"),
    ("a prefix of --help given a value", ["percentage", "--hel=yes"], 2,
     r"^orvanta: error: --help takes no value, not 'yes'; see 'orvanta percentage --help'$"),
    ("--json given a value", BASES["odds"] + ["--json=1"], 2,
     r"^orvanta: error: --json takes no value, not '1'; see 'orvanta odds --help'$"),
    ("--json given false", BASES["odds"] + ["--json=false"], 2,
     r"^orvanta: error: --json takes no value, not 'false'; see 'orvanta odds --help'$"),
]
with ThreadPoolExecutor(max_workers=3) as pool:
    results = list(pool.map(run, [c[1] for c in PREFIXES]))
for (case, words, want_status, pattern), (status, out, err) in zip(PREFIXES, results):
    where = out if want_status == 0 else err
    if status != want_status or not re.search(pattern, where, re.MULTILINE):
        failures.append("%s: exit %d (want %d), %r does not match %r\n  stderr: %s" % (
            case, status, want_status, where[:300], pattern, err.strip()[:300]))
shutil.rmtree(OUT, ignore_errors=True)


# Every option of every subcommand, as its --help lists it, so that a new
# option is tried too: a bad value, the value left out (the option last),
# and an empty value after '=' each exit 2 with a message that begins
# "orvanta: error: " and names the option.
TOP_HELP = subprocess.run([ORVANTA, "--help"], capture_output=True, text=True, check=True).stdout
SUBCOMMANDS = re.findall(r"^  ([a-z][\w-]+)\s", TOP_HELP.split("\nSubcommands:\n", 1)[1].split(
    "\n\n", 1)[0], re.MULTILINE)
# A bad value of each option that takes text (any word is a number's bad
# value); an option not here and not a number fails the test until given one.
TEXT_BAD = {"--mode": "Careful", "--casino": "Nowhere", "--table": "Nowhere",
            "--currency": "XYZ", "--to-addr": "a@example.com,b@example.com",
            "--out": "", "--repeat": "nowhere.csv:1", "--completions": "tcsh"}
# Where --out names a picture, a picture of another kind is its bad value.
PICTURE_OUT = {"odds-map": os.path.join(SCRATCH, "map.png")}
WORD_KINDS = ("FLOAT", "INT", "UINT", "AMOUNT")


def option_kinds(command):
    """{option: its kind in --help, "" for a flag} of `command`."""
    text = subprocess.run([ORVANTA, *command.split(), "--help"], capture_output=True, text=True,
                          check=True).stdout
    kinds = {}
    for name, kind in re.findall(r"^  (?:-\w,)?(--[\w-]+)(?: ([A-Z]+)\b)?", text, re.MULTILINE):
        if name not in ("--help", "--version"):
            kinds[name] = kind
    return kinds


def base_of(command):
    """The quick command line of `command`, with --prog where it takes one."""
    if command == "":
        return []
    return BASES.get(command + " --prog", BASES.get(command))


every_option = []  # (case, words, option)
unknown_kinds = []
for command in ["", *SUBCOMMANDS]:
    base = base_of(command)
    if base is None:
        unknown_kinds.append("no quick command line of %s in BASES" % command)
        continue
    for option, kind in option_kinds(command).items():
        if kind == "":
            every_option.append(("%s %s=maybe" % (command or "orvanta", option),
                                 without(base, option) + [option + "=maybe"], option))
        else:
            if option == "--out" and command in PICTURE_OUT:
                bad = PICTURE_OUT[command]
            elif kind in WORD_KINDS:
                bad = "x"
            elif option in TEXT_BAD:
                bad = TEXT_BAD[option]
            else:
                unknown_kinds.append("no bad value of %s %s (%s) in TEXT_BAD" %
                                     (command, option, kind))
                continue
            every_option.append(("%s %s %r" % (command or "orvanta", option, bad),
                                 without(base, option) + [option, bad], option))
            every_option.append(("%s %s (no value)" % (command or "orvanta", option),
                                 without(base, option) + [option], option))
        every_option.append(("%s %s=" % (command or "orvanta", option),
                             without(base, option) + [option + "=", "--json"], option))
failures += unknown_kinds
with ThreadPoolExecutor(max_workers=3) as pool:
    results = list(pool.map(run, [c[1] for c in every_option]))
for (case, words, option), (status, out, err) in zip(every_option, results):
    first = err.split("\n", 1)[0]
    if status != 2 or not first.startswith("orvanta: error: ") or \
            not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(option), first):
        failures.append("%s: exit %d (want 2), stderr: %s" % (case, status, err.strip()[:300]))
    if os.path.exists(os.path.join(SCRATCH, "map.png")):
        failures.append("%s: refused, but map.png was written" % case)
        os.remove(os.path.join(SCRATCH, "map.png"))
shutil.rmtree(OUT, ignore_errors=True)

for line in failures:
    print(line)
print("%d bad values, %d prefix cases, %d of every option, %d failures" % (
    bad_value_cases, len(PREFIXES), len(every_option), len(failures)))
sys.exit(1 if failures else 0)
