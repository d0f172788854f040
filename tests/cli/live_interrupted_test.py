"""What `orvanta live` answers when SIGINT or SIGTERM stops its run: the
rounds it really settled, the stake it left on the table (a round staked
and not settled, or a placement cut short) and the balance then, alike in
the plain answer, in --json (checked against the schema) and in its
records: the final balance and the stake left make the balance after the
last settled round. Runs as real processes, each stopped at a random round;
every run is bounded in time."""

import csv
import json
import os
import random
import re
import signal
import subprocess
from pathlib import Path

import jsonschema
import pytest

PROGRAM = os.environ["ORVANTA_PROGRAM"]
SCHEMA = json.loads(Path(os.environ["ORVANTA_SCHEMA"]).read_text(encoding="utf-8"))
TIMEOUT = 20  # seconds for one run; the runs here take milliseconds

# A long run (about two thousand rounds) from 10000.
LONG = ["--base-unit", "0.1", "--initial-balance", "10000", "--goal", "5000", "--max-loss",
        "9000", "--prog", "2"]
START = 10000.0


def stopped_run(out, stop_at, sig, seed, json_answer, at_once=False):
    """A long run, sent `sig` once it tells round `stop_at`; `at_once`: on a
    table that answers at once, whose waits (sleeps of the run) leave a
    staked round on the table more often. Returns its exit status, standard
    output and what it said on standard error after the signal."""
    command = [PROGRAM, "live", *LONG, "--seed", str(seed), "--out", str(out)]
    command += ["--answers-at-once"] if at_once else []
    process = subprocess.Popen(command + (["--json"] if json_answer else []),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        for line in process.stderr:
            if line.startswith(f"round {stop_at}:"):
                process.send_signal(sig)
                break
        answer, told = process.communicate(timeout=TIMEOUT)
        return process.returncode, answer, told
    finally:
        process.kill()
        process.wait()


def settled_balance(out):
    """The rounds in rounds.csv and the balance after the last of them."""
    with open(out / "rounds.csv", newline="", encoding="utf-8") as file:
        rows = list(csv.DictReader(file))
    return len(rows), float(rows[-1]["balance"]) if rows else START


def money(value):
    return f"{value:.2f} USD"


@pytest.mark.parametrize("json_answer", [False, True], ids=["plain", "json"])
def test_a_stopped_run_says_its_rounds_the_stake_left_and_the_balance(tmp_path, json_answer):
    rng = random.Random(32)
    seen = set()
    for trial in range(16):
        sig = (signal.SIGINT, signal.SIGTERM)[trial % 2]
        out = tmp_path / f"run-{trial}"
        status, answer, told = stopped_run(out, rng.randint(1, 200), sig,
                                           rng.randint(1, 10**6), json_answer, trial % 4 >= 2)
        if status != 128 + sig:
            continue  # the run ended before the signal was seen
        outcome = json.loads(answer)["answer"] if json_answer else answer.splitlines()[-1]
        if outcome != "Interrupted":
            continue  # the signal came after the run's end
        rounds, balance_after = settled_balance(out)
        if json_answer:
            parsed = json.loads(answer)
            jsonschema.validate(parsed, SCHEMA)
            assert parsed["stopped_by"] == sig.name
            assert parsed["rounds"] == rounds
            left = parsed["stake_left"]
            final = parsed["final_balance"]
            reason = parsed["end_reason"]
        else:
            lines = answer.splitlines()
            reason = lines[0]
            match = re.fullmatch(r"final balance (\d+\.\d\d) \(the table's \1\)"
                                 r"(?:, and (\d+\.\d\d) left on the table)?", lines[1])
            assert match, lines[1]
            final = float(match.group(1))
            left = None if match.group(2) is None else {"amount": float(match.group(2))}
            assert f"rounds {rounds}, virtual duration " in lines[2]
        played = f"the {rounds} round{'' if rounds == 1 else 's'} played"
        assert f"orvanta: stopped by {sig.name}; {played} and the record of run 1 (Interrupted) " \
               f"are in {out}\n" in told, told
        amount = left["amount"] if left else 0
        # Nothing vanished: what lies on the table is what the balance lacks
        # (but where the table spun a staked round that the run never read).
        if "settled by the table, not by the run" not in reason:
            assert final + amount == pytest.approx(balance_after, abs=0.005), reason
        after = f"after {rounds} round{'' if rounds == 1 else 's'}" if rounds else \
            "before any round was settled"
        assert reason.startswith(f"Interrupted: stopped by {sig.name} {after}, "), reason
        assert reason.endswith(f"the balance then {money(final)}" + (" beside it" if left else "")), \
            reason
        if left is None:
            assert re.search(r", with (nothing on the table|round \d+ staked and its spin settled "
                             r"by the table, not by the run: nothing is left on the table);",
                             reason), reason
            seen.add("nothing")
        else:
            assert f" {money(amount)} " in reason, reason
            if json_answer:
                assert left["round"] == rounds + 1
                seen.add("staked" if left["staked"] else "cut short")
                assert ("staked and not settled" in reason) == left["staked"], reason
            else:
                seen.add("left")
    # Most runs stop between two rounds.
    assert "nothing" in seen, seen


def test_the_schema_asks_an_interrupted_answer_for_its_stop_and_no_other(tmp_path):
    status, answer, _ = stopped_run(tmp_path / "run", 5, signal.SIGINT, 7, True)
    assert status == 128 + signal.SIGINT
    interrupted = json.loads(answer)
    jsonschema.validate(interrupted, SCHEMA)
    for key in ("stopped_by", "stake_left"):
        broken = dict(interrupted)
        del broken[key]
        with pytest.raises(jsonschema.ValidationError):
            jsonschema.validate(broken, SCHEMA)
    # A run that reached its end was stopped by nothing.
    with pytest.raises(jsonschema.ValidationError):
        jsonschema.validate(dict(interrupted, answer="Won"), SCHEMA)
    jsonschema.validate(dict(interrupted, stake_left={"round": 3, "amount": 1.0, "staked": True}),
                        SCHEMA)
