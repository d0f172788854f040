"""The files of `orvanta live` and `orvanta odds-map`, run as real processes:
runs stopped by signals at random rounds, runs started at once into one
folder, and every file the command opens against every kind of thing that
can stand in its place. Every run is bounded in time: a regression fails,
it never hangs."""

import csv
import fcntl
import io
import json
import os
import random
import re
import signal
import subprocess
import time
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import pytest

PROGRAM = os.environ["ORVANTA_PROGRAM"]
TIMEOUT = 20  # seconds for one run; the runs here take milliseconds

RUNS_HEADER = (
    "run_id,seed,casino,table,currency,base_unit,initial_balance,goal,max_loss,prog,mode,pause,"
    "pause_time,live_stats,light,clock,rounds,date,started,strategy,balance,outcome,duration"
).split(",")
RUN = {name: at for at, name in enumerate(RUNS_HEADER)}  # a column's place in a runs.csv row
ROUNDS_HEADER = "run_id,round,result,outcome,stake,balance,level,chance_now".split(",")
ROUND = {name: at for at, name in enumerate(ROUNDS_HEADER)}  # a column's place in a rounds.csv row
BALANCES_HEADER = "run_id,position,spin,balance".split(",")
OUTCOMES = {"Won", "Lost", "Tied", "Table Limit"}

# A short run (a dozen rounds or so) and a long one (about two thousand).
SHORT = ["--base-unit", "0.1", "--initial-balance", "20", "--goal", "2", "--max-loss", "10",
         "--prog", "2"]
LONG = ["--base-unit", "0.1", "--initial-balance", "10000", "--goal", "5000", "--max-loss",
        "9000", "--prog", "2"]
MAP = ["odds-map", "--base-unit", "0.1", "--initial-balance", "20", "--goal", "2", "--max-loss",
       "4", "--steps", "2", "--prog", "2"]


def live(out, *extra, seed=1, amounts=SHORT, env=None):
    seeded = ["--seed", str(seed)] if seed is not None else []
    return subprocess.run([PROGRAM, "live", *amounts, *seeded, "--out", str(out), *extra],
                          capture_output=True, text=True, timeout=TIMEOUT, env=env)


def table(file, header, killed=False):
    """The rows of a CSV file, checked whole: the header once, first, and
    every row with as many fields as the header. Right after a process was
    killed (`killed`), its last row may be cut short: a write it was making
    when it died; the next run cuts that off, and the rows before it are
    whole."""
    text = file.read_bytes().decode("utf-8")
    if killed and not text.endswith("\n"):
        text = text[: text.rfind("\n") + 1]
    assert text.endswith("\n"), f"{file.name} ends in a row cut short"
    rows = list(csv.reader(io.StringIO(text, newline="")))
    assert rows[0] == header, f"{file.name}: {rows[0]}"
    for row in rows[1:]:
        assert len(row) == len(header), f"{file.name}: torn or glued row {row}"
        assert row != header, f"{file.name}: a second header"
    return rows[1:]


def check_folder(out, killed=False):
    """Every records file parses, every row whole (but a last one cut short
    by a process just `killed`); every run id is one run's: its rounds
    numbered 1, 2, ... in order and, with a record, as many as the record
    says. Returns the runs' rows by id and the rounds' ids."""
    runs = {}
    for row in table(out / "runs.csv", RUNS_HEADER, killed) if (out / "runs.csv").exists() else []:
        assert row[0] not in runs, f"run id {row[0]} recorded twice"
        runs[row[0]] = row
    rounds = {}
    for row in (table(out / "rounds.csv", ROUNDS_HEADER, killed)
                if (out / "rounds.csv").exists() else []):
        played = rounds.setdefault(row[0], [])
        assert int(row[1]) == len(played) + 1, f"run {row[0]}: round {row[1]} after {len(played)}"
        float(row[ROUND["stake"]]), float(row[ROUND["balance"]]), int(row[ROUND["result"]])
        int(row[ROUND["level"]])
        assert row[ROUND["outcome"]] in ("won", "lost"), f"run {row[0]}: {row}"
        chance = row[ROUND["chance_now"]]
        assert chance == "" or 0 <= float(chance) <= 100, f"run {row[0]}: chance {chance}"
        played.append(row)
    for run_id, row in runs.items():
        assert int(row[RUN["rounds"]]) == len(rounds.get(run_id, [])), \
            f"run {run_id}: {row[RUN['rounds']]} rounds"
        # The start: local time with its offset from UTC.
        assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d",
                            row[RUN["started"]]), f"run {run_id}: {row[RUN['started']]}"
    if (out / "balances.csv").exists():
        for row in table(out / "balances.csv", BALANCES_HEADER, killed):
            int(row[1]), int(row[2]), float(row[3])
    return runs, rounds


def run_to_round(out, stop_at, sig, seed):
    """A long run, sent `sig` once it tells round `stop_at` (if it gets so
    far). Returns its exit status and standard error."""
    process = subprocess.Popen([PROGRAM, "live", *LONG, "--seed", str(seed), "--out", str(out)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    err = []
    try:
        for line in process.stderr:
            err.append(line)
            if line.startswith(f"round {stop_at}:"):
                process.send_signal(sig)
                break
        err.append(process.stderr.read())
        return process.wait(timeout=TIMEOUT), "".join(err)
    finally:
        process.kill()
        process.wait()


def test_runs_stopped_at_random_rounds_leave_whole_files(tmp_path):
    out = tmp_path / "records"
    rng = random.Random(20)
    signals = [signal.SIGKILL, signal.SIGTERM, signal.SIGINT]
    trials = 60
    stopped = {sig: 0 for sig in signals}
    for trial in range(trials):
        sig = signals[trial % 3]
        run_id = str(trial + 1)
        status, err = run_to_round(out, rng.randint(1, 300), sig, seed=rng.randint(1, 10**6))
        killed = status == -signal.SIGKILL
        runs, rounds = check_folder(out, killed=killed)
        # Every run takes the next id, whatever the one before left.
        assert set(runs) | set(rounds) <= {str(n) for n in range(1, trial + 2)}
        if killed and run_id not in runs:
            stopped[sig] += 1
        elif killed:  # the kill came once the run had written its record
            assert runs[run_id][RUN["outcome"]] in OUTCOMES, err
        elif runs[run_id][RUN["outcome"]] == "Interrupted":
            assert status == 128 + sig, err
            assert f"stopped by {sig.name}" in err
            stopped[sig] += 1
        else:  # ended before the signal was sent, or before it was seen
            assert runs[run_id][RUN["outcome"]] in OUTCOMES, err
            # A signal as the command exits, its handlers gone, ends it as
            # the signal does; its files are complete by then.
            assert status in (0, -sig) or (
                status == 128 + sig and "came after the run's end" in err), err
    # Most runs were really stopped mid-way.
    assert all(count >= trials // 6 for count in stopped.values()), stopped


@pytest.mark.parametrize("sig", [signal.SIGINT, signal.SIGTERM], ids=lambda s: s.name)
@pytest.mark.parametrize("json_answer", [False, True], ids=["plain", "json"])
def test_a_stopped_run_answers_with_its_interrupted_record(tmp_path, sig, json_answer):
    out = tmp_path / "records"
    command = [PROGRAM, "live", *LONG, "--seed", "7", "--out", str(out)]
    process = subprocess.Popen(command + (["--json"] if json_answer else []),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        for line in process.stderr:
            if line.startswith("round 30:"):
                process.send_signal(sig)
                break
        answer, _ = process.communicate(timeout=TIMEOUT)
    finally:
        process.kill()
        process.wait()
    assert process.returncode == 128 + sig
    (record,) = check_folder(out)[0].values()
    assert record[RUN["outcome"]] == "Interrupted"
    if json_answer:
        parsed = json.loads(answer)
        assert parsed["answer"] == "Interrupted"
        assert parsed["rounds"] == int(record[RUN["rounds"]]) >= 30
        assert parsed["final_balance"] == float(record[RUN["balance"]])
    else:
        assert answer.splitlines()[-1] == "Interrupted"
        assert (f"rounds {record[RUN['rounds']]}, virtual duration {record[RUN['duration']]}"
                in answer)


def test_runs_started_at_once_keep_every_file_under_their_own_id(tmp_path):
    at_once = 8
    for trial in range(50):
        out = tmp_path / f"trial-{trial}"
        processes = [
            subprocess.Popen([PROGRAM, "live", *SHORT, "--seed", str(trial * at_once + n),
                              "--out", str(out), "--live-stats", "--report"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            for n in range(at_once)]
        reports = []
        for process in processes:
            stdout, _ = process.communicate(timeout=TIMEOUT)
            assert process.returncode == 0, stdout
            reports.append(re.search(r"^report: .*report-(\d+)\.html$", stdout, re.M).group(1))
        ids = {str(n) for n in range(1, at_once + 1)}
        runs, rounds = check_folder(out)
        assert set(runs) == ids
        assert sorted(reports) == sorted(ids)
        emails = [path.read_bytes().decode() for path in out.glob("email-*.eml")]
        assert sorted(re.search(r"^Run: (\d+)\r$", text, re.M).group(1) for text in emails) == \
            sorted(ids)
        charts = list(out.glob("live-stats-*.svg"))
        assert len(charts) == at_once
        for chart in charts:
            ElementTree.parse(chart)
        for run_id in ids:
            assert (out / f"report-{run_id}.html").read_text().rstrip().endswith("</html>")
        balances = table(out / "balances.csv", BALANCES_HEADER)
        assert {row[0] for row in balances} == ids


def test_a_row_cut_short_by_a_killed_process_is_cut_off_and_said(tmp_path):
    out = tmp_path / "records"
    out.mkdir()
    header = ",".join(ROUNDS_HEADER)
    (out / "rounds.csv").write_text(f"{header}\n1,1,5,lost,1.0,19.0,1,\n1,2,7,won,1.0", newline="")
    result = live(out)
    assert result.returncode == 0, result.stderr
    assert re.search(r"rounds\.csv ended in a line cut short \(13 bytes", result.stderr)
    runs, rounds = check_folder(out)
    assert rounds["1"] == [["1", "1", "5", "lost", "1.0", "19.0", "1", ""]]
    assert set(runs) == {"2"}  # the killed run's id is not taken again


def test_a_long_tail_without_a_line_break_is_refused(tmp_path):
    out = tmp_path / "records"
    out.mkdir()
    (out / "rounds.csv").write_text(",".join(ROUNDS_HEADER) + "\n" + "9" * 100000)
    result = live(out)
    assert result.returncode == 1
    assert "without a line break, which is no row cut short" in result.stderr


def test_a_run_that_fails_records_that_it_failed(tmp_path):
    out = tmp_path / "records"
    result = live(out, "--spins", ",".join(["5"] * 16), seed=None, amounts=LONG)
    assert result.returncode == 1
    assert "orvanta: error:" in result.stderr
    runs, rounds = check_folder(out)
    assert runs["1"][RUN["outcome"]] == "Failed"
    assert len(rounds["1"]) >= 1


# Every file the command opens, against every kind of thing in its place.
KINDS = ["folder", "fifo", "dangling link", "link out", "huge", "read-only"]


def plant(place, kind, elsewhere):
    """Puts a thing of `kind` at `place`; `elsewhere` is a file out of the
    folder that a link points to."""
    elsewhere.write_text("mine\n")
    if kind == "folder":
        place.mkdir()
    elif kind == "fifo":
        os.mkfifo(place)
    elif kind == "dangling link":
        place.symlink_to(elsewhere.parent / "nowhere")
    elif kind == "link out":
        place.symlink_to(elsewhere)
    elif kind == "huge":
        with open(place, "wb") as file:
            file.truncate(5 << 30)  # sparse
    elif kind == "read-only":
        place.write_text("mine\n")
        place.chmod(0o444)


def untouched(place, kind, elsewhere):
    assert elsewhere.read_text() == "mine\n", "written through a link"
    assert not (elsewhere.parent / "nowhere").exists(), "a link's target was made"
    if kind in ("dangling link", "link out"):
        assert place.is_symlink()
    if kind == "fifo":
        assert place.is_fifo()
    if kind == "folder":
        assert place.is_dir()


def skip_unavailable(kind):
    if kind == "read-only" and os.geteuid() == 0:
        pytest.skip("root writes a read-only file")


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("name", ["rounds.csv", "runs.csv", "balances.csv",
                                  ".orvanta-records.lock"])
def test_a_records_file_that_is_not_a_regular_file_is_refused(tmp_path, name, kind):
    skip_unavailable(kind)
    out = tmp_path / "records"
    out.mkdir()
    place, elsewhere = out / name, tmp_path / "elsewhere.csv"
    plant(place, kind, elsewhere)
    result = live(out)
    untouched(place, kind, elsewhere)
    if kind == "huge" and name == ".orvanta-records.lock":
        assert result.returncode == 0, result.stderr  # only its start is read
        return
    assert result.returncode == 1, result.stdout
    assert name in result.stderr
    assert re.search(r"not a regular file|another layout|no row cut short|Permission denied",
                     result.stderr), result.stderr


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("name,shown", [("email-1.eml", "e-mail: .*email-2.eml"),
                                        ("live-stats-1.svg", "chart: .*live-stats-2.svg"),
                                        ("report-1.html", "report: .*report-1-2.html")])
def test_a_name_in_use_is_passed_over_for_a_file_of_the_run(tmp_path, name, shown, kind):
    out = tmp_path / "records"
    out.mkdir()
    place, elsewhere = out / name, tmp_path / "elsewhere.txt"
    plant(place, kind, elsewhere)
    result = live(out, "--live-stats", "--report")
    assert result.returncode == 0, result.stderr
    assert re.search(shown, result.stdout), result.stdout
    untouched(place, kind, elsewhere)


@pytest.mark.parametrize("kind", KINDS + ["regular", "missing"])
def test_the_odds_map_replaces_only_a_regular_file(tmp_path, kind):
    skip_unavailable(kind)
    place, elsewhere = tmp_path / "map.svg", tmp_path / "elsewhere.svg"
    if kind == "regular":
        place.write_text("old map\n")
        elsewhere.write_text("mine\n")
    elif kind != "missing":
        plant(place, kind, elsewhere)
    else:
        elsewhere.write_text("mine\n")
    result = subprocess.run([PROGRAM, *MAP, "--out", str(place)], capture_output=True, text=True,
                            timeout=TIMEOUT)
    untouched(place, kind, elsewhere)
    if kind in ("regular", "missing", "huge", "read-only"):
        assert result.returncode == 0, result.stderr
        ElementTree.parse(place)
    else:
        assert result.returncode == 1
        assert re.search(r"--out .*map\.svg: cannot write the map: .*not a regular file",
                         result.stderr), result.stderr
    assert sorted(p.name for p in tmp_path.iterdir() if p.name.startswith(".")) == []


@pytest.mark.parametrize("kind", KINDS)
def test_the_settings_file_is_only_a_regular_file(tmp_path, kind):
    skip_unavailable(kind)
    folder = tmp_path / "Drumlane_Roulette"
    folder.mkdir()
    place, elsewhere = folder / "form_data.txt", tmp_path / "elsewhere.txt"
    plant(place, kind, elsewhere)
    if kind == "link out":
        elsewhere.write_text('{"prog": "3", "pause": "0", "option_menu_mode": "Agressive"}')
    env = dict(os.environ, APPDATA=str(tmp_path))
    result = live(tmp_path / "records", "--settings-file", env=env, amounts=SHORT[:-2])
    assert result.returncode == 1, result.stdout
    assert "form_data.txt" in result.stderr
    if kind == "link out":  # neither read nor emptied through the link
        assert elsewhere.read_text().startswith('{"prog"')
        assert place.is_symlink()
    else:
        untouched(place, kind, elsewhere)


@pytest.mark.parametrize("steps, listed", [(12, False), (13, True)])
def test_a_map_too_large_for_figures_in_its_cells_lists_every_cell(tmp_path, steps, listed):
    place = tmp_path / "map.svg"
    args = [PROGRAM, *MAP[:-4], "--prog", "2", "--steps", str(steps), "--out", str(place), "--json"]
    result = subprocess.run(args, capture_output=True, text=True, timeout=TIMEOUT)
    assert result.returncode == 0, result.stderr
    answer = json.loads(result.stdout)
    listing = tmp_path / "map.csv"
    assert listing.exists() == listed
    assert answer["listing"] == (str(listing) if listed else None)
    plain = subprocess.run(args[:-1], capture_output=True, text=True, timeout=TIMEOUT)
    assert plain.stdout.splitlines() == ([f"cells: {listing}"] if listed else []) + [f"map: {place}"]
    if not listed:
        return
    assert "figures: map.csv</tspan>" in place.read_text()
    rows = list(csv.DictReader(io.StringIO(listing.read_text())))
    cells = [(loss, goal, cell) for loss, row in zip(answer["max_losses"], answer["exact"]["cells"])
             for goal, cell in zip(answer["goals"], row)]
    assert len(rows) == len(cells) == steps * steps
    for row, (loss, goal, cell) in zip(rows, cells):
        assert (float(row["max_loss"]), float(row["goal"])) == (loss, goal)
        assert (float(row["won"]), float(row["expected_loss"]), row["refused"]) == (
            cell["won"], cell["expected_loss"], "no")


@pytest.mark.parametrize("kind", KINDS)
def test_the_listing_beside_a_large_map_replaces_only_a_regular_file(tmp_path, kind):
    skip_unavailable(kind)
    place, elsewhere = tmp_path / "map.csv", tmp_path / "elsewhere.csv"
    plant(place, kind, elsewhere)
    result = subprocess.run([PROGRAM, *MAP[:-4], "--prog", "2", "--steps", "13", "--out",
                             str(tmp_path / "map.svg")], capture_output=True, text=True,
                            timeout=TIMEOUT)
    untouched(place, kind, elsewhere)
    if kind in ("huge", "read-only"):
        assert result.returncode == 0, result.stderr
    else:
        assert result.returncode == 1
        assert re.search(r"--out .*map\.csv: cannot write the listing: .*not a regular file",
                         result.stderr), result.stderr
        # Refused before any work: the map was not written either.
        assert not (tmp_path / "map.svg").exists()


def test_a_run_with_the_settings_file_has_no_chance_of_the_goal_now_and_says_so_once(tmp_path):
    folder = tmp_path / "Drumlane_Roulette"
    folder.mkdir()
    (folder / "form_data.txt").write_text(
        '{"prog": "2", "pause": "0", "mins": "0", "option_menu_mode": "Agressive"}')
    env = dict(os.environ, APPDATA=str(tmp_path))
    result = live(tmp_path / "records", "--settings-file", env=env, amounts=SHORT[:-2])
    assert result.returncode == 0, result.stderr
    notice = ("orvanta: the chance of the goal now is not computed: "
              "the settings come from the settings file")
    assert result.stderr.splitlines().count(notice) == 1, result.stderr
    assert "chance now" not in result.stderr
    _, rounds = check_folder(tmp_path / "records")
    assert rounds["1"] and all(row[ROUND["chance_now"]] == "" for row in rounds["1"])


def test_each_round_line_has_the_chance_now_of_its_row_in_rounds_csv(tmp_path):
    result = live(tmp_path / "records")
    assert result.returncode == 0, result.stderr
    shown = re.findall(r"^round (\d+): result \d+, (won|lost), .*, chance now (\d+\.\d\d) %$",
                       result.stderr, re.M)
    _, rounds = check_folder(tmp_path / "records")
    assert shown and len(shown) == len(rounds["1"])
    # Each round's row says won or lost as its line of the log does.
    assert shown == [(row[ROUND["round"]], row[ROUND["outcome"]],
                      "%.2f" % float(row[ROUND["chance_now"]])) for row in rounds["1"]]
    assert {won_or_lost for _, won_or_lost, _ in shown} == {"won", "lost"}
    assert float(rounds["1"][-1][ROUND["chance_now"]]) in (0, 100)  # the run has ended


WAITING = ("is locked by another process (its file .orvanta-records.lock); waiting for it, "
           "at most 30 s")


def locked_by_another(out):
    """Holds the lock of the records folder `out`, as a run writing there
    would, until the returned file is closed."""
    out.mkdir()
    lock = open(out / ".orvanta-records.lock", "a+b")
    fcntl.flock(lock, fcntl.LOCK_EX)
    return lock


def start_waiting(out):
    """A run into `out`, once it has said that it waits for the folder."""
    process = subprocess.Popen([PROGRAM, "live", *SHORT, "--seed", "1", "--out", str(out)],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    told = []
    for line in process.stderr:
        told.append(line)
        if WAITING in line:
            return process, told
    process.kill()
    raise AssertionError("the run did not say that it waits: " + "".join(told))


@pytest.mark.parametrize("sig", [signal.SIGINT, signal.SIGTERM], ids=lambda s: s.name)
def test_a_run_waiting_for_a_locked_folder_stops_at_once_on_a_signal(tmp_path, sig):
    out = tmp_path / "records"
    with locked_by_another(out):
        process, told = start_waiting(out)
        try:
            sent = time.monotonic()
            process.send_signal(sig)
            out_text, err = process.communicate(timeout=TIMEOUT)
            took = time.monotonic() - sent
        finally:
            process.kill()
            process.wait()
    assert process.returncode == 128 + sig, err
    assert f"orvanta: stopped by {sig.name} before the run started; nothing of it was written" in err
    assert took < 5  # its waits are slept in twentieths of a second
    assert out_text == ""
    assert not (out / "runs.csv").exists() and not (out / "rounds.csv").exists()


def test_a_run_waiting_for_a_locked_folder_goes_on_once_it_is_let_go(tmp_path):
    out = tmp_path / "records"
    lock = locked_by_another(out)
    try:
        process, told = start_waiting(out)
    finally:
        lock.close()
    try:
        out_text, err = process.communicate(timeout=TIMEOUT)
    finally:
        process.kill()
        process.wait()
    assert process.returncode == 0, err
    assert out_text.splitlines()[-1] in OUTCOMES
    runs, _ = check_folder(out)
    assert list(runs) == ["1"]
    assert "".join(told).count(WAITING) == 1
