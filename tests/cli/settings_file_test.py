"""`orvanta live --settings-file` (or `--number 0`) plays the settings of the
settings file by the rules of the options it stands for (--pause,
--pause-time, --prog, --mode): a value they refuse is a usage error that
names the file, the key and the value, before the run reads and empties the
file, which is left exactly as it was; settings they take are played, and
the file emptied, as before."""

import json
import os
import re
import shutil
import subprocess
import time

import pytest

PROGRAM = os.environ["ORVANTA_PROGRAM"]
TIMEOUT = 20  # seconds for one run; the runs here take milliseconds

AMOUNTS = ["--base-unit", "0.1", "--initial-balance", "20", "--goal", "2", "--max-loss", "10",
           "--seed", "1"]
WHOLE = "must be a whole number from 0 to 9223372036854775807"
PROG = "must be a whole number from 1 to 1000000"
MODE = "not a mode of the strategy, Agressive or Conservative"

# (case, the file's bytes, what the refusal says after the file's name)
REFUSED = [
    ("prog NaN", b'{"pause": "0", "mins": "", "prog": NaN, "option_menu_mode": "Agressive"}',
     ': "prog" must be a number, got NaN'),
    ("prog too large", b'{"pause": "0", "prog": 99999999999, "option_menu_mode": "Agressive"}',
     f': "prog" 99999999999 is refused as --prog refuses it: {PROG}'),
    ("prog 0", b'{"pause": 0, "prog": "0", "option_menu_mode": "Agressive"}',
     f': "prog" "0" is refused as --prog refuses it: {PROG}'),
    ("prog negative", b'{"pause": 0, "prog": -3.7, "option_menu_mode": "Agressive"}',
     f': "prog" -3.7 is refused as --prog refuses it: {PROG}'),
    ("prog a fraction", b'{"pause": 0, "prog": "2.5", "option_menu_mode": "Agressive"}',
     ': "prog" must hold a whole number, got "2.5"'),
    ("prog missing", b'{"pause": 0, "option_menu_mode": "Agressive"}', ': "prog" is missing'),
    ("pause negative", b'{"pause": -1, "mins": 1, "prog": 3, "option_menu_mode": "Agressive"}',
     f': "pause" -1 is refused as --pause refuses it: {WHOLE}'),
    ("mins negative", b'{"pause": 2, "mins": "-5", "prog": 3, "option_menu_mode": "Agressive"}',
     f': "mins" "-5" is refused as --pause-time refuses it: {WHOLE}'),
    ("mode Bogus", b'{"pause": 0, "prog": 3, "option_menu_mode": "Bogus"}',
     f': "option_menu_mode" "Bogus" is refused as --mode refuses it: {MODE}'),
    ("mode missing", b'{"pause": 0, "prog": 3}',
     f': "option_menu_mode" null is refused as --mode refuses it: {MODE}'),
    ("mode a number", b'{"pause": 0, "prog": 3, "option_menu_mode": 5}',
     f': "option_menu_mode" 5 is refused as --mode refuses it: {MODE}'),
    ("not an object", b'[3]', ": the settings must be a JSON object, got [3]"),
]


def settings_file(tmp_path, content):
    folder = tmp_path / "Drumlane_Roulette"
    folder.mkdir(exist_ok=True)
    place = folder / "form_data.txt"
    place.write_bytes(content)
    return place


def live(tmp_path, *words):
    env = dict(os.environ, APPDATA=str(tmp_path))
    return subprocess.run([PROGRAM, "live", *AMOUNTS, "--out", str(tmp_path / "records"), *words],
                          capture_output=True, text=True, timeout=TIMEOUT, env=env)


@pytest.mark.parametrize("option", [["--settings-file"], ["--number", "0"]],
                         ids=["--settings-file", "--number 0"])
@pytest.mark.parametrize("case, content, said", REFUSED, ids=[c[0] for c in REFUSED])
def test_a_value_the_options_refuse_is_a_usage_error_and_the_file_stays(tmp_path, option, case,
                                                                        content, said):
    place = settings_file(tmp_path, content)
    result = live(tmp_path, *option)
    assert result.returncode == 2, result.stderr
    assert result.stdout == ""
    # A whole number refused names the value again: ", not '0'".
    told = re.sub(r", not '[^']*'(?=; the settings file)", "", result.stderr)
    assert f"orvanta: error: {option[0]}: {place}{said}; the settings file is left as it was" in told
    assert place.read_bytes() == content
    assert not (tmp_path / "records").exists()  # refused before anything


# (case, the file's bytes)
PLAYED = [
    ("texts", b'{"pause": "0", "mins": "", "prog": "3", "option_menu_mode": "Conservative"}'),
    ("numbers", b'{"pause": 2, "mins": 0, "prog": 2.9, "option_menu_mode": "Agressive"}'),
    ("the largest prog", b'{"pause": false, "prog": " 1000000 ", "option_menu_mode": "Agressive"}'),
    ("no pause, mins not looked at", b'{"pause": "", "mins": "x", "prog": 1, '
                                     b'"option_menu_mode": "Agressive"}'),
]


@pytest.mark.parametrize("case, content", PLAYED, ids=[c[0] for c in PLAYED])
def test_settings_the_options_take_are_played_and_the_file_emptied(tmp_path, case, content):
    place = settings_file(tmp_path, content)
    result = live(tmp_path, "--settings-file")
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines()[-1] in {"Won", "Lost", "Tied", "Table Limit"}
    assert place.read_bytes() == b""


def test_the_modes_english_spelling_is_played_as_the_strategy_spells_it_and_said_once(tmp_path):
    # A goal of 5 that the modes reach in different rounds.
    words = [PROGRAM, "live", "--base-unit", "0.1", "--initial-balance", "20", "--goal", "5",
             "--max-loss", "10", "--seed", "1", "--out", str(tmp_path / "records"),
             "--settings-file", "--json"]
    env = dict(os.environ, APPDATA=str(tmp_path))
    played = {}
    for mode in ("Agressive", "Conservative", "Aggressive"):
        place = settings_file(tmp_path, b'{"pause": 0, "prog": 3, "option_menu_mode": "%s"}' %
                              mode.encode())
        shutil.rmtree(tmp_path / "records", ignore_errors=True)
        result = subprocess.run(words, capture_output=True, text=True, timeout=TIMEOUT, env=env)
        assert result.returncode == 0, result.stderr
        assert place.read_bytes() == b""
        answer = json.loads(result.stdout)
        played[mode] = (answer["answer"], answer["final_balance"], answer["rounds"])
        said = "orvanta: the settings file's mode Aggressive is taken as the mode Agressive"
        assert result.stderr.count(said) == (mode == "Aggressive"), result.stderr
    assert played["Agressive"] != played["Conservative"]
    assert played["Aggressive"] == played["Agressive"]


def test_settings_the_host_writes_while_the_run_waits_are_checked_alike(tmp_path):
    # On the machine's clock an empty file is waited for; what the host then
    # writes is checked before the run plays it (the read-in looks every
    # quarter second, so this run lasts about half a second).
    place = settings_file(tmp_path, b"")
    env = dict(os.environ, APPDATA=str(tmp_path))
    run = subprocess.Popen([PROGRAM, "live", *AMOUNTS, "--out", str(tmp_path / "records"),
                            "--settings-file", "--real-time"], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True, env=env)
    try:
        # Written once the run has started: its output folder is made then.
        deadline = time.monotonic() + TIMEOUT
        while not (tmp_path / "records").exists() and time.monotonic() < deadline:
            time.sleep(0.01)
        content = b'{"pause": "0", "prog": 99999999999, "option_menu_mode": "Agressive"}'
        place.write_bytes(content)
        out, err = run.communicate(timeout=TIMEOUT)
    finally:
        run.kill()
    assert run.returncode == 1, err
    assert f'{place}: "prog" 99999999999 is refused as --prog refuses it: {PROG}' in err
    assert place.read_bytes() == content
