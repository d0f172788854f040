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


def find_bet_amount(Level, prog, base_unit, mode, balance, initial_balance_1):
    if Level == 1:
        return round(10 * base_unit, 2)
    return round(((10 * prog) * base_unit) * 2 ** (Level - 2), 2)


def simulator(spin_wheel, base_unit, initial_balance, goal, max_loss):
    initial_balance = round(initial_balance, 2)
    initial_balance_1 = initial_balance
    balance = initial_balance
    max_loss, goal = round(max_loss, 2), round(goal, 2)
    Level = 1
    while (balance >= (initial_balance - max_loss)
           + find_bet_amount(Level, 3, base_unit, "Agressive", balance, initial_balance_1)
           and balance < initial_balance + goal):
        result = spin_wheel()
        balance = round(balance - find_bet_amount(Level, 3, base_unit, "Agressive", balance,
                                                  initial_balance_1), 2)
        if 4 <= result <= 33:
            A = find_bet_amount(Level, 3, base_unit, "Agressive", balance, initial_balance_1)
            balance = balance + round((12 * A) / 10, 2)
            if balance > initial_balance_1:
                Level = 1
                initial_balance_1 = balance
        else:
            Level += 1
    return "yes" if balance >= initial_balance + goal else "no"


def python_percentage(spin_wheel, *amounts):
    wins = sum(simulator(spin_wheel, *amounts) == "yes" for _ in range(10000))
    return round((wins * 100) / 10000, 2)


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
