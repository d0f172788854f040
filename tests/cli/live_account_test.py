"""The run's money is the table's through the command: a few hundred seeded
`orvanta live --answers-at-once` runs, each a real process on a table that
answers at once, over the tables of the catalogue, both modes, pauses and
progressions. After every round the run's balance (balances.csv) is the
table's (rounds.csv) to the cent, and at the end the final balance is the
table's; every run ends in one of the four outcomes; the only refusals are
a base unit that is not whole cents and one whose first stake the chips do
not make."""

import csv
import json
import os
import random
import subprocess
from concurrent.futures import ThreadPoolExecutor

PROGRAM = os.environ["ORVANTA_PROGRAM"]
RUNS = 300
TIMEOUT = 60

TABLES = [  # casino, table, currency, chips, a whole-cent base unit no chips make
    ("Simulated Casino", "Simulated Roulette", "USD", [0.1, 0.5, 1], "0.15"),
    ("Stake_com", "Immersive Roulette", "USD", [0.2, 1, 5], "0.1"),
    ("Stake_com", "Instant Roulette", "USD", [0.1, 0.2, 1], "0.15"),
    ("Stake_us", "Pragmatic Roulette Classic", "SC", [0.1, 0.5, 1], "0.15"),
    ("BCGame", "BCGame Roulette", "USD", [0.05, 0.1, 0.5], "0.03"),
    ("Shuffle", "Immersive Roulette", "USD", [0.2, 0.5, 1], "0.3"),
]
OUTCOMES = {"Won", "Lost", "Tied", "Table Limit"}
NOT_CENTS = "is not a whole number of cents"
CHIPS = "cannot be staked on this table: its chips for the stake"


def arguments(seed, out):
    draw = random.Random(seed)
    casino, table, currency, chips, cannot_make = draw.choice(TABLES)
    kind = draw.randrange(30)
    if kind == 0:
        base_unit = cannot_make
    elif kind == 1:
        base_unit = f"{chips[0] + 0.005:.3f}"
    else:
        base_unit = str(draw.choice(chips[:2]))
    stake = round(10 * float(base_unit), 2)
    balance = round(stake * draw.randrange(5, 120), 2)
    max_loss = draw.choice(["inf", str(balance * 2), str(round(stake * draw.randrange(2, 40), 2))])
    args = ["live", "--casino", casino, "--table", table, "--currency", currency,
            "--base-unit", base_unit, "--initial-balance", str(balance),
            "--goal", str(round(stake * draw.randrange(1, 8), 2)), "--max-loss", max_loss,
            "--prog", str(draw.randrange(1, 5)),
            "--mode", draw.choice(["Agressive", "Conservative"]),
            "--pause", str(draw.choice([0, 0, 1, 2])), "--pause-time", str(draw.randrange(2)),
            "--seed", str(seed), "--answers-at-once", "--json", "--out", str(out)]
    if draw.randrange(2):
        args.append("--live-stats")
    return args


def rows(file):
    if not file.exists():
        return []
    with open(file, encoding="utf-8", newline="") as text:
        return list(csv.DictReader(text))


def cents(amount):
    return round(float(amount) * 100)


def play(seed, folder):
    out = folder / str(seed)
    result = subprocess.run([PROGRAM, *arguments(seed, out)], capture_output=True, text=True,
                            timeout=TIMEOUT)
    return seed, out, result


def test_the_runs_balance_is_the_tables_after_every_round(tmp_path):
    tally = {"runs": 0, "rounds": 0, "not cents": 0, "chips": 0, "largest difference": 0}
    with ThreadPoolExecutor(max_workers=2) as pool:
        results = list(pool.map(lambda seed: play(seed, tmp_path), range(1, RUNS + 1)))
    for seed, out, result in results:
        tally["runs"] += 1
        if result.returncode != 0:
            assert result.returncode == 1, (seed, result.stderr)
            if NOT_CENTS in result.stderr:
                tally["not cents"] += 1
                assert not rows(out / "rounds.csv"), seed
            else:
                assert CHIPS in result.stderr, (seed, result.stderr)
                tally["chips"] += 1
                assert not rows(out / "rounds.csv"), seed
            continue
        answer = json.loads(result.stdout)
        assert answer["answer"] in OUTCOMES, seed
        table = rows(out / "rounds.csv")
        run = [row for row in rows(out / "balances.csv") if row["position"] != "0"]
        # balances.csv: the balance at the start of every round after the
        # first, and the final one; rounds.csv: the table's after every round.
        assert len(run) == len(table), seed
        for mine, theirs in zip(run, table):
            difference = abs(float(mine["balance"]) - float(theirs["balance"]))
            tally["largest difference"] = max(tally["largest difference"], difference)
            assert cents(mine["balance"]) == cents(theirs["balance"]), (seed, theirs["round"])
        assert cents(answer["final_balance"]) == cents(answer["table_balance"]), seed
        assert answer["table_balance"] >= 0, seed
        tally["rounds"] += len(table)
    print(tally)
    assert tally["runs"] == RUNS
    assert tally["not cents"] > 0 and tally["chips"] > 0
    assert tally["largest difference"] == 0
    assert tally["rounds"] > RUNS
