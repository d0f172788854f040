#!/usr/bin/python3
"""No answer is lost in silence.

Every subcommand, every help and -V, written to a full device (/dev/full),
exits 1 with "orvanta: error: writing the answer: No space left on device";
into a pipe whose reader is gone (SIGPIPE ignored, so that the write sees
EPIPE) the same commands stay quiet and end as they would. A file that a
subcommand writes and cannot (a size limit: EFBIG) is an error too.

    output_errors_test.py <orvanta> <Add_strategy_Orvanta> <scratch folder>
"""

import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ORVANTA = os.path.abspath(sys.argv[1])
REGISTRATION = os.path.abspath(sys.argv[2])
SCRATCH = os.path.abspath(sys.argv[3])
shutil.rmtree(SCRATCH, ignore_errors=True)
os.makedirs(SCRATCH)

AMOUNTS = ["--initial-balance", "100", "--goal", "0.4", "--max-loss", "3"]
# A quick command line of each subcommand that answers.
SUBCOMMANDS = {
    "simulate": ["--base-unit", "1", *AMOUNTS, "--seed", "1"],
    "percentage": ["--base-unit", "0.1", *AMOUNTS, "--seed", "1"],
    "optimal-base-unit": [*AMOUNTS, "--seed", "1"],
    "odds": ["--base-unit", "0.1", *AMOUNTS],
    "live": ["--base-unit", "0.1", *AMOUNTS, "--prog", "3", "--seed", "1"],
    "advise": [*AMOUNTS, "--max-states", "2000"],
    "odds-map": ["--base-unit", "0.1", *AMOUNTS, "--steps", "2", "--prog", "3"],
}
WRITES_FILES = {"live": "--out", "odds-map": "--out"}


def subcommands_of_help():
    text = subprocess.run([ORVANTA, "--help"], capture_output=True, text=True,
                          env={**os.environ, "COLUMNS": "200"}, check=True).stdout
    listed = text.split("Subcommands:", 1)[1].split("\n\n", 1)[0]
    return [m.group(1) for m in re.finditer(r"^  (\S+)", listed, re.M)]


def command_lines():
    """(name, argv, scratch name) of every case."""
    cases = [("--help", [ORVANTA, "--help"]), ("-V", [ORVANTA, "-V"]),
             ("--version", [ORVANTA, "--version"]),
             ("--completions bash", [ORVANTA, "--completions", "bash"]),
             ("Add_strategy_Orvanta --help", [REGISTRATION, "--help"]),
             ("Add_strategy_Orvanta -V", [REGISTRATION, "-V"])]
    for name, arguments in SUBCOMMANDS.items():
        cases.append((name + " --help", [ORVANTA, name, "--help"]))
        for json in ([], ["--json"]):
            cases.append((" ".join([name, *json]), [ORVANTA, name, *arguments, *json]))
    return cases


def with_out(name, argv, where):
    """argv with the subcommand's files in a folder of its own."""
    subcommand = name.split()[0]
    if subcommand not in WRITES_FILES or "--help" in argv:
        return argv
    folder = os.path.join(SCRATCH, where, re.sub(r"\W+", "_", name))
    os.makedirs(folder, exist_ok=True)
    out = folder if subcommand == "live" else os.path.join(folder, "map.svg")
    return [*argv, WRITES_FILES[subcommand], out]


# The command run by /bin/sh after the given commands of the shell: a signal
# that sh ignores stays ignored in the program it runs. (No preexec_fn: it is
# not safe beside the threads of this test.)
def through_shell(setup, argv):
    return ["/bin/sh", "-c", setup + '; exec "$@"', "sh", *argv]


def run_full(case):
    name, argv = case
    with open("/dev/full", "wb") as full:
        done = subprocess.run(with_out(name, argv, "full"), stdout=full, stderr=subprocess.PIPE,
                              text=True, timeout=120)
    program = "Add_strategy_Orvanta" if argv[0] == REGISTRATION else "orvanta"
    want = f"{program}: error: writing the answer: No space left on device"
    last = done.stderr.rstrip("\n").rsplit("\n", 1)[-1]
    if done.returncode != 1 or last != want:
        return f"{name} >/dev/full: exit {done.returncode}, stderr ends {last!r}, want exit 1, {want!r}"
    return None


def run_closed_pipe(case):
    name, argv = case
    reader, writer = os.pipe()
    os.close(reader)
    try:
        done = subprocess.run(through_shell("trap '' PIPE", with_out(name, argv, "pipe")),
                              stdout=writer, stderr=subprocess.PIPE, text=True, timeout=120)
    finally:
        os.close(writer)
    if done.returncode != 0 or "error" in done.stderr:
        return f"{name} into a closed pipe: exit {done.returncode}, stderr {done.stderr[-300:]!r}"
    return None


def run_file_too_large(subcommand):
    # Files of at most 512 bytes (one block of sh's ulimit -f), standard
    # output a pipe, which the limit does not touch; a live run's report is
    # larger than that.
    extra = ["--report"] if subcommand == "live" else []
    argv = with_out(subcommand, [ORVANTA, subcommand, *SUBCOMMANDS[subcommand], *extra], "limit")
    done = subprocess.run(through_shell("trap '' XFSZ; ulimit -f 1", argv), capture_output=True,
                          text=True, timeout=120)
    last = done.stderr.rstrip("\n").rsplit("\n", 1)[-1]
    if done.returncode != 1 or not last.startswith("orvanta: error: ") or \
            "File too large" not in last:
        return f"{subcommand} with files of at most 512 bytes: exit {done.returncode}, " \
               f"stderr ends {last!r}"
    return None


def main():
    failures = []
    listed = subcommands_of_help()
    if sorted(listed) != sorted(SUBCOMMANDS):
        failures.append(f"the help lists the subcommands {listed}; this test knows "
                        f"{sorted(SUBCOMMANDS)}: give each a command line here")
    cases = command_lines()
    with ThreadPoolExecutor(max_workers=4) as pool:
        failures += [f for f in pool.map(run_full, cases) if f]
        failures += [f for f in pool.map(run_closed_pipe, cases) if f]
        failures += [f for f in pool.map(run_file_too_large, WRITES_FILES) if f]
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(cases)} command lines to a full device and a closed pipe, "
          f"{len(WRITES_FILES)} to a size limit; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
