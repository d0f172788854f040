"""The help of orvanta and of each subcommand: wrapped to the width it is
given, ending with an "Examples:" section whose commands run as printed.

    help_test.py <orvanta>

Each example is taken from the help at the narrowest width tested (so its
broken lines, each ending with " \\", are joined back as a shell does) and
run through bash in a scratch folder, with the program under test first on
PATH; it must end with status 0.
"""

import fcntl
import os
import pty
import re
import struct
import subprocess
import sys
import tempfile
import termios

PROGRAM = os.path.abspath(sys.argv[1])
failures = []


def help_text(command, columns):
    env = dict(os.environ)
    env.pop("COLUMNS", None)
    if columns is not None:
        env["COLUMNS"] = columns
    args = [PROGRAM] + ([command] if command else []) + ["--help"]
    done = subprocess.run(args, env=env, capture_output=True, text=True, timeout=30, check=False)
    if done.returncode != 0:
        failures.append(f"{' '.join(args)}: status {done.returncode}: {done.stderr}")
    return done.stdout


def subcommands():
    text = help_text(None, None)
    listed = text.split("\nSubcommands:\n", 1)[1].split("\n\n", 1)[0]
    return re.findall(r"^  ([a-z-]+) ", listed, re.MULTILINE)


def examples_of(text, name):
    """The example commands at the end of `text`, broken lines joined."""
    lines = text.rstrip("\n").split("\n")
    if "Examples:" not in lines:
        failures.append(f"{name}: no Examples: section")
        return []
    section = lines[len(lines) - 1 - lines[::-1].index("Examples:") + 1 :]
    commands, current = [], ""
    for line in section:
        if not line.startswith("  "):
            failures.append(f"{name}: the Examples: section is not last: {line!r}")
            return []
        current += " " + line.strip() if current else line.strip()
        if current.endswith(" \\"):
            current = current[:-2]
        else:
            commands.append(current)
            current = ""
    if current or not commands:
        failures.append(f"{name}: the examples end in a broken line or are none")
    return commands


COMMANDS = [None] + subcommands()
if len(COMMANDS) < 8:
    failures.append(f"only {len(COMMANDS) - 1} subcommands found in the help")

# (COLUMNS, the width that help must fill without passing it)
WIDTHS = [("80", 80), ("60", 60), ("41", 41), ("", 80), ("wide", 80), (None, 80), ("3", 20)]
examples = {}
for columns, width in WIDTHS:
    for command in COMMANDS:
        name = f"COLUMNS={columns} orvanta {command or ''} --help"
        text = help_text(command, columns)
        lengths = [len(line) for line in text.split("\n")]
        if max(lengths) > width:
            failures.append(f"{name}: a line of {max(lengths)} columns, past {width}")
        # The width is the one given, not a narrower one.
        if max(lengths) <= width - 12:
            failures.append(f"{name}: the longest line has {max(lengths)} columns, for {width}")
        found = examples_of(text, name)
        # At the narrowest width a long word of a command is cut within.
        if command is not None and width > 20:
            for example in found:
                if not example.startswith(f"orvanta {command} "):
                    failures.append(f"{name}: the example {example!r} is not of {command}")
        if columns == "41":
            examples.update((example, name) for example in found)
        elif columns == "80" and found != examples_of(help_text(command, "41"), name):
            failures.append(f"{name}: the examples differ from those at 41 columns")



def help_on_terminal(columns):
    """orvanta --help with standard output on a terminal `columns` wide."""
    leader, follower = pty.openpty()
    fcntl.ioctl(follower, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    env = {k: v for k, v in os.environ.items() if k != "COLUMNS"}
    with subprocess.Popen([PROGRAM, "live", "--help"], stdout=follower, env=env) as process:
        os.close(follower)
        chunks = []
        while True:
            try:
                chunk = os.read(leader, 65536)
            except OSError:  # the terminal closed with the program
                break
            if not chunk:
                break
            chunks.append(chunk)
        process.wait(timeout=30)
    os.close(leader)
    return b"".join(chunks).decode().replace("\r\n", "\n")


# Without COLUMNS, the terminal's own width.
for columns in (50, 100):
    lengths = [len(line) for line in help_on_terminal(columns).split("\n")]
    if not columns - 12 < max(lengths) <= columns:
        failures.append(f"live --help on a terminal {columns} wide: lines up to {max(lengths)}")

env = dict(os.environ)
env["PATH"] = os.path.dirname(PROGRAM) + os.pathsep + env.get("PATH", "")
with tempfile.TemporaryDirectory() as scratch:
    for example, name in examples.items():
        try:
            done = subprocess.run(["bash", "-c", example], cwd=scratch, env=env,
                                  capture_output=True, text=True, timeout=120, check=False)
        except subprocess.TimeoutExpired:
            failures.append(f"{example}: still running after 120 s")
            continue
        if done.returncode != 0:
            failures.append(f"{example} (from {name}): status {done.returncode}: {done.stderr[-500:]}")
if len(examples) < len(COMMANDS):
    failures.append(f"only {len(examples)} examples for {len(COMMANDS)} helps")

for failure in failures:
    print(failure)
if not failures:
    print(f"help: every help holds at every width; {len(examples)} examples ran")
sys.exit(1 if failures else 0)
