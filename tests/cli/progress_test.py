#!/usr/bin/python3
"""The progress of long work, as a terminal and a log show it.

On a terminal (a pseudo-terminal holding both streams, as a user's does)
the progress line is redrawn in place and cleared when the work ends: the
screen holds the answer and no progress, and no progress is drawn after
the answer begins. With TERM=dumb or NO_COLOR the same holds without a
single escape code. Into a log (standard error a pipe) the progress is two
lines: one when the work is seen to take long, one at its end with the full
count.

    progress_test.py <orvanta> <scratch folder> [--sanitized]

--sanitized: the command runs under the sanitizers, some twenty times
slower, so that smaller work takes as long.
"""

import os
import pty
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ORVANTA = os.path.abspath(sys.argv[1])
SCRATCH = os.path.abspath(sys.argv[2])
shutil.rmtree(SCRATCH, ignore_errors=True)
os.makedirs(SCRATCH)

SANITIZED = sys.argv[3:] == ["--sanitized"]

# Work that takes a few seconds on one thread (about 2 s in a release
# build, 4 to 8 s of the smaller work under the sanitizers), with the text
# of its progress and the count at the end. (Should the estimates become so
# fast that no progress shows, give the test larger work.)
MAP_AMOUNTS = ["60", "30", "60"] if SANITIZED else ["150", "75", "150"]
ADVISE_AMOUNTS = ["500", "50", "250"] if SANITIZED else ["1500", "150", "750"]
WORK = {
    "odds-map": ([ORVANTA, "odds-map", "--base-unit", "0.1", "--initial-balance", MAP_AMOUNTS[0],
                  "--goal", MAP_AMOUNTS[1], "--max-loss", MAP_AMOUNTS[2], "--prog", "3", "--mode",
                  "Conservative", "--steps", "30", "--threads", "1",
                  "--out", os.path.join(SCRATCH, "map.svg")],
                 "orvanta: odds map: cells ", "900/900"),
    "advise": ([ORVANTA, "advise", "--initial-balance", ADVISE_AMOUNTS[0], "--goal",
                ADVISE_AMOUNTS[1], "--max-loss", ADVISE_AMOUNTS[2], "--threads", "1"],
               "orvanta: advise: choices ", "98/98"),
}
ENVIRONMENT = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "COLUMNS")}


def on_terminal(argv, extra):
    """All the bytes that the command wrote to a terminal holding both streams."""
    leader, follower = pty.openpty()
    child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=follower, stderr=follower,
                             env={**ENVIRONMENT, "TERM": "xterm", **extra})
    os.close(follower)
    chunks = []
    while True:
        try:
            chunk = os.read(leader, 65536)
        except OSError:  # EIO: the terminal's last holder closed it
            break
        if not chunk:
            break
        chunks.append(chunk)
    os.close(leader)
    assert child.wait(timeout=300) == 0, f"{argv} failed"
    return b"".join(chunks).decode()


def screen(text):
    """The lines a terminal shows for `text`, with carriage returns, line
    feeds and the erase to the end of the line taken as it takes them."""
    lines, line, column = [], [], 0
    for token in re.findall(r"\x1b\[K|\r\n|\r|\n|[^\r\n\x1b]+|\x1b", text):
        if token in ("\n", "\r\n"):
            lines.append("".join(line).rstrip())
            line, column = [], 0
        elif token == "\r":
            column = 0
        elif token == "\x1b[K":
            del line[column:]
        else:
            for char in token:
                if column < len(line):
                    line[column] = char
                else:
                    line.append(char)
                column += 1
    if line:
        lines.append("".join(line).rstrip())
    return lines


def check_terminal(name, extra):
    argv, progress, _ = WORK[name]
    label = f"{name} on a terminal {extra or ''}"
    text = on_terminal(argv, extra)
    failures = []
    if progress not in text:
        failures.append(f"{label}: no progress was shown (the work was too quick?)")
    shown = screen(text)
    if any(progress in line for line in shown):
        failures.append(f"{label}: the screen keeps a progress line: {shown}")
    if not shown or not shown[-1]:
        failures.append(f"{label}: the answer is not the screen's last line: {shown}")
    # Nothing of the progress comes after the answer starts.
    answer_start = text.rfind("\x1b[K") if not extra else text.rfind("\r")
    if progress in text[answer_start:]:
        failures.append(f"{label}: progress after the answer: {text[answer_start:]!r}")
    if extra and "\x1b" in text:
        failures.append(f"{label}: an escape code: {text[:200]!r}")
    return failures


def check_log(name):
    argv, progress, end = WORK[name]
    done = subprocess.run(argv, capture_output=True, text=True, env=ENVIRONMENT, timeout=300)
    lines = [line for line in done.stderr.splitlines() if line.startswith(progress)]
    failures = []
    if done.returncode != 0:
        failures.append(f"{name} into a log: exit {done.returncode}: {done.stderr[-300:]}")
    if len(lines) != 2 or not lines[-1].endswith(end):
        failures.append(f"{name} into a log: progress lines {lines}, want two, the last "
                        f"ending {end!r}")
    if "\r" in done.stderr or "\x1b" in done.stderr:
        failures.append(f"{name} into a log: a carriage return or escape code")
    return failures


def main():
    checks = [(check_terminal, "odds-map", {}), (check_terminal, "advise", {}),
              (check_terminal, "odds-map", {"TERM": "dumb"}),
              (check_terminal, "advise", {"NO_COLOR": "1"}),
              (check_log, "odds-map"), (check_log, "advise")]
    with ThreadPoolExecutor(max_workers=3) as pool:
        results = list(pool.map(lambda check: check[0](*check[1:]), checks))
    failures = [f for result in results for f in result]
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(checks)} runs; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
