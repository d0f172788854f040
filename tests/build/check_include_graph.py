#!/usr/bin/env python3
"""The include graph of the tree, held against the project's layering.

Reads every `#include "..."` of the C++ sources under the source folder (the
files git knows, tracked or new, or a walk of the folder without git) and
checks the rules of RULES, each about a top folder, not about files, so that
they hold as files move:

  only   the folder's sources include nothing but these folders (direct
         includes; a name that is no file of the tree counts by its first
         folder, as the generated orvanta/version.h does);
  never  nothing these folders hold is reached from the folder's sources,
         directly or through the headers they include.

Prints each breach as file:line and exits with 1; exits with 0 when every
rule holds.

  check_include_graph.py <source folder>
"""

import os
import re
import subprocess
import sys
from pathlib import PurePosixPath

# The text and number base that the command, the embedded host and the
# registration tool share, and the folder of generated headers.
BASE = "base"
GENERATED = "orvanta"

# (folder, kind, folders, why)
RULES = (
    ("strategy", "only", ("strategy",),
     "the core includes only the core"),
    ("strategy/host", "only", ("strategy/host",),
     "the host interfaces stand on nothing"),
    ("platform", "only", ("platform", "strategy/host"),
     "the platform implements the host interfaces and nothing else"),
    (BASE, "only", (BASE,),
     "the base stands on the standard library alone"),
    ("registration", "only", ("registration", BASE, GENERATED),
     "the registration tool shares no code with the core"),
    ("python", "never", ("simhost", "parallel", "cli", "registration", "tests"),
     "the shipped module links the core, the host adapters and the platform only"),
    ("simhost", "never", ("cli", "parallel", "python", "tests"),
     "the embedded host serves the command, not the other way round"),
    ("parallel", "never", ("cli", "python", "tests"),
     "the parallel layer serves the command"),
    ("wheel", "only", ("wheel", "strategy/host", "strategy/rules"),
     "the seeded wheel is a spin source on the core's interfaces alone, shared by the embedded "
     "host, the parallel layer and the command"),
    ("cli", "never", ("python", "registration", "tests"),
     "the command is made of the core, the hosts and the parallel layer, not of the module, "
     "the registration tool or the tests"),
    ("cli/pictures", "only", ("cli/pictures", "simhost", BASE),
     "the pictures draw what they are handed, never reaching back into the command"),
)

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".h.in")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def source_files(root):
    """The tree's C++ sources, as paths relative to root with '/'."""
    try:
        listed = subprocess.run(
            ["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
            capture_output=True, text=True, check=True).stdout.splitlines()
        names = [name for name in listed if os.path.isfile(os.path.join(root, name))]
    except (OSError, subprocess.CalledProcessError):
        names = []
        for folder, subfolders, files in os.walk(root):
            # Build trees (they hold a CMakeCache.txt) and hidden folders are not the tree's.
            subfolders[:] = [name for name in subfolders if not name.startswith(".")
                             and not os.path.exists(os.path.join(folder, name, "CMakeCache.txt"))]
            names += [os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                      for name in files]
    return sorted(name for name in names if name.endswith(SOURCE_SUFFIXES))


def read_includes(root, files):
    """For each file, its quoted includes as (line number, resolved name)."""
    known = set(files)
    graph = {}
    for name in files:
        includes = []
        with open(os.path.join(root, name), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                # Included from the root as the tree does; beside the file otherwise.
                beside = os.path.normpath(str(PurePosixPath(name).parent / target)).replace(os.sep, "/")
                if target not in known and beside in known:
                    target = beside
                includes.append((number, target))
        graph[name] = includes
    return graph


def under(name, folder):
    return name == folder or name.startswith(folder + "/")


def governing_rules(name, kind):
    """The rules of `kind` for the file: of an only-rule the most specific folder's."""
    rules = [rule for rule in RULES if rule[1] == kind and under(name, rule[0])]
    if kind == "only" and rules:
        return [max(rules, key=lambda rule: len(rule[0]))]
    return rules


def breaches(root):
    files = source_files(root)
    graph = read_includes(root, files)
    found = []
    for name in files:
        for folder, _, allowed, why in governing_rules(name, "only"):
            for number, target in graph[name]:
                if not any(under(target, place) for place in allowed):
                    found.append(f"{name}:{number}: includes {target}, but {folder}/ includes "
                                 f"only {', '.join(place + '/' for place in allowed)} ({why})")
        for folder, _, forbidden, why in governing_rules(name, "never"):
            # Every file reached from this one, with the chain that reaches it.
            seen = {name: [name]}
            pending = [name]
            while pending:
                current = pending.pop()
                for _, target in graph.get(current, ()):
                    if target not in seen:
                        seen[target] = seen[current] + [target]
                        pending.append(target)
            for target, chain in sorted(seen.items()):
                place = next((place for place in forbidden if under(target, place)), None)
                if place is not None:
                    line = next(number for number, included in graph[name] if included == chain[1])
                    found.append(f"{name}:{line}: reaches {place}/ through {' -> '.join(chain[1:])}"
                                 f" ({why})")
    return files, found


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    files, found = breaches(argv[1])
    if not files:
        print(f"include graph: no C++ sources under {argv[1]}", file=sys.stderr)
        return 1
    for breach in found:
        print(breach)
    if found:
        print(f"include graph: {len(found)} breaches of the layering in {len(files)} files",
              file=sys.stderr)
        return 1
    print(f"include graph: {len(files)} files keep the layering")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
