"""The orvanta command's percentage as a whole process, against the same
10000 runs written in plain Python from the rule, side by side in one run.

    /usr/bin/python3 bench/whole_command_bench.py [--orvanta build/default/cli/orvanta]

The command's time is the median of several whole processes (start-up, the
runs on all cores, the output); the Python loop draws its pockets from
random.Random. The machine may be shared: note its load (uptime).
"""

import argparse
import os
import pathlib
import random
import statistics
import subprocess
import time

from plain_python_rule import python_percentage

AMOUNTS = (0.1, 1000, 100, 500)  # base unit, initial balance, goal, loss limit


def plain_percentage(seed):
    spins = random.Random(seed)
    return python_percentage(lambda: spins.randrange(37), *AMOUNTS)


def command_percentage(orvanta, seed, threads):
    arguments = [orvanta, "percentage", "--base-unit", str(AMOUNTS[0]),
                 "--initial-balance", str(AMOUNTS[1]), "--goal", str(AMOUNTS[2]),
                 "--max-loss", str(AMOUNTS[3]), "--seed", str(seed)]
    if threads:
        arguments += ["--threads", str(threads)]
    start = time.perf_counter()
    done = subprocess.run(arguments, check=True, capture_output=True, text=True)
    return time.perf_counter() - start, float(done.stdout.splitlines()[-1])


def main():
    root = pathlib.Path(__file__).resolve().parents[1]
    parser = argparse.ArgumentParser()
    parser.add_argument("--orvanta", default=str(root / "build" / "default" / "cli" / "orvanta"))
    parser.add_argument("--processes", type=int, default=21)
    parser.add_argument("--threads", type=int, default=0, help="0: the command's default")
    options = parser.parse_args()

    print(f"load: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    runs = [command_percentage(options.orvanta, seed, options.threads)
            for seed in range(1, options.processes + 1)]
    command = statistics.median(seconds for seconds, _ in runs)
    start = time.perf_counter()
    plain_answer = plain_percentage(1)
    plain = time.perf_counter() - start
    print(f"{AMOUNTS}: orvanta percentage {command * 1000:.1f} ms per process "
          f"(median of {len(runs)}, {runs[0][1]} for seed 1), "
          f"plain Python {plain * 1000:.0f} ms ({plain_answer}), {plain / command:.0f} times faster")


if __name__ == "__main__":
    main()
