"""The rule operations through the module: worked values by position and
by name, Python's kinds of values, and the errors with their types."""

import json

import pytest


@pytest.mark.parametrize("result, street", [
    (0, -1), (1, 0), (2, 0), (3, 0), (4, 1), (6, 1), (34, 11), (36, 11), (20.0, 6),
])
def test_find_street(orvanta, result, street):
    assert orvanta.find_street(result) == street
    assert type(orvanta.find_street(result=result)) is int


@pytest.mark.parametrize("lst, last_two", [
    ([], []), ([-1, -1], []), ([5, 5, 5], [5]), ([2, 5, 5, -1], [5, 2]),
    ([3, 3, 7, 3], [3, 7]), ([1, 2, 1], [1, 2]), ((1.0, 2.0), [2, 1]),
])
def test_last_two_streets_hit(orvanta, lst, last_two):
    given = list(lst)
    assert list(orvanta.last_two_streets_hit(lst)) == last_two
    assert list(lst) == given


def test_find_two_smallest_with_indices(orvanta):
    assert orvanta.find_two_smallest_with_indices([4, 4]) == (0, 1)
    assert orvanta.find_two_smallest_with_indices(numbers=(3, 1, 1, 0)) == (3, 1)
    with pytest.raises(ValueError, match="^List must contain at least two numbers$"):
        orvanta.find_two_smallest_with_indices([7])


def test_least_hit_streets(orvanta):
    assert orvanta.Least_Hit_Streets(list(range(1, 14))) == (5, 6)
    assert orvanta.Least_Hit_Streets(results=[0] * 13 + [1, 2, 3]) == (0, 1)
    with pytest.raises(IndexError):
        orvanta.Least_Hit_Streets(list(range(1, 13)))


FIND_BET_AMOUNT = [
    # Level, prog, base_unit, mode, balance, initial_balance_1, result
    (1, 3, 0.2, "either", 0, 0, 2.0),
    (2, 3, 0.2, "Agressive", 0, 0, 6.0),
    (4, 3, 0.2, "Agressive", 0, 0, 24.0),
    (5, 2, 0.1, "Agressive", 0, 0, 16.0),
    (5, 2, 0.1, "Conservative", 90, 100, 16.0),
    (5, 2, 0.1, "Conservative", 97.5, 100, 13.0),
    (3, 2, 0.5, "Conservative", 97, 100, 15.0),
    (2, 2, 1, "Conservative", 96, 100, 20.0),
    (2, 2, 0.05, "Conservative", 99.83, 100, 0.9),
    (2, 3, 0.05, "Conservative", 99.86, 100, 0.8),
]


@pytest.mark.parametrize("row", FIND_BET_AMOUNT)
def test_find_bet_amount(orvanta, row):
    *arguments, result = row
    names = ["Level", "prog", "base_unit", "mode", "balance", "initial_balance_1"]
    assert orvanta.find_bet_amount(*arguments) == result
    assert orvanta.find_bet_amount(**dict(zip(names, arguments))) == result


def test_find_bet_amount_refuses_an_unknown_mode_above_level_one(orvanta):
    with pytest.raises(ValueError):
        orvanta.find_bet_amount(2, 3, 0.2, "agressive", 100, 100)


@pytest.mark.parametrize("row", [
    # Text where the branch of the level and the mode does not look: no error.
    (1, "3", 0.2, "Agressive", "a", "b", 2.0),
    (1, None, 0.2, None, None, None, 2.0),
    (2, 3, 0.2, "Agressive", "90", "100", 6.0),
    (4, 3, 0.2, "Agressive", None, "text", 24.0),
    (5, 2, 0.1, "Conservative", 97.5, 100, 13.0),
])
def test_find_bet_amount_converts_only_what_its_branch_uses(orvanta, row):
    *arguments, result = row
    assert orvanta.find_bet_amount(*arguments) == result


@pytest.mark.parametrize("arguments, error, name", [
    ((2, "3", 0.2, "Agressive", "a", "b"), TypeError, "prog"),
    ((2, 3, 0.2, "Conservative", "97.5", 100), TypeError, "balance"),
    ((2, 3, 0.2, "Conservative", 97.5, "100"), TypeError, "initial_balance_1"),
    ((2, "3", 0.2, "Conservative", 97.5, "100"), TypeError, "initial_balance_1"),
    ((2, "3", 0.2, "neither mode", "a", "b"), ValueError, "neither mode"),
])
def test_find_bet_amount_refuses_what_its_branch_uses(orvanta, arguments, error, name):
    with pytest.raises(error, match=name):
        orvanta.find_bet_amount(*arguments)


def test_power_and_remainder_of_a_huge_number_and_a_base_near_one(orvanta):
    # The loop of the rule takes about 7e9 steps here.
    n, base = 1e308, 1.0000001
    exponent, remainder = orvanta.power_and_remainder(n, base)
    assert base ** exponent <= n < base ** (exponent + 1)
    assert base ** (exponent - 1) <= n
    assert remainder == n - base ** exponent


def rules_loop(n, base):
    """The rule as written, in Python's own arithmetic."""
    exponent = 0
    while base ** (exponent + 1) <= n:
        exponent += 1
    return exponent, n - base ** exponent


@pytest.mark.parametrize("n, base", [
    (2**54 - 1, 2.0), (2**54 + 1, 2.0), (2**60 - 1, 1.5), (10**22 - 1, 10.0),
    (10**22 + 1, 10.0), (3**40 - 1, 3.0), (2**1000 - 1, 2.0), (2**1000 + 1, 2.0), (5, 2.5),
    (2.0**60, 2), (2.5, 2), (1e20, 3),
])
def test_power_and_remainder_of_an_int_and_a_float_as_python_compares_them(orvanta, n, base):
    answer = orvanta.power_and_remainder(n, base)
    assert answer == rules_loop(n, base)
    assert [type(value) for value in answer] == [int, float]


@pytest.mark.parametrize("n, expected", [
    (0, (0, -1)), (1, (0, 0)), (2, (1, 0)), (3, (1, 1)), (5, (2, 1)), (10, (3, 2)),
    (16, (4, 0)), (100, (6, 36)), (2.5, (1, 0.5)),
])
def test_power_and_remainder(orvanta, n, expected):
    answer = orvanta.power_and_remainder(n)
    assert answer == expected
    assert [type(value) for value in answer] == [int, type(n)]


def test_power_and_remainder_with_a_base_and_its_error(orvanta):
    assert orvanta.power_and_remainder(27, 3) == (3, 0)
    assert orvanta.power_and_remainder(base=3, n=27) == (3, 0)
    message = "^Number must be non-negative and base must be greater than 1.$"
    with pytest.raises(ValueError, match=message):
        orvanta.power_and_remainder(-1)
    with pytest.raises(ValueError, match=message):
        orvanta.power_and_remainder(5, 1)


@pytest.mark.parametrize("call", [
    lambda o: o.find_street(),
    lambda o: o.find_street(1, 2),
    lambda o: o.find_street(results=1),
    lambda o: o.power_and_remainder(4, 2, 1),
    lambda o: o.Orvanta_Simulator(1, 100, 3),
    lambda o: o.Orvanta_Simulator(1, 100, 3, 50, max_loss=50),
])
def test_a_missing_surplus_or_unknown_argument_fails_before_the_call(orvanta, call):
    import Percentages

    Percentages.source = lambda: pytest.fail("the operation started")
    with pytest.raises(TypeError):
        call(orvanta)


def test_a_non_number_is_a_type_error(orvanta):
    with pytest.raises(TypeError, match="result"):
        orvanta.find_street("7")
    with pytest.raises(TypeError):
        orvanta.find_bet_amount(2, 3, "0.2", "Agressive", 100, 100)


def settings_file(tmp_path, text):
    path = tmp_path / "form_data.txt"
    path.write_text(text)
    return path


def test_read_data_from_file_and_process_pause_mins(orvanta, tmp_path):
    document = {"pause": "2", "mins": 5, "prog": 3.5, "option_menu_mode": "Agressive", "x": [1]}
    path = settings_file(tmp_path, json.dumps(document))
    data = orvanta.read_data_from_file(str(path))
    assert data == document
    assert orvanta.read_data_from_file(file_path=path) == document
    assert orvanta.process_pause_mins(data) == ("2", 5, 3.5, "Agressive")
    assert orvanta.process_pause_mins(data={"prog": "4"}) == (None, None, "4", None)
    assert orvanta.read_data_from_file(settings_file(tmp_path, "")) is None


def test_settings_file_errors(orvanta, tmp_path):
    with pytest.raises(FileNotFoundError):
        orvanta.read_data_from_file(str(tmp_path / "missing.txt"))
    with pytest.raises(ValueError, match="form_data.txt"):
        orvanta.read_data_from_file(settings_file(tmp_path, "{not json"))
    with pytest.raises(TypeError):
        orvanta.process_pause_mins([1, 2])
