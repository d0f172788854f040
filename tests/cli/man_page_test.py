#!/usr/bin/python3
"""The man page of orvanta, rendered as man shows it, says what the help says.

The subcommands come in the order of `orvanta --help`; each subcommand's
section is that subcommand's --help line for line, and EXAMPLES is the end
of the program's help line for line, both as printed at the page's 72
columns: nothing filled or hyphenated (an argument such as `live-run` stays
whole), and the backslash that ends an example's line is there, so that a
reader can type an example as it stands.

    man_page_test.py <orvanta> <orvanta.1>
"""

import os
import re
import subprocess
import sys
import textwrap

ORVANTA, PAGE = sys.argv[1], sys.argv[2]
COLUMNS = "72"


def help_of(*words, columns=COLUMNS):
    return subprocess.run([ORVANTA, *words, "--help"], capture_output=True, text=True,
                          check=True, env={**os.environ, "COLUMNS": columns}).stdout


def rendered():
    """The page as groff renders it for a terminal of 80 columns, in plain text."""
    done = subprocess.run(["groff", "-man", "-Tutf8", "-P-cbou", "-rLL=80n", PAGE],
                          capture_output=True, text=True, check=True)
    if done.stderr:
        raise SystemExit(f"groff warns: {done.stderr}")
    return done.stdout.splitlines()


def block(lines):
    """Lines without their common indent, and without blank lines at the ends."""
    text = textwrap.dedent("\n".join(line.rstrip() for line in lines)).strip("\n")
    return text.splitlines()


def sections(lines, heading):
    """Of the section `heading`, each subsection (three spaces in) with its lines."""
    start = lines.index(heading) + 1
    end = next(i for i in range(start, len(lines)) if re.match(r"^\S", lines[i]))
    found, name = {}, None
    for line in lines[start:end]:
        if re.match(r"^   \S", line):
            name = line.strip()
            found[name] = []
        elif name is not None:
            found[name].append(line)
    return found, lines[start:end]


def main():
    failures = []
    page = rendered()
    for line in page:
        if len(line) > 80:
            failures.append(f"a line wider than 80 columns: {line!r}")

    top = help_of(columns="1000")
    listed = top.split("\nSubcommands:\n", 1)[1].split("\n\n", 1)[0]
    order = re.findall(r"^  (\S+)", listed, re.M)
    subcommands, _ = sections(page, "SUBCOMMANDS")
    if list(subcommands) != order:
        failures.append(f"SUBCOMMANDS in the order {list(subcommands)}, the help's is {order}")
    for name in order:
        want = block(help_of(name).splitlines())
        got = block(subcommands.get(name, []))
        if got != want:
            first = next((i for i, (g, w) in enumerate(zip(got, want)) if g != w),
                         min(len(got), len(want)))
            failures.append(f"the section of {name} differs from its --help at line {first}: "
                            f"{got[first:first + 2]} against {want[first:first + 2]}")

    examples = help_of().split("\nExamples:\n", 1)[1].splitlines()
    _, shown = sections(page, "EXAMPLES")
    if block(shown) != block(examples):
        failures.append(f"EXAMPLES shows {block(shown)}, the help {block(examples)}")
    if not any(line.endswith(" \\") for line in block(shown)):
        failures.append("no example line ends with its backslash")

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(order)} subcommands and the examples; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
