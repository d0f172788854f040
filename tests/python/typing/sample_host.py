"""A host's use of every operation of Orvanta, as a type checker sees it.

It is checked with mypy --strict against the installed type stub and never
run: a live run needs a real table."""

import pathlib
from typing import Any

import Orvanta


def settings(folder: pathlib.Path) -> tuple[Any, Any, Any, Any] | None:
    data = Orvanta.read_data_from_file(folder / "form_data.txt")
    if data is None:
        data = Orvanta.read_data_from_file(file_path=str(folder / "form_data.txt"))
    if not isinstance(data, dict):
        return None
    return Orvanta.process_pause_mins(data)


def streets(results: list[int]) -> list[int]:
    least: tuple[int, int] = Orvanta.Least_Hit_Streets(results)
    smallest: tuple[int, int] = Orvanta.find_two_smallest_with_indices(numbers=[4.5, 1, 2.0])
    history = [Orvanta.find_street(result) for result in results] + [Orvanta.find_street(7.0)]
    latest: list[int] = Orvanta.last_two_streets_hit(lst=history)
    return latest + list(least) + list(smallest)


def stakes(level: int, mode: str, balance: float) -> float:
    first = Orvanta.find_bet_amount(1, 3, 0.1, mode, balance, 100)
    later = Orvanta.find_bet_amount(Level=level, prog=3, base_unit=0.1, mode=mode,
                                    balance=balance, initial_balance_1=100.0)
    doublings, rest = Orvanta.power_and_remainder(5)
    whole_rest: int = rest
    real_exponent, real_rest = Orvanta.power_and_remainder(7.5, base=2.0)
    real: float = real_rest
    return first + later + doublings + whole_rest + real_exponent + real


def play(casino: str, table: str, currency: object, version: object) -> None:
    left_out, chosen = Orvanta.bet_on_streets(casino, table, 1)
    positions: list[int] = left_out + chosen
    Orvanta.is_street_moved(casino, table, positions[0] + 1, 2)
    Orvanta.move_street(casino=casino, table=table, n=1, m=12.0)
    Orvanta.Orvanta_Strategy(casino, table, currency, 0.1, 100, 10, 50, 0, "user@example.com",
                             version, False)
    Orvanta.Orvanta_Strategy(casino, table, currency, base_unit=0.1, initial_balance=100.0,
                             goal=10, max_loss=50, number=(2, 5, 3, "Conservative"),
                             to_addr="user@example.com", version=version, liveStats=True)


def estimate(casino: str, table: str, currency: object) -> str:
    answer: str = Orvanta.Orvanta_Simulator(0.1, 100, 10, 50)
    percentage: float = Orvanta.Orvanta_Percentage(base_unit=0.1, initial_balance=100, goal=10,
                                                   max_loss=50)
    chip, best = Orvanta.Orvanta_Optimal_Base_Unit(casino, table, currency, 100, 10, 50)
    return f"{Orvanta.__version__} {answer} {percentage:.2f} {chip} {best:.2f} {Orvanta.__all__}"
