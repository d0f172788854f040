# The types of the module Orvanta, for type checkers and editors; installed
# beside the module. The host's own values that the operations hand back
# unchanged (casino, table, currency, version, the chips of a table) are Any.

import os
from collections.abc import Iterable, Mapping, Sequence
from typing import Any, Literal, TypeVar, overload

# A street as the host gives it: an int, or a real with a whole value, which
# comes back as itself.
_Street = TypeVar("_Street", int, float)

__all__: list[str] = [
    "read_data_from_file",
    "process_pause_mins",
    "find_two_smallest_with_indices",
    "Least_Hit_Streets",
    "find_street",
    "last_two_streets_hit",
    "find_bet_amount",
    "power_and_remainder",
    "bet_on_streets",
    "is_street_moved",
    "move_street",
    "Orvanta_Strategy",
    "Orvanta_Simulator",
    "Orvanta_Percentage",
    "Orvanta_Optimal_Base_Unit",
]
__version__: str

def read_data_from_file(file_path: str | bytes | os.PathLike[str] | os.PathLike[bytes]) -> Any: ...
def process_pause_mins(data: Mapping[str, Any]) -> tuple[Any, Any, Any, Any]: ...
def find_two_smallest_with_indices(numbers: Iterable[Any]) -> tuple[int, int]: ...
def Least_Hit_Streets(results: Iterable[float]) -> tuple[int, int]: ...
def find_street(result: float) -> int: ...
def last_two_streets_hit(lst: Iterable[_Street]) -> list[_Street]: ...
def find_bet_amount(
    Level: float, prog: float, base_unit: float, mode: str, balance: float,
    initial_balance_1: float,
) -> float: ...
@overload
def power_and_remainder(n: int, base: int = 2) -> tuple[int, int]: ...
@overload
def power_and_remainder(n: float, base: float = 2) -> tuple[int, float]: ...
def bet_on_streets(casino: Any, table: Any, begin: int) -> tuple[list[int], list[int]]: ...
def is_street_moved(casino: Any, table: Any, n: float, m: float) -> None: ...
def move_street(casino: Any, table: Any, n: float, m: float) -> None: ...
def Orvanta_Strategy(
    casino: Any, table: Any, currency: Any, base_unit: float, initial_balance: float,
    goal: float, max_loss: float, number: int | Sequence[float | str], to_addr: str,
    version: Any, liveStats: bool,
) -> None: ...
def Orvanta_Simulator(
    base_unit: float, initial_balance: float, goal: float, max_loss: float,
) -> Literal["yes", "no"]: ...
def Orvanta_Percentage(
    base_unit: float, initial_balance: float, goal: float, max_loss: float,
) -> float: ...
def Orvanta_Optimal_Base_Unit(
    casino: Any, table: Any, currency: Any, initial_balance: float, goal: float,
    max_loss: float,
) -> tuple[Any, float]: ...
