"""Arguments at their edges through the module: whole numbers of any size,
computed and compared exactly as Python does or refused with an
OverflowError that names the operation and the argument; arguments that a
rule does not look at, never converted; texts that UTF-8 cannot hold."""

import pytest

import Tavrin


@pytest.mark.parametrize("n, base", [
    (2**60 - 1, 2), (2**60, 2), (2**64 + 1, 2**32), (3**200 + 5, 3), (10**400, 7),
    pytest.param(2**100_000 - 1, 2, id="2**100000-1"),
])
def test_power_and_remainder_is_exact_for_whole_numbers_of_any_size(orvanta, n, base):
    exponent, remainder = orvanta.power_and_remainder(n, base)
    assert type(exponent) is int and type(remainder) is int
    assert base**exponent + remainder == n
    assert base**exponent <= n < base**(exponent + 1)


def test_power_and_remainder_below_two_to_the_sixty(orvanta):
    # As a double 2**60 - 1 is 2**60, which gave (60, -1).
    assert orvanta.power_and_remainder(2**60 - 1) == (59, 2**59 - 1)


@pytest.mark.parametrize("numbers", [
    [2**53 + 1, 2**53, float(2**53)],   # one double, three different whole numbers
    [2**64, 2**64 - 1, 1.8446744073709552e19],
    [10**400, 10**400 - 1, 5.5, 10**400 - 2],
    [0.5, 1, True, 0, False],
])
def test_find_two_smallest_with_indices_compares_as_python_does(orvanta, numbers):
    stable = sorted(range(len(numbers)), key=numbers.__getitem__)
    assert orvanta.find_two_smallest_with_indices(numbers) == (stable[0], stable[1])


def test_find_two_smallest_with_indices_places_nan_as_python_sorts_it(orvanta):
    numbers = [1, float("nan"), 0]
    stable = sorted(range(len(numbers)), key=numbers.__getitem__)
    assert orvanta.find_two_smallest_with_indices(numbers) == (stable[0], stable[1])


def _strategy_with_prog(orvanta, prog):
    return orvanta.Orvanta_Strategy("C", "T", "USD", 0.1, 100, 10, 50, (0, 0, prog, "Agressive"),
                                    "me", None, False)


@pytest.mark.parametrize("call, words", [
    (lambda o: o.last_two_streets_hit([4294967299]), ["last_two_streets_hit", r"lst\[0\]"]),
    (lambda o: o.last_two_streets_hit([1, 2.0, -2**31 - 1]), ["last_two_streets_hit", r"lst\[2\]"]),
    (lambda o: o.last_two_streets_hit([2**200]), ["last_two_streets_hit", r"lst\[0\]"]),
    (lambda o: o.find_street(2**2000), ["find_street", "result"]),
    (lambda o: o.find_street(2**60), ["find_street", "result"]),
    (lambda o: o.bet_on_streets("C", "T", -2**40), ["bet_on_streets", "begin"]),
    (lambda o: _strategy_with_prog(o, 2**70), ["Orvanta_Strategy", "prog"]),
    (lambda o: _strategy_with_prog(o, 1e300), ["Orvanta_Strategy", "prog"]),
    (lambda o: o.find_bet_amount(2**2000, 3, 0.2, "Agressive", 0, 0), ["find_bet_amount", "Level"]),
    (lambda o: o.find_bet_amount(2**64 + 1, 3, 0.2, "Agressive", 0, 0), ["find_bet_amount", "Level"]),
    (lambda o: o.find_bet_amount(2, 3, 0.2, "Conservative", 2**2000, 0),
     ["find_bet_amount", "balance"]),
    (lambda o: o.Orvanta_Simulator(0.1, 10**400, 10, 50), ["Orvanta_Simulator", "initial_balance"]),
])
def test_a_whole_number_too_large_is_an_overflow_naming_the_argument(orvanta, virtual_clock, call,
                                                                     words):
    Tavrin.table = None  # no host call may be made
    with pytest.raises(OverflowError) as raised:
        call(orvanta)
    for word in words:
        assert raised.match(word)
    assert Tavrin.calls == []


@pytest.mark.parametrize("begin, shown", [(2**32 + 1, "4294967297"), (2**63, "9223372036854775808"),
                                          (2**3000, "an integer of 3001 bits"), (14.0, "14")])
def test_a_begin_of_any_size_past_the_observation_gets_the_same_refusal(orvanta, virtual_clock,
                                                                        begin, shown):
    with pytest.raises(ValueError, match=f"^bet_on_streets: begin must be at most 13, got {shown}$"):
        orvanta.bet_on_streets("C", "T", begin)
    assert Tavrin.calls == []


class Unconvertible:
    def __float__(self):
        raise AssertionError("converted")

    def __str__(self):
        raise AssertionError("converted")


@pytest.mark.parametrize("Level", [1, 1.0, True])
def test_find_bet_amount_looks_at_nothing_but_the_base_unit_at_level_one(orvanta, Level):
    for anything in [None, "text", Unconvertible()]:
        assert orvanta.find_bet_amount(Level, anything, 0.2, anything, anything, anything) == 2.0


@pytest.mark.parametrize("Level", [1 + 2**64, 1 + 2**-52, 0])
def test_find_bet_amount_compares_the_level_exactly(orvanta, Level):
    # Not level 1: the mode is looked at, and None is no mode.
    with pytest.raises((ValueError, OverflowError)):
        orvanta.find_bet_amount(Level, 3, 0.2, None, 0, 0)


def test_least_hit_streets_does_not_look_past_the_thirteenth_result(orvanta):
    def results():
        yield from range(1, 14)
        raise AssertionError("the fourteenth result was looked at")

    assert orvanta.Least_Hit_Streets(results()) == (5, 6)
    assert orvanta.Least_Hit_Streets(list(range(1, 14)) + ["x", None, Unconvertible()]) == (5, 6)


@pytest.mark.parametrize("call, words", [
    (lambda o: o.find_bet_amount(2, 3, 0.2, "Agressive\ud800", 0, 0), "find_bet_amount: mode"),
    (lambda o: o.Orvanta_Strategy("C", "T", "USD", 0.1, 100, 10, 50, (0, 0, 3, "\udc00"), "me",
                                  None, False), r"Orvanta_Strategy: number\[3\] \(option\)"),
])
def test_a_text_that_utf8_cannot_hold_is_a_value_error_naming_it(orvanta, virtual_clock, call,
                                                                 words):
    with pytest.raises(ValueError, match=words):
        call(orvanta)
    assert Tavrin.calls == []


def test_a_casino_that_utf8_cannot_hold_reaches_the_host_as_itself(orvanta, virtual_clock):
    class Results:
        def result_check(self, casino, table, position):
            return [5, 20][position - 1]

    Tavrin.table = Results()
    casino = "Shuffle\ud800"
    assert orvanta.bet_on_streets(casino, "T", 1) == ([6, 1], [0, 2, 3, 4, 5, 7, 8, 9, 10, 11])
    assert all(args[0] is casino for _, args, _ in Tavrin.calls)
