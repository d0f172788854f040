"""The settings file as the module reads it: only a regular file, never
through a link, and a FIFO or a huge file refused at once. Each read runs in
a child interpreter with a time limit, so that a read that would wait for
ever fails the test instead of hanging it."""

import os
import subprocess
import sys
import textwrap

import pytest

from conftest import FAKES, MODULE_DIR

READ = textwrap.dedent("""
    import sys
    sys.path[:0] = [sys.argv[1], sys.argv[2]]
    import Orvanta
    try:
        print(repr(Orvanta.read_data_from_file(sys.argv[3])))
    except Exception as error:
        print(type(error).__name__, error)
""")


def read_in_child(path):
    result = subprocess.run([sys.executable, "-c", READ, str(FAKES), MODULE_DIR, str(path)],
                            capture_output=True, text=True, timeout=20)
    assert result.returncode == 0, result.stderr
    return result.stdout.strip()


@pytest.mark.parametrize("kind,answer", [
    ("regular", "{'prog': '3'}"),
    ("missing", "FileNotFoundError"),
    ("folder", "IsADirectoryError"),
    ("fifo", "OSError"),
    ("dangling link", "OSError"),
    ("link out", "OSError"),
    ("huge", "OSError"),
])
def test_the_settings_file_is_read_only_as_a_regular_file(tmp_path, kind, answer):
    folder = tmp_path / "Drumlane_Roulette"
    folder.mkdir()
    place, elsewhere = folder / "form_data.txt", tmp_path / "elsewhere.txt"
    elsewhere.write_text('{"prog": "3"}')
    if kind == "regular":
        place.write_text('{"prog": "3"}')
    elif kind == "folder":
        place.mkdir()
    elif kind == "fifo":
        os.mkfifo(place)
    elif kind == "dangling link":
        place.symlink_to(tmp_path / "nowhere")
    elif kind == "link out":
        place.symlink_to(elsewhere)
    elif kind == "huge":
        with open(place, "wb") as file:
            file.truncate(5 << 30)  # sparse
    got = read_in_child(place)
    assert got.startswith(answer), got
    assert elsewhere.read_text() == '{"prog": "3"}'
    assert not (tmp_path / "nowhere").exists()
    if kind not in ("regular", "missing"):
        assert ("too large" if kind == "huge" else "not a regular file") in got, got
