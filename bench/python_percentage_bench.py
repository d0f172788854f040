"""The success percentage through the module, with the host's spin source
written in Python, against the same 10000 runs written in plain Python.

    ORVANTA_MODULE_DIR=build/default/python /usr/bin/python3 bench/python_percentage_bench.py

Both sides draw their spins from the same kind of Python spin_wheel, so the
ratio shows what the native loop saves beyond the calls into Python.
"""

import os
import pathlib
import random
import sys
import time
import types

# The module binds the host's services by name; this program is its host.
spins = random.Random(1)
sys.modules["Percentages"] = types.SimpleNamespace(spin_wheel=lambda: spins.randrange(37))
sys.modules["Tavrin"] = types.ModuleType("Tavrin")
sys.modules["Live_Graph"] = types.ModuleType("Live_Graph")
sys.path.insert(0, os.environ.get("ORVANTA_MODULE_DIR", str(
    pathlib.Path(__file__).resolve().parents[1] / "build" / "default" / "python")))
import Orvanta  # noqa: E402
from plain_python_rule import python_percentage  # noqa: E402


def timed(function, *arguments):
    start = time.perf_counter()
    answer = function(*arguments)
    return time.perf_counter() - start, answer


def main():
    spin_wheel = sys.modules["Percentages"].spin_wheel
    for amounts in [(0.1, 100, 10, 50), (0.1, 1000, 100, 500)]:
        native, native_answer = timed(Orvanta.Orvanta_Percentage, *amounts)
        plain, plain_answer = timed(python_percentage, spin_wheel, *amounts)
        print(f"{amounts}: module {native * 1000:.0f} ms ({native_answer}), "
              f"plain Python {plain * 1000:.0f} ms ({plain_answer}), "
              f"{plain / native:.1f} times faster")


if __name__ == "__main__":
    main()
