#!/usr/bin/python3
"""The options both programs take, -h/--help and -V/--version, say the same
words in one case everywhere: in orvanta's help and in every subcommand's,
in Add_strategy_Orvanta's help and, where the man pages are given, in the
OPTIONS of both pages as groff renders them.

    common_options_test.py <orvanta> <Add_strategy_Orvanta> [<orvanta.1> <Add_strategy_Orvanta.1>]
"""

import os
import re
import subprocess
import sys

ORVANTA, REGISTRATION = sys.argv[1], sys.argv[2]
PAGES = sys.argv[3:]
COMMON = ("-h, --help", "-V, --version")
ENV = {**os.environ, "COLUMNS": "200"}


def help_of(*command):
    return subprocess.run([*command, "--help"], capture_output=True, text=True, check=True,
                          env=ENV).stdout


def option_lines(text):
    """The descriptions of the common options in a help: option -> text."""
    found = {}
    for line in text.splitlines():
        for option in COMMON:
            match = re.fullmatch(rf"\s+{re.escape(option)}\s{{2,}}(\S.*)", line)
            if match:
                found[option] = match.group(1).strip()
    return found


def page_lines(page):
    """The descriptions of the common options in a man page's OPTIONS: the
    line of the option and the paragraph under it, as groff renders it."""
    done = subprocess.run(["groff", "-man", "-Tutf8", "-P-cbou", "-rLL=200n", page],
                          capture_output=True, text=True, check=True)
    lines = done.stdout.splitlines()
    found = {}
    for at, line in enumerate(lines[:-1]):
        if line.strip() in COMMON and line.strip() not in found:
            found[line.strip()] = lines[at + 1].strip()
    return found


failures = []
top = help_of(ORVANTA)
subcommands = re.findall(r"^  ([a-z][a-z-]+)\s{2,}\S", top.split("\nSubcommands:\n", 1)[1],
                         re.M)
if len(subcommands) < 7:
    failures.append(f"only the subcommands {subcommands} found in orvanta --help")
helps = {"orvanta": option_lines(top),
         "Add_strategy_Orvanta": option_lines(help_of(REGISTRATION))}
for subcommand in subcommands:
    helps[f"orvanta {subcommand}"] = option_lines(help_of(ORVANTA, subcommand))
for page in PAGES:
    helps[f"man page {os.path.basename(page)}"] = page_lines(page)

for option in COMMON:
    # Both programs and both pages give the option; subcommands give the help.
    wanted = [name for name in helps if not name.startswith("orvanta ") or option == COMMON[0]]
    words = {name: helps[name].get(option) for name in wanted}
    missing = [name for name, text in words.items() if text is None]
    if missing:
        failures.append(f"{option} missing from {missing}")
    texts = {text for text in words.values() if text is not None}
    if len(texts) != 1:
        failures.append(f"{option} said in {len(texts)} ways: {words}")
    elif not next(iter(texts))[0].isupper():
        failures.append(f"{option}: {texts} does not begin as a sentence")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"common options: {COMMON} alike in {len(helps)} helps and pages")
