"""The estimates through the module, with the host's Python spin source and
chip list."""

import itertools
import random

import pytest

import Percentages
import Tavrin


def script(*pockets):
    spins = iter(pockets)
    Percentages.source = lambda: next(spins)


@pytest.mark.parametrize("arguments, pockets, answer", [
    ((1, 100, 3, 50), (0, 20, 5, 8), "yes"),
    ((0.5, 50, 3, 20), (2, 10, 36), "no"),
])
def test_simulator_worked_runs(orvanta, arguments, pockets, answer):
    script(*pockets)
    assert orvanta.Orvanta_Simulator(*arguments) == answer
    script(*pockets)
    names = ["base_unit", "initial_balance", "goal", "max_loss"]
    assert orvanta.Orvanta_Simulator(**dict(zip(names, arguments))) == answer


def test_simulator_refuses_a_zero_base_unit_before_the_first_spin(orvanta):
    Percentages.source = lambda: pytest.fail("spun")
    with pytest.raises(ValueError, match="base_unit"):
        orvanta.Orvanta_Simulator(0, 100, 10, 50)


def test_a_spin_source_error_is_the_hosts_own_object(orvanta):
    failure = ConnectionError("wheel offline")

    def broken():
        raise failure

    Percentages.source = broken
    with pytest.raises(ConnectionError) as raised:
        orvanta.Orvanta_Percentage(1, 100, 10, 50)
    assert raised.value is failure


def test_percentage_writes_its_line_to_sys_stdout(orvanta, capsys):
    rng = random.Random(7)
    Percentages.source = lambda: rng.randrange(37)
    percentage = orvanta.Orvanta_Percentage(base_unit=0.1, initial_balance=100, goal=10,
                                             max_loss=50)
    assert capsys.readouterr().out == "Please wait while calculating the probability ...\n"
    assert 55 < percentage < 72  # about 63 for these amounts


def test_percentage_is_exact_for_certain_runs(orvanta, capsys):
    Percentages.source = lambda: 20  # every spin wins
    assert orvanta.Orvanta_Percentage(1, 100, 10, 50) == 100.0
    Percentages.source = lambda: 0  # every spin loses
    assert orvanta.Orvanta_Percentage(1, 100, 10, 50) == 0.0


class ChipTable:
    def __init__(self, chips):
        self.chips = chips

    def get_base_units(self, casino, table, currency):
        return self.chips


class Chip(float):
    """A host's own chip object: the search must hand back this very object."""


def test_optimal_base_unit_returns_the_hosts_chip_object(orvanta, capsys):
    chips = [Chip(0.1), Chip(1), Chip(100)]
    Tavrin.table = ChipTable(chips)
    Percentages.source = itertools.cycle([20]).__next__  # every run wins
    casino, table, currency = object(), "Instant Roulette", object()
    best, percentage = orvanta.Orvanta_Optimal_Base_Unit(casino, table, currency, 100, 10, 50)
    assert best is chips[0] and percentage == 100.0
    assert Tavrin.calls == [("get_base_units", (casino, table, currency), {})]
    assert capsys.readouterr().out == "Please wait while calculating the optimal base unit ...\n"


def test_optimal_base_unit_passes_a_host_error_through(orvanta):
    failure = LookupError("no such table")

    class Broken:
        def get_base_units(self, *args):
            raise failure

    Tavrin.table = Broken()
    with pytest.raises(LookupError) as raised:
        orvanta.Orvanta_Optimal_Base_Unit(casino="X", table="Y", currency="USD",
                                          initial_balance=100, goal=10, max_loss=50)
    assert raised.value is failure
