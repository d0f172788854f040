"""A loss limit beyond the balance, in every subcommand of `orvanta`: a run
can lose its whole balance and no more, so such a loss limit (inf, "no
limit", among them) is the balance, a floor of zero. Every answer is then the
answer of a loss limit equal to the balance, to the last digit of its JSON,
and standard error says once that the loss limit was taken as the balance.
A loss limit at or below the balance is played as given, without a word."""

import json
import os
import subprocess

import pytest

PROGRAM = os.environ["ORVANTA_PROGRAM"]
TIMEOUT = 120  # seconds for one answer; they take well under one

BALANCE = "100"
AMOUNTS = ["--initial-balance", BALANCE, "--goal", "50"]
NOTICE = ("orvanta: the loss limit {given} is more than the balance 100.00: a run can lose the "
          "balance and no more, so the loss limit is taken as 100.00, a floor of zero")

# (name, the words of the command line besides the amounts; OUT stands for
# an output file or folder of the run's own)
COMMANDS = [
    ("simulate", ["simulate", "--base-unit", "1", "--seed", "3"]),
    ("percentage", ["percentage", "--base-unit", "1", "--seed", "1"]),
    ("percentage of the live rule", ["percentage", "--base-unit", "1", "--prog", "2",
                                     "--seed", "1"]),
    ("optimal-base-unit", ["optimal-base-unit", "--seed", "1"]),
    ("optimal-base-unit --exact", ["optimal-base-unit", "--exact"]),
    ("odds", ["odds", "--base-unit", "1"]),
    ("odds of the live rule", ["odds", "--base-unit", "1", "--prog", "2"]),
    ("odds of sessions", ["odds", "--base-unit", "1", "--prog", "2", "--mode", "Conservative",
                          "--sessions", "3"]),
    ("advise", ["advise"]),
    ("odds-map", ["odds-map", "--base-unit", "1", "--prog", "2", "--steps", "3", "--out",
                  "OUT.svg"]),
    ("live", ["live", "--base-unit", "1", "--prog", "2", "--seed", "5", "--out", "OUT"]),
]


def answer(words, max_loss, folder):
    """The JSON answer and standard error of the command line with this loss
    limit, its output in a folder of its own (whose name the answer does
    not keep)."""
    out = folder / f"max-loss-{max_loss}"
    out.mkdir()
    words = [w.replace("OUT", str(out / "run")) for w in words]
    done = subprocess.run([PROGRAM, *words, *AMOUNTS, "--max-loss", max_loss, "--json"],
                          capture_output=True, text=True, timeout=TIMEOUT)
    assert done.returncode == 0, done.stderr
    found = json.loads(done.stdout)
    # Where the files went differs by the folder alone.
    found.get("inputs", {}).pop("out", None)
    for key in ("answer", "files", "listing"):
        if isinstance(found.get(key), (str, list)) and str(out) in json.dumps(found[key]):
            found.pop(key)
    return found, done.stderr.splitlines()


@pytest.mark.parametrize("name, words", COMMANDS, ids=[c[0] for c in COMMANDS])
@pytest.mark.parametrize("given, shown", [("150", "150.00"), ("inf", "inf"), ("100.01", "100.01")])
def test_a_loss_limit_beyond_the_balance_is_the_balance(tmp_path, name, words, given, shown):
    beyond, told = answer(words, given, tmp_path)
    at_balance, told_at_balance = answer(words, BALANCE, tmp_path)
    assert beyond == at_balance
    assert beyond["inputs"]["max_loss"] == 100
    assert told.count(NOTICE.format(given=shown)) == 1
    assert not any("loss limit" in line and "taken as" in line for line in told_at_balance)


@pytest.mark.parametrize("name, words", COMMANDS, ids=[c[0] for c in COMMANDS])
@pytest.mark.parametrize("max_loss", ["100", "50", "100.004"])
def test_a_loss_limit_within_the_balance_is_played_as_given(tmp_path, name, words, max_loss):
    found, told = answer(words, max_loss, tmp_path)
    assert found["inputs"]["max_loss"] == float(max_loss)
    assert not any("taken as" in line for line in told)


# The odds map refuses a grid of goals up to inf before it looks at the loss
# limits.
ENDLESS = [c for c in COMMANDS if c[0] != "odds-map"]


@pytest.mark.parametrize("name, words", ENDLESS, ids=[c[0] for c in ENDLESS])
def test_no_goal_and_no_loss_limit_plays_until_the_balance_is_gone(tmp_path, name, words):
    # Nothing but the balance ends such a run, and that is enough: it is no
    # usage error. The exact odds refuse it for its unbounded states, as they
    # refuse any goal never reached.
    words = [w.replace("OUT", str(tmp_path / "run")) for w in words]
    if words[0] in ("odds", "advise") or "--exact" in words:
        words += ["--max-states", "100000"]
    done = subprocess.run([PROGRAM, *words, "--initial-balance", BALANCE, "--goal", "inf",
                           "--max-loss", "inf"], capture_output=True, text=True, timeout=TIMEOUT)
    assert done.returncode in (0, 1), done.stderr
    assert "cannot both be infinite" not in done.stderr
    assert done.stderr.count(NOTICE.format(given="inf")) == 1
