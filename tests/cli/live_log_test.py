"""What `orvanta live` tells of a run, run as a real process: a recorded
run repeated from runs.csv plays the same rounds, each pause is a line of
the log beside the rounds, the end is said in words with the run's figures,
a goal met before the first spin is told, and an older folder's records are
moved aside, not refused."""

import csv
import html
import json
import os
import re
import subprocess
import xml.etree.ElementTree as ElementTree

import pytest

PROGRAM = os.environ["ORVANTA_PROGRAM"]
TIMEOUT = 20  # seconds for one run; the runs here take milliseconds

BASE = ["--base-unit", "0.1", "--initial-balance", "100", "--goal", "10", "--max-loss", "50",
        "--prog", "3"]


def live(*args):
    return subprocess.run([PROGRAM, "live", *args], capture_output=True, text=True,
                          timeout=TIMEOUT)


def rows(file):
    with open(file, encoding="utf-8", newline="") as text:
        return [dict(row) for row in csv.DictReader(text)]


REPEATED = {
    "pauses counted down": [*BASE, "--mode", "Conservative", "--pause", "2", "--pause-time", "1",
                            "--live-stats", "--seed", "7"],
    "pauses without the window": [*BASE, "--pause", "1", "--pause-time", "3", "--seed", "5"],
    "a lit table": [*BASE, "--light", "3", "--seed", "11"],
    "another table": ["--casino", "BCGame", "--table", "BCGame Roulette", "--base-unit", "5",
                      "--initial-balance", "10000", "--goal", "1000", "--max-loss", "5000",
                      "--prog", "3", "--seed", "1"],
}


@pytest.mark.parametrize("name", REPEATED)
@pytest.mark.parametrize("by_file", [False, True], ids=["id", "file"])
def test_a_repeated_run_plays_the_same_rounds(tmp_path, name, by_file):
    first_out = tmp_path / "first"
    again_out = tmp_path / "again" if by_file else first_out
    first = live(*REPEATED[name], "--out", str(first_out))
    assert first.returncode == 0, first.stderr
    target = f"{first_out / 'runs.csv'}:1" if by_file else "1"
    again = live("--repeat", target, "--out", str(again_out))
    assert again.returncode == 0, again.stderr
    assert again.stdout.splitlines()[-1] == first.stdout.splitlines()[-1]

    def run_rounds(out, run_id):
        return [{k: v for k, v in row.items() if k != "run_id"}
                for row in rows(out / "rounds.csv") if row["run_id"] == run_id]

    again_id = "1" if by_file else "2"
    assert run_rounds(first_out, "1")
    assert run_rounds(again_out, again_id) == run_rounds(first_out, "1")
    (first_run,) = [r for r in rows(first_out / "runs.csv") if r["run_id"] == "1"]
    (again_run,) = [r for r in rows(again_out / "runs.csv") if r["run_id"] == again_id]
    for row in (first_run, again_run):
        for changing in ("run_id", "date", "started", "duration"):
            del row[changing]
    assert again_run == first_run


def test_a_run_that_its_record_cannot_repeat_is_refused(tmp_path):
    out = tmp_path / "records"
    assert live(*BASE, "--seed", "1", "--out", str(out)).returncode == 0
    assert live(*BASE, "--spins", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17",
                "--out", str(out)).returncode in (0, 1)
    old = tmp_path / "old.csv"
    old.write_text(
        "run_id,seed,casino,table,currency,base_unit,prog,mode,rounds,outcome,date,record_casino,"
        "strategy,record_base_unit,initial_balance,goal,balance,record_outcome,duration\n"
        "4,1,Simulated Casino,Simulated Roulette,USD,0.1,3,Agressive,5,Won,05/03/2026,"
        "Simulated Casino,Orvanta,0.1,100.0,10.0,110.0,Won,00:01:00\n")
    edited = tmp_path / "edited.csv"
    header, row = (out / "runs.csv").read_text().splitlines()[:2]
    edited.write_text(header + "\n" + row.replace(",3,Agressive,", ",0,Agressive,") + "\n")
    nan = tmp_path / "nan.csv"
    nan.write_text(header + "\n" + row.replace(",100.0,10.0,50.0,", ",NaN,10.0,50.0,") + "\n")
    casino = tmp_path / "casino.csv"
    casino.write_text(header + "\n" + row.replace("Simulated Casino", "Simulated Casin") + "\n")
    cases = {
        "no such run": ("9", "holds no run 9"),
        "no such file": (f"{tmp_path / 'none.csv'}:1", "is not there"),
        "not an id": ("first", "name a run as FILE:ID"),
        "given pockets": ("2", "played given pockets"),
        "an older layout": (f"{old}:4", "recorded by an older build"),
        "an edited prog": (f"{edited}:1",
                           f"{edited}: run 1: the recorded prog is not a whole number from 1 to "
                           "1000000: 0"),
        "a NaN balance": (f"{nan}:1",
                          f"{nan}: run 1: the recorded initial balance is not a number: NaN"),
        "an unknown casino": (f"{casino}:1",
                              f"{casino}: run 1: the recorded casino \"Simulated Casin\" is not "
                              "in the embedded host's catalogue"),
    }
    for name, (target, message) in cases.items():
        result = live("--repeat", target, "--out", str(out))
        assert result.returncode == 2, name
        assert message in result.stderr, (name, result.stderr)
        # A usage error in the program's voice, naming no option that was not typed.
        assert result.stderr.startswith("orvanta: error: "), (name, result.stderr)
        assert "--initial-balance" not in result.stderr and "--casino" not in result.stderr, name
    assert 'did you mean "Simulated Casino"?' in live("--repeat", f"{casino}:1").stderr
    # A setting beside --repeat is refused: the record gives them all.
    result = live("--repeat", "1", "--goal", "5", "--out", str(out))
    assert result.returncode == 2 and "excludes" in result.stderr
    # Given pockets come back with --spins.
    result = live("--repeat", "2", "--spins", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17",
                  "--out", str(out))
    assert "played given pockets" not in result.stderr


def test_each_pause_is_a_line_of_the_log(tmp_path):
    for window, length in (([], "0 s (a pause is counted down only in the live statistics"),
                           (["--live-stats"], "120 s")):
        out = tmp_path / ("window" if window else "plain")
        result = live(*BASE, "--pause", "1", "--pause-time", "2", "--seed", "5", *window,
                      "--out", str(out))
        assert result.returncode == 0, result.stderr
        lines = result.stderr.splitlines()
        pauses = [at for at, line in enumerate(lines) if line.startswith("pause after round ")]
        assert pauses
        for at in pauses:
            round_number = re.match(r"pause after round (\d+): (.*)$", lines[at])
            assert round_number.group(2).startswith(length), lines[at]
            # After the lost round it follows, before the next round.
            assert re.match(rf"round {round_number.group(1)}: result \d+, lost, ", lines[at - 1])
            assert at + 1 == len(lines) or lines[at + 1].startswith(
                f"round {int(round_number.group(1)) + 1}: ")
        if window:
            chart = ElementTree.parse(next(out.glob("live-stats-*.svg")))
            label = next(e.text for e in chart.iter() if e.get("class") == "label")
            assert f", {len(pauses)} pauses" in label, label
            (run,) = rows(out / "runs.csv")
            # The rounds counted once, in rounds (the axis numbers the spins).
            assert re.search(rf"- {int(run['rounds']):,} rounds,", label), label
            assert "spins" not in label, label


OUTCOMES = {
    "Won": ([*BASE, "--mode", "Conservative", "--seed", "7"],
            r"Won: the balance (\S+) USD reached the goal of 110\.00 USD \(the start 100\.00 USD "
            r"and the goal 10\.00 USD\)"),
    "Lost": (["--base-unit", "0.1", "--initial-balance", "100", "--goal", "10", "--max-loss",
              "20", "--prog", "3", "--seed", "3"],
             r"Lost: the next stake (\S+) USD would pass the floor of 80\.00 USD \(the loss limit "
             r"20\.00 USD below the start\)"),
    "Tied": (["--base-unit", "0.1", "--initial-balance", "100", "--goal", "10", "--max-loss",
              "0.5", "--prog", "3", "--seed", "1"],
             r"Tied: the run ended at its start balance of 100\.00 USD, without a round; the next "
             r"stake (\S+) USD would pass the floor of 99\.50 USD \(the loss limit 0\.50 USD below "
             r"the start\)"),
    "Table Limit": (REPEATED["another table"],
                    r"Table Limit: the next stake per street (\S+) USD would pass the table's "
                    r"limit of 100\.00 USD per street; the run ended at (\S+) USD, above the "
                    r"floor of 5000\.00 USD"),
}


@pytest.mark.parametrize("outcome", OUTCOMES)
def test_the_end_is_told_in_words_with_the_runs_figures(tmp_path, outcome):
    args, words = OUTCOMES[outcome]
    plain = live(*args, "--report", "--out", str(tmp_path / "plain"))
    assert plain.returncode == 0, plain.stderr
    assert plain.stdout.splitlines()[-1] == outcome
    reason = plain.stdout.splitlines()[0]
    figures = re.fullmatch(words, reason)
    assert figures, reason
    (run,) = rows(tmp_path / "plain" / "runs.csv")
    balance = float(run["balance"])
    if outcome == "Won":
        assert float(figures.group(1)) == balance >= 110
    elif outcome in ("Lost", "Tied"):
        floor = float(run["initial_balance"]) - float(run["max_loss"])
        assert balance - float(figures.group(1)) < floor  # the stake would pass the floor
    else:
        assert float(figures.group(1)) > 100 and float(figures.group(2)) == balance
    page = next((tmp_path / "plain").glob("report-*.html")).read_text()
    assert html.unescape(re.search(r'<p id="end-reason">(.*?)</p>', page).group(1)) == reason
    answer = live(*args, "--json", "--out", str(tmp_path / "json"))
    parsed = json.loads(answer.stdout)
    assert parsed["version"] == 1
    assert parsed["end_reason"] == reason
    assert parsed["answer"] == outcome
    assert parsed["profit"] == pytest.approx(
        parsed["final_balance"] - parsed["inputs"]["initial_balance"], abs=1e-9)


@pytest.mark.parametrize("goal,notice", [
    ("0", "the goal 0.00 is zero or less, so it is met before the first spin"),
    ("-2.5", "the goal -2.50 is zero or less, so it is met before the first spin"),
    ("0.004", "below the smallest amount the table settles, 0.01, and rounds to 0.00, so it is "
              "met before the first spin"),
    ("0.007", "below the smallest amount the table settles, 0.01, and rounds to 0.01: a run "
              "plays for that"),
    ("0.01", None),
])
def test_a_goal_met_before_the_first_spin_is_told(tmp_path, goal, notice):
    result = live("--base-unit", "0.1", "--initial-balance", "100", "--goal", goal,
                  "--max-loss", "50", "--prog", "3", "--seed", "1", "--out", str(tmp_path))
    assert result.returncode == 0, result.stderr
    told = [line for line in result.stderr.splitlines() if line.startswith("orvanta: the goal")]
    if notice is None:
        assert told == []
        return
    assert len(told) == 1 and notice in told[0], told
    met = "met before the first spin" in notice
    if met:
        assert result.stdout.splitlines()[-1] == "Won"
    assert ("\nrounds 0," in "\n" + result.stdout) == met


def test_an_older_folders_records_are_moved_aside(tmp_path):
    out = tmp_path / "records"
    out.mkdir()
    old_runs = (
        "run_id,seed,casino,table,currency,base_unit,prog,mode,rounds,outcome,date,record_casino,"
        "strategy,record_base_unit,initial_balance,goal,balance,record_outcome,duration\n"
        "7,1,Simulated Casino,Simulated Roulette,USD,0.1,3,Agressive,5,Won,05/03/2026,"
        "Simulated Casino,Orvanta,0.1,100.0,10.0,110.0,Won,00:01:00\n")
    old_balances = "run_id,series,position,value\n7,spins,0,0\n7,balances,0,100.0\n"
    (out / "runs.csv").write_text(old_runs)
    (out / "balances.csv").write_text(old_balances)
    result = live(*BASE, "--seed", "1", "--out", str(out))
    assert result.returncode == 0, result.stderr
    assert (out / "runs-old-layout.csv").read_text() == old_runs
    assert (out / "balances-old-layout.csv").read_text() == old_balances
    assert result.stderr.count("had the layout of an older build") == 2
    (run,) = rows(out / "runs.csv")
    assert run["run_id"] == "8" and run["max_loss"] == "50.0" and run["pause"] == "0"
    points = rows(out / "balances.csv")
    assert [p["position"] for p in points] == [str(n) for n in range(len(points))]
    assert points[-1]["balance"] == run["balance"]
    assert int(points[-1]["spin"]) == int(run["rounds"]) + 1


# The layout of runs.csv before the run's start was recorded.
RUNS_BEFORE_START = (
    "run_id,seed,casino,table,currency,base_unit,initial_balance,goal,max_loss,prog,mode,pause,"
    "pause_time,live_stats,light,clock,rounds,date,strategy,balance,outcome,duration\n"
    "3,1,Simulated Casino,Simulated Roulette,USD,0.1,100.0,10.0,50.0,3,Agressive,0,0,no,0,"
    "virtual,5,05/03/2026,Orvanta,110.0,Won,00:01:00\n")


@pytest.mark.parametrize("case,plant,args,status", [
    ("the run goes ahead", None, [*BASE, "--seed", "1"], 0),
    ("rounds.csv of another layout", ("rounds.csv", "x,y\n"), [*BASE, "--seed", "1"], 1),
    ("a folder as balances.csv", ("balances.csv", None), [*BASE, "--seed", "1"], 1),
    ("a balance below zero", None,
     ["--base-unit", "0.1", "--initial-balance", "-5", "--goal", "10", "--max-loss", "1",
      "--prog", "3", "--seed", "1"], 2),
    ("too few pockets for the table's history", None, [*BASE, "--spins", "1,2,3"], 1),
    ("a usage error", None, [*BASE, "--prog", "0"], 2),
    ("a run that is not in the records", None, ["--repeat", "9"], 2),
])
def test_an_older_runs_csv_is_moved_aside_and_said_only_when_the_run_goes_ahead(
        tmp_path, case, plant, args, status):
    out = tmp_path / "records"
    out.mkdir()
    (out / "runs.csv").write_text(RUNS_BEFORE_START)
    if plant:
        name, text = plant
        if text is None:
            (out / name).mkdir()
        else:
            (out / name).write_text(text)
    result = live(*args, "--out", str(out))
    assert result.returncode == status, result.stderr
    said = (f"orvanta: {out / 'runs.csv'} had the layout of an older build; it was moved, as it "
            f"was, to {out / 'runs-old-layout.csv'} and a new runs.csv is started")
    if status == 0:
        assert result.stderr.splitlines().count(said) == 1, result.stderr
        assert (out / "runs-old-layout.csv").read_text() == RUNS_BEFORE_START
        (run,) = rows(out / "runs.csv")
        assert run["run_id"] == "4" and run["started"]
    else:
        assert "older build" not in result.stderr, result.stderr
        assert (out / "runs.csv").read_text() == RUNS_BEFORE_START
        assert not (out / "runs-old-layout.csv").exists()


def test_the_report_and_the_chance_now_have_the_bound_the_option_sets(tmp_path):
    # The chain of these settings has some thousands of states: within the
    # default bound, beyond a bound of 100 (the report's own bound was
    # two million).
    args = [*BASE, "--seed", "1", "--report"]
    for bound, known in (("100", False), ("2000000", True)):
        out = tmp_path / bound
        result = live(*args, "--chance-max-states", bound, "--out", str(out))
        assert result.returncode == 0, result.stderr
        page = html.unescape(next(out.glob("report-*.html")).read_text())
        told = "the chance of the goal now is not computed" in result.stderr
        assert told != known, result.stderr
        assert ("expected rounds" in page) == known
        assert ("more than 100 states" in page) != known
