"""The corners a host reaches with Python's own values: each operation gives
what the same arithmetic, sort, look-up or file read gives in Python, with
the same kinds of values and the same exceptions, checked against Python
itself wherever Python can say."""

import json
import math
import os

import pytest

import Live_Graph
import Tavrin

INF, NAN = math.inf, math.nan


def python_find_bet_amount(Level, prog, base_unit, mode, balance, initial_balance_1):
    """The rule as Python computes it, for the corners of its rounding up."""
    if Level == 1:
        return round(10 * base_unit, 2)
    F = 2 ** (Level - 2)
    if mode == "Agressive":
        return round(((10 * prog) * base_unit) * F, 2)
    Delta = round(initial_balance_1 - balance, 2)
    if Delta > ((2 * prog) * base_unit) * F:
        return round(((10 * prog) * base_unit) * F, 2)
    if base_unit < 0.1:
        bet_on_street = math.ceil(Delta * 100 / 2) / 100
    else:
        bet_on_street = math.ceil(Delta * 10 / 2) / 10
    return round(10 * bet_on_street, 2)


@pytest.mark.parametrize("base_unit", [0.1, 0.05, 1])
@pytest.mark.parametrize("balance, initial_balance_1", [
    (NAN, 100), (100, NAN), (INF, 100), (100, -INF), (INF, INF),  # no whole number to round up to
    (-INF, 100), (100, INF),  # an infinite deficit is above the threshold: the full stake
    (-1e308, 1e308),  # a deficit that overflows to infinity
    (97.5, 100),
])
def test_find_bet_amount_rounds_up_as_python_does(orvanta, base_unit, balance,
                                                  initial_balance_1):
    arguments = (3, 2, base_unit, "Conservative", balance, initial_balance_1)
    try:
        expected = python_find_bet_amount(*arguments)
    except (ValueError, OverflowError) as error:
        with pytest.raises(type(error), match=f"^{error}$"):
            orvanta.find_bet_amount(*arguments)
    else:
        assert orvanta.find_bet_amount(*arguments) == expected


def test_find_bet_amount_fails_for_nan_and_infinite_balances_as_math_ceil_does(orvanta):
    with pytest.raises(ValueError, match="cannot convert float NaN to integer"):
        orvanta.find_bet_amount(2, 3, 0.1, "Conservative", NAN, 100)
    with pytest.raises(OverflowError, match="cannot convert float infinity to integer"):
        orvanta.find_bet_amount(2, 3, 0.1, "Conservative", INF, 100)


@pytest.mark.parametrize("numbers", [
    [2, 1, NAN], [NAN, 2, 1], [1, NAN, 0], [NAN, NAN], [3, NAN, 1, NAN, 0],
    ["b", "a", "c"], ["", "a", ""], ["é", "e", "z"],
    [[2], [1, 5], [1]], [(1, "b"), (1, "a")], [[], [0]],
    [{1}, {1, 2}, set()],  # sets order by inclusion: a stable sort still places them
    [1.5, True, 2**70, -0.0, 0],
])
def test_find_two_smallest_with_indices_orders_as_pythons_stable_sort(orvanta, numbers):
    stable = sorted(range(len(numbers)), key=numbers.__getitem__)
    assert orvanta.find_two_smallest_with_indices(numbers) == (stable[0], stable[1])
    assert orvanta.find_two_smallest_with_indices(iter(numbers)) == (stable[0], stable[1])


@pytest.mark.parametrize("numbers", [[1, "a"], ["a", None], [[1], (1,)], [1, 2, "3"], [{}, {}]])
def test_find_two_smallest_with_indices_raises_where_pythons_sort_raises(orvanta, numbers):
    with pytest.raises(TypeError) as theirs:
        sorted(range(len(numbers)), key=numbers.__getitem__)
    with pytest.raises(TypeError) as ours:
        orvanta.find_two_smallest_with_indices(numbers)
    assert str(ours.value) == str(theirs.value)


def test_find_two_smallest_with_indices_counts_before_it_compares(orvanta):
    for too_few in [[], ["a"], [None]]:
        with pytest.raises(ValueError, match="^List must contain at least two numbers$"):
            orvanta.find_two_smallest_with_indices(too_few)


@pytest.mark.parametrize("result", [
    1e300, -1e300, 1.7976931348623157e308, 2.0**53 + 2, 3.0 * 2**60, 1e10, 37, 37.5, -3, -4.5,
    2**53, -(2**53), 6 * 10**9,
])
def test_find_street_gives_pythons_street_however_large(orvanta, result):
    if result % 3 == 0:
        expected = int(result / 3 - 1)
    else:
        expected = math.floor(result / 3)
    street = orvanta.find_street(result)
    assert type(street) is int and street == expected


@pytest.mark.parametrize("result, error", [(INF, OverflowError), (-INF, OverflowError),
                                           (NAN, ValueError)])
def test_find_street_of_a_real_with_no_street_fails_as_python_rounds(orvanta, result, error):
    with pytest.raises(error):
        math.floor(result / 3)
    with pytest.raises(error):
        orvanta.find_street(result)


@pytest.mark.parametrize("lst", [
    [1.0, 2.0], (2.0, 5, 5.0, -1), [3, 3.0, 7, 3.0], [-1.0, 4.0, -1], [True, 2.0, True],
])
def test_last_two_streets_hit_hands_back_the_hosts_own_values(orvanta, lst):
    expected = []
    for value in reversed(lst):
        if value == -1:
            continue
        if len(expected) == 2:
            break
        if not expected or value != expected[-1]:
            expected.append(value)
    got = orvanta.last_two_streets_hit(lst)
    assert got == expected
    assert [type(v) for v in got] == [type(v) for v in expected]
    assert all(a is b for a, b in zip(got, expected))


@pytest.mark.parametrize("begin", [1.5, 0.5, -2.5, 13.25, INF, NAN])
def test_bet_on_streets_from_a_begin_that_is_no_whole_number_is_a_type_error(orvanta,
                                                                            virtual_clock, begin):
    Tavrin.table = None  # nothing may be asked of the table
    with pytest.raises(TypeError, match="begin"):
        orvanta.bet_on_streets("C", "T", begin)
    assert Tavrin.calls == []


class Settings:
    """The parts of a mapping that is not a dict; collections.abc.Mapping adds
    the rest (get, keys, items)."""

    def __init__(self, **members):
        self.members = members

    def __getitem__(self, key):
        return self.members[key]

    def __len__(self):
        return len(self.members)

    def __iter__(self):
        return iter(self.members)


def mappings():
    import collections
    import collections.abc
    import types

    class Plain(Settings, collections.abc.Mapping):
        pass

    members = {"pause": "2", "mins": 5, "prog": 3.5, "option_menu_mode": "Agressive", "x": 1}
    yield types.MappingProxyType(members)
    yield collections.ChainMap({"prog": 3.5}, members)
    yield collections.OrderedDict(members)
    yield Plain(**members)
    yield Plain(prog="2")


@pytest.mark.parametrize("data", mappings(), ids=lambda m: type(m).__name__)
def test_process_pause_mins_reads_any_mapping(orvanta, data):
    expected = tuple(data.get(key) for key in ("pause", "mins", "prog", "option_menu_mode"))
    members = orvanta.process_pause_mins(data)
    assert members == expected
    assert all(a is b for a, b in zip(members, expected))


def names_of(tmp_path):
    """The kinds of file name a host can hand over, each naming a settings
    file in tmp_path: a str, a str with surrogate escapes (a name that is not
    UTF-8, as os.listdir gives it), bytes, and a path object."""
    plain = tmp_path / "form_data.txt"
    escaped = os.fsdecode(os.fsencode(str(tmp_path)) + b"/form_\xff\xfe.txt")
    yield "str", str(plain)
    yield "surrogate-escaped str", escaped
    yield "bytes", os.fsencode(escaped)
    yield "bytes of a UTF-8 name", os.fsencode(str(tmp_path / "réglages.txt"))
    yield "path", tmp_path / "form_\udcff.txt"


@pytest.mark.parametrize("kind", ["str", "surrogate-escaped str", "bytes",
                                  "bytes of a UTF-8 name", "path"])
def test_read_data_from_file_takes_every_name_open_takes(orvanta, tmp_path, kind):
    name = dict(names_of(tmp_path))[kind]
    with open(name, "w") as file:
        file.write('{"prog": "3", "option_menu_mode": "\\ud800"}')
    with open(name) as file:
        expected = json.load(file)
    assert orvanta.read_data_from_file(name) == expected
    os.remove(name)
    with pytest.raises(FileNotFoundError) as theirs:
        open(name)
    with pytest.raises(FileNotFoundError) as ours:
        orvanta.read_data_from_file(name)
    assert ours.value.filename == theirs.value.filename
    assert ours.value.errno == theirs.value.errno
    open(name, "w").close()
    assert orvanta.read_data_from_file(name) is None


def test_a_file_name_holding_a_nul_is_refused_as_open_refuses_it(orvanta, tmp_path):
    for name in [str(tmp_path / "a\0b"), os.fsencode(str(tmp_path / "a\0b"))]:
        with pytest.raises(ValueError) as theirs:
            open(name)
        with pytest.raises(ValueError) as ours:
            orvanta.read_data_from_file(name)
        assert str(ours.value) == str(theirs.value)


# A live run against a table that answers at once; rounds lost on 0, won on 14
# and on 20 after the opening observation of 5 and 20.
class ScriptedTable:
    def __init__(self, results=(5, 20, 0, 14, 20)):
        self.results = list(results)
        self.chips = [0.1, 1]

    def max_bets(self, casino, table):
        return [0.1, 1000, 100.0]

    def is_light(self, casino, table):
        return False

    def can_I_bet(self, casino, table):
        return True

    def bet_time_closed(self, casino, table):
        return True

    def result_check(self, casino, table, position):
        return self.results.pop(0)

    def get_base_units(self, casino, table, currency):
        return self.chips

    def find_best_combination(self, casino, table, currency, amount, version):
        return {self.chips[0]: round(amount / 0.1)}

    def format_time(self, seconds):
        return f"{seconds} s"

    def __getattr__(self, name):  # clicks, records and the e-mail answer nothing
        return lambda *args, **kwargs: None


@pytest.fixture
def live(orvanta, virtual_clock, monkeypatch):
    monkeypatch.setenv("ORVANTA_SUPPORT_ADDRESS", "help@example.test")
    virtual_clock.use_recording_pointer(1366, 768)

    def play(table=None, base_unit=0.1, initial_balance=100, goal=0.2,
             number=(0, 0, 3, "Agressive"), live_stats=True, table_name="Instant Roulette"):
        Tavrin.table = table or ScriptedTable()
        orvanta.Orvanta_Strategy("Shuffle", table_name, "USD", base_unit, initial_balance, goal,
                                 50, number, "me@example.test", None, live_stats)

    yield play
    virtual_clock.use_system_pointer()


def names():
    return [name for name, _, _ in Tavrin.calls]


class WindowWithout:
    """The host's window class with one operation missing."""

    def __init__(self, missing):
        self.missing = missing
        self.window_class = Live_Graph.LiveGraph

    def __call__(self, *args):
        missing = self.missing

        class Window(self.window_class):
            def __getattribute__(self, name):
                if name == missing:
                    raise AttributeError(name)
                return super().__getattribute__(name)

        return Window(*args)


def test_a_window_without_run_fails_after_the_records_and_the_email(live, monkeypatch):
    monkeypatch.setattr(Live_Graph, "LiveGraph", WindowWithout("run"))
    with pytest.raises(AttributeError, match="Live_Graph.LiveGraph answered .* no run"):
        live()
    assert names()[-3:] == ["save_balance", "save_data", "send_email"]
    assert [n for n, _ in Live_Graph.calls].count("update_graph") == 5


@pytest.mark.parametrize("missing, calls_before", [("update_graph", 0), ("keep_alive", 1)])
def test_a_window_without_another_operation_fails_where_the_run_first_uses_it(
        live, monkeypatch, missing, calls_before):
    monkeypatch.setattr(Live_Graph, "LiveGraph", WindowWithout(missing))
    with pytest.raises(AttributeError, match=f"no {missing}"):
        live()
    assert [n for n, _ in Live_Graph.calls] == ["LiveGraph"] + ["update_graph"] * calls_before
    assert "save_data" not in names()


@pytest.mark.parametrize("answer, error", [
    ([0.1, 1000], IndexError), ((0.1,), IndexError), ([], IndexError),
    (None, TypeError), (5, TypeError),
])
def test_max_bets_without_element_2_fails_as_taking_it_fails(live, answer, error):
    table = ScriptedTable()
    table.max_bets = lambda casino, table_name: answer
    with pytest.raises(error):
        answer[2]
    with pytest.raises(error, match="^Tavrin.max_bets answered "):
        live(table)
    assert names() == ["max_bets"]


@pytest.mark.parametrize("answer", [None, [(0.1, 1)], 5, "0.1"])
def test_find_best_combination_without_items_is_an_attribute_error_at_the_placement(live,
                                                                                   answer):
    table = ScriptedTable()
    table.find_best_combination = lambda *args: answer
    with pytest.raises(AttributeError, match="^Tavrin.find_best_combination answered .* items"):
        live(table)
    assert names()[-1] == "find_best_combination"
    assert "click_at_base_unit" not in names()


class Chip(float):
    """A chip value of the host's own kind."""


class Whole(int):
    """An int of the host's own kind: Python's round makes it a plain int."""


@pytest.mark.parametrize("base_unit, initial_balance, goal", [
    (1, 100, 2), (Chip(1), 100, 2), (1, Whole(100), Whole(2)), (True, 100, 2),
    (1.0, 100.0, 2.0), (1, 100.004, 2), (1, 100, 2.0),
])
def test_amounts_the_run_hands_back_are_the_hosts_own(live, base_unit, initial_balance, goal):
    live(base_unit=base_unit, initial_balance=initial_balance, goal=goal)

    def kept(value):
        """What Python's round(value, 2) gives: an int as a plain int, a real
        rounded."""
        return round(value, 2)

    def same(got, expected):
        return type(got) is type(expected) and got == expected

    ib, g = kept(initial_balance), kept(goal)
    calls = {}
    for name, args, kwargs in Tavrin.calls:
        calls.setdefault(name, []).append(args)
    record = calls["save_data"][0][0]
    assert record[3] is base_unit
    assert same(record[4], ib) and same(record[5], g) and type(record[6]) is float
    email = calls["send_email"][0]
    assert email[5] is base_unit
    assert same(email[6], ib) and type(email[7]) is float and same(email[8], g)
    for args in calls["click_at_base_unit"]:
        assert type(args[4]) is float and same(args[5], ib)
    for name in ("click_at_repeat", "click_at_double"):
        assert calls[name] and all(same(args[2], ib) for args in calls[name])

    window = Live_Graph.calls
    assert window[0][0] == "LiveGraph" and same(window[0][1][3], ib)
    updates = [args for name, args in window if name == "update_graph"]
    first, *play, last = updates
    assert same(first[2][0], ib) and same(first[3], 0)
    assert same(last[3], 0)  # the end's stake
    for args in play:
        assert type(args[3]) is float and all(type(b) is float for b in args[2])
    assert all(type(b) is float for b in last[2])


def test_a_click_at_undo_of_a_pause_gets_the_hosts_initial_balance(live):
    class Dimmed(ScriptedTable):
        """Dimmed whenever asked after the start; once the script is out,
        each spin falls on a street of the latest bet: the run wins."""

        def is_light(self, casino, table):
            return len(Tavrin.calls) > 2

        def result_check(self, casino, table, position):
            if self.results:
                return self.results.pop(0)
            streets = [args[2] for name, args, _ in Tavrin.calls if name == "click_on_triple"]
            return 3 * (streets[-1] - 1) + 2

    # A pause of 6 minutes after the first lost round: black and undo from
    # step 301 on a table that has them.
    table = Dimmed([5, 20, 0, 5, 20])
    Tavrin.table = table
    live(table, base_unit=1, initial_balance=100, goal=2, number=(1, 6, 3, "Agressive"),
         table_name="BCGame Roulette")
    undos = [args for name, args, _ in Tavrin.calls if name == "click_at_undo"]
    assert undos and all(type(a[2]) is float and type(a[3]) is int and a[3] == 100
                         for a in undos)


def described_simulator(base_unit, initial_balance, goal, max_loss, spin_wheel):
    """The simulated run as Python computes it, for the corners of its
    arithmetic."""
    initial_balance = round(initial_balance, 2)
    balance = initial_balance_1 = initial_balance
    max_loss, goal = round(max_loss, 2), round(goal, 2)
    Level = 1
    while True:
        N = python_find_bet_amount(Level, 3, base_unit, "Agressive", balance, initial_balance_1)
        if not (balance >= (initial_balance - max_loss) + N and balance < initial_balance + goal):
            break
        result = spin_wheel()
        bet_amount = python_find_bet_amount(Level, 3, base_unit, "Agressive", balance,
                                            initial_balance_1)
        balance = round(balance - bet_amount, 2)
        if 4 <= result <= 33:
            balance = balance + round((12 * bet_amount) / 10, 2)
            if balance > initial_balance_1:
                Level, initial_balance_1 = 1, balance
        else:
            Level += 1
    return "yes" if balance >= initial_balance + goal else "no"


def no_spin():
    raise AssertionError("a spin was drawn")


@pytest.mark.parametrize("amounts", [
    (1, 100, 10, NAN), (1, 100, 0, NAN), (1, 100, -5, NAN), (0.1, 50, 0.004, NAN),
    (1, 100, INF, NAN), (1, 100, -INF, NAN),
])
def test_a_nan_loss_limit_plays_no_spin_as_its_comparisons_say(orvanta, capsys, amounts):
    import Percentages

    expected = described_simulator(*amounts, no_spin)
    Percentages.source = no_spin
    assert orvanta.Orvanta_Simulator(*amounts) == expected
    assert orvanta.Orvanta_Percentage(*amounts) == (100.0 if expected == "yes" else 0.0)
    assert capsys.readouterr().out == "Please wait while calculating the probability ...\n"


class Bad:
    """An argument that is not a number."""

    def __repr__(self):
        return "Bad()"


@pytest.mark.parametrize("amounts, named", [
    ((1, Bad(), 10, Bad()), "initial_balance"),  # rounded first
    ((Bad(), 100, Bad(), Bad()), "max_loss"),  # then the loss limit
    ((Bad(), 100, Bad(), 50), "goal"),  # then the goal
    ((Bad(), 100, 10, 50), "base_unit"),  # then the first stake
    (("1", 100, 10, 50), "base_unit"),
    ((1, None, 10, 50), "initial_balance"),
])
def test_an_estimate_writes_its_line_before_an_argument_fails(orvanta, capsys, amounts, named):
    import Percentages

    Percentages.source = no_spin
    with pytest.raises(TypeError, match=f"^Orvanta_Percentage: {named} "):
        orvanta.Orvanta_Percentage(*amounts)
    assert capsys.readouterr().out == "Please wait while calculating the probability ...\n"
    with pytest.raises(TypeError, match=f"^Orvanta_Simulator: {named} "):
        orvanta.Orvanta_Simulator(*amounts)
    assert capsys.readouterr().out == ""


class Chips:
    def __init__(self, chips):
        self.chips = chips

    def get_base_units(self, casino, table, currency):
        return self.chips


@pytest.mark.parametrize("chips, initial_balance, goal, max_loss, answer", [
    ([1], 100, Bad(), 50, "goal"),
    ([], 100, Bad(), 50, ValueError),  # no chip: nothing is compared, no largest percentage
    ([5, 6], Bad(), 1, Bad(), (0, 0.0)),  # above the goal: nothing else is compared
    ([1], Bad(), 10, 50, "initial_balance"),
    ([200, 1], 100, 500, Bad(), "max_loss"),  # the second chip reaches the loss limit
    ([200], 100, 500, Bad(), (0, 0.0)),  # above the initial balance
    ([0.1, 1], 100, 10, NAN, (0, 0.0)),  # a NaN loss limit admits no chip
    ([0.1, 1], NAN, 10, 50, (0, 0.0)),
    ([0.1, 1], 100, NAN, 50, (0, 0.0)),
    ([20, 0.1], NAN, 10, Bad(), (0, 0.0)),
])
def test_optimal_base_unit_compares_each_argument_where_the_search_first_does(
        orvanta, capsys, chips, initial_balance, goal, max_loss, answer):
    import Percentages

    Percentages.source = no_spin
    Tavrin.table = Chips(chips)
    arguments = ("C", "T", "USD", initial_balance, goal, max_loss)
    if isinstance(answer, tuple):
        best, percentage = orvanta.Orvanta_Optimal_Base_Unit(*arguments)
        assert best is chips[answer[0]] and percentage == answer[1]
    elif answer is ValueError:
        with pytest.raises(ValueError, match="no base units"):
            orvanta.Orvanta_Optimal_Base_Unit(*arguments)
    else:
        with pytest.raises(TypeError, match=f"^Orvanta_Optimal_Base_Unit: {answer} "):
            orvanta.Orvanta_Optimal_Base_Unit(*arguments)
    assert capsys.readouterr().out == "Please wait while calculating the optimal base unit ...\n"
    assert [name for name, _, _ in Tavrin.calls] == ["get_base_units"]


class WinningTable(ScriptedTable):
    """The script first; then each spin falls on a street of the latest bet,
    so that the run wins back what it lost. Chips of 0.01 make any amount."""

    def __init__(self, results=(5, 20, 0)):
        super().__init__(results)
        self.chips = [0.01, 0.1]

    def result_check(self, casino, table, position):
        if self.results:
            return self.results.pop(0)
        if position > 1:  # an observation after a pause: two other streets
            return 20 if position == 2 else 5
        streets = [args[2] for name, args, _ in Tavrin.calls if name == "click_on_triple"]
        return 3 * (streets[-1] - 1) + 2 if streets else 5

    def find_best_combination(self, casino, table, currency, amount, version):
        return {self.chips[0]: round(amount * 100)}


def python_power_and_remainder(n, base=2):
    exponent = 0
    while base ** (exponent + 1) <= n:
        exponent += 1
    return exponent, n - base ** exponent


@pytest.mark.parametrize("prog", [3.5, 2.5, 1.5, 4.25, 5.75, 2.000001, 3])
@pytest.mark.parametrize("table_name", ["Instant Roulette", "BCGame Roulette"])
def test_a_real_prog_is_used_as_it_is(live, prog, table_name):
    live(WinningTable(), base_unit=0.1, goal=0.2, number=(0, 0, prog, "Agressive"),
         table_name=table_name)
    calls = Tavrin.calls
    # The level-2 stake, (10 * prog) * base_unit, is the window's stake of round 2.
    stakes = [args[3] for name, args in Live_Graph.calls if name == "update_graph"]
    assert stakes[2] == round((10 * prog) * 0.1, 2)
    # Round 2 repeats the first round's bets, doubles them `exponent` times
    # and tops them up with `remainder` base units per street.
    exponent, remainder = python_power_and_remainder(prog)
    repeat = [name for name, _, _ in calls].index("click_at_repeat")
    after = [(name, args) for name, args, _ in calls[repeat + 1:]]
    doubles = 0
    while after[doubles][0] == "click_at_double":
        doubles += 1
    assert doubles == exponent
    if remainder:
        assert after[doubles] == ("find_best_combination",
                                  ("Shuffle", table_name, "USD", round(remainder * 0.1, 2), None))
    record = [args for name, args, _ in calls if name == "save_data"][0][0]
    assert record[7] == "Won"


@pytest.mark.parametrize("prog, error", [(0.5, ValueError), (NAN, ValueError),
                                         (INF, ValueError), ("3.5", TypeError)])
def test_a_prog_no_run_can_be_played_with_is_refused_before_the_run(live, prog, error):
    with pytest.raises(error, match="prog"):
        live(WinningTable(), number=(0, 0, prog, "Agressive"))
    assert Tavrin.calls == []


@pytest.mark.parametrize("pause_time", [2.5, 2.0, "5", None, [1]])
def test_a_pause_time_that_is_not_an_int_fails_where_a_countdown_starts(live, pause_time):
    with pytest.raises(TypeError, match=r"number\[1\] \(pause_time\)"):
        live(WinningTable(), number=(1, pause_time, 3, "Agressive"), live_stats=True)
    names = [name for name, _, _ in Tavrin.calls]
    # The round after the lost round pauses: the smallest chip is selected,
    # then the countdown would start.
    assert names[-2:] == ["get_base_units", "click_at_base_unit"]
    assert "save_data" not in names
    assert not any(args[0].startswith("Pause") for name, args in Live_Graph.calls
                   if name == "update_graph")


@pytest.mark.parametrize("pause_time", [2.5, 2.0, "5", None, [1]])
def test_a_pause_time_that_is_not_an_int_is_not_looked_at_without_a_countdown(live,
                                                                             pause_time):
    live(WinningTable(), number=(1, pause_time, 3, "Agressive"), live_stats=False)
    names = [name for name, _, _ in Tavrin.calls]
    assert "get_base_units" in names  # the run paused
    record = [args for name, args, _ in Tavrin.calls if name == "save_data"][0][0]
    assert record[7] == "Won"


@pytest.mark.parametrize("pause_time", [True, 0, 1])
def test_a_pause_time_that_is_an_int_is_counted_down(live, pause_time):
    live(WinningTable(), number=(1, pause_time, 3, "Agressive"), live_stats=True)
    labels = [args[0] for name, args in Live_Graph.calls if name == "update_graph"]
    assert sum(label.startswith("Pause: ") for label in labels) == 60 * pause_time
