"""Host faults through the module: each host service of a seeded live run
raises, or answers None, a text or NaN, at a call of its own.

A raised exception comes back to the host as the very object raised. A
wrong answer that the run reads ends it with a TypeError, ValueError or
OverflowError naming the service; an answer that the run only passes on, or
does not use, lets it carry on. Every service is faulted at its first,
second, middle and last call of the fault-free run (the full set of
positions runs to thousands of runs, mostly of click_on_triple and the
countdown's update_graph). A run that makes more host calls than a bound
raises `Endless` from the host, so a fault that would loop for ever fails
the test instead of hanging it."""

import collections
import math
import random

import pytest

import Live_Graph
import Percentages
import Tavrin

SEED = 11
CALL_LIMIT = 20_000


class Chip(float):
    """The host's own chip object."""


class Endless(BaseException):
    pass


class SeededTable:
    """A table that takes bets at once, with seeded results. The light is on
    before play and once during the pause, so that the run mutes the table,
    speaks, and clicks on black and undoes it."""

    def __init__(self):
        self.random = random.Random(SEED)
        self.chips = [Chip(0.1), Chip(1)]
        self.lights = 0

    def max_bets(self, casino, table):
        return [0.1, 1000, 100.0]

    def is_light(self, casino, table):
        self.lights += 1
        return self.lights in (1, 20)

    def can_I_bet(self, casino, table):
        return True

    def bet_time_closed(self, casino, table):
        return True

    def result_check(self, casino, table, position):
        return self.random.randrange(37)

    def get_base_units(self, casino, table, currency):
        return self.chips

    def find_best_combination(self, casino, table, currency, amount, version):
        return {self.chips[0]: round(amount / 0.1)}

    def format_time(self, seconds):
        return f"{seconds} s"

    def __getattr__(self, name):  # clicks, records and the e-mail answer nothing
        return lambda *args, **kwargs: None


class Window:
    def __getattr__(self, name):
        return lambda *args: None


class Host:
    """Every call of Tavrin and of the statistics window, counted by
    service; the `position`-th call of `service` answers `fault()` instead."""

    def __init__(self, service=None, position=None, fault=None):
        self.table = SeededTable()
        self.service, self.position, self.fault = service, position, fault
        self.counts = collections.Counter()
        self.total = 0

    def answer(self, name, real, *args, **kwargs):
        self.total += 1
        if self.total > CALL_LIMIT:
            raise Endless(f"more than {CALL_LIMIT} host calls")
        self.counts[name] += 1
        if name == self.service and self.counts[name] == self.position:
            return self.fault()
        return real(*args, **kwargs)

    def __getattr__(self, name):
        real = getattr(self.table, name)
        return lambda *args, **kwargs: self.answer(name, real, *args, **kwargs)

    def window(self, *args):
        host = self

        class Counted:
            def __getattr__(self, name):
                return lambda *a: host.answer(name, getattr(Window(), name), *a)

        return self.answer("LiveGraph", lambda *a: Counted(), *args)


CASINO, TABLE = "BCGame", "BCGame Roulette"


def play(orvanta, host, monkeypatch):
    Tavrin.calls.clear()
    Tavrin.table = host
    monkeypatch.setattr(Live_Graph, "LiveGraph", host.window)
    orvanta.Orvanta_Strategy(CASINO, TABLE, "USD", 0.1, 100, 1, 20, (2, 6, 3, "Agressive"),
                             "me@example.test", None, True)


@pytest.fixture
def run(orvanta, virtual_clock, monkeypatch):
    monkeypatch.setenv("ORVANTA_SUPPORT_ADDRESS", "help@example.test")
    virtual_clock.use_recording_pointer(1366, 768)
    yield lambda host: play(orvanta, host, monkeypatch)
    virtual_clock.use_system_pointer()


# Services whose answer the run reads, and the name its errors give them.
READ = {"max_bets": "Tavrin.max_bets", "get_base_units": "Tavrin.get_base_units",
        "find_best_combination": "Tavrin.find_best_combination",
        "result_check": "Tavrin.result_check", "LiveGraph": "Live_Graph.LiveGraph"}
# Services whose answer is a truth value: None is false, a text and NaN true.
TRUTH = {"is_light", "can_I_bet", "bet_time_closed"}
# The rest answer nothing that the run reads, or (format_time) an answer the
# run only hands back to the host.
PASSED_ON = {"mute", "speak_message", "click_at", "click_at_base_unit", "click_on_triple",
             "click_at_repeat", "click_at_double", "click_on_black", "click_at_undo",
             "format_time", "save_balance", "save_data", "send_email", "update_graph",
             "keep_alive", "run"}


@pytest.fixture(scope="module")
def counts():
    """Calls per service of the fault-free run."""
    import Orvanta

    Orvanta._testing.use_virtual_clock(start=1000.0, year=2026, month=3, day=5)
    Orvanta._testing.use_recording_pointer(1366, 768)
    monkeypatch = pytest.MonkeyPatch()
    monkeypatch.setenv("ORVANTA_SUPPORT_ADDRESS", "help@example.test")
    host = Host()
    try:
        play(Orvanta, host, monkeypatch)
    finally:
        monkeypatch.undo()
        Orvanta._testing.use_system_pointer()
        Orvanta._testing.use_system_clock()
    return host.counts


def test_the_fault_free_run_calls_every_service(counts):
    assert set(counts) == set(READ) | TRUTH | PASSED_ON


def positions(count):
    return sorted({1, min(2, count), (count + 1) // 2, count})


NOT_AN_ANSWER = "not an answer"
FAULTS = {  # each gives the same object at every call
    "None": lambda: None,
    "text": lambda: NOT_AN_ANSWER,
    "NaN": lambda: math.nan,
}

SERVICES = sorted(set(READ) | TRUTH | PASSED_ON)


@pytest.mark.parametrize("service", SERVICES)
def test_a_raised_exception_comes_back_as_itself(run, counts, service):
    for position in positions(counts[service]):
        raised = LookupError(f"{service} failed at call {position}")

        def fault():
            raise raised

        with pytest.raises(LookupError) as caught:
            run(Host(service, position, fault))
        assert caught.value is raised


@pytest.mark.parametrize("fault", FAULTS)
@pytest.mark.parametrize("service", SERVICES)
def test_a_wrong_answer_is_a_clear_error_or_carries_on(run, counts, service, fault):
    for position in positions(counts[service]):
        host = Host(service, position, FAULTS[fault])
        if service in READ:
            with pytest.raises((TypeError, ValueError, OverflowError, AttributeError)) as caught:
                run(host)
            assert type(caught.value) in (TypeError, ValueError, OverflowError, AttributeError)
            assert str(caught.value).startswith(READ[service] + " answered ")
        else:
            # A false can_I_bet or bet_time_closed is waited out and asked again.
            run(host)
            assert host.counts[service] >= position  # the fault was met
            records = [args for name, args, _ in Tavrin.calls if name == "save_data"]
            assert len(records) == 1
            if service == "format_time":  # the duration reaches the records as itself
                emails = [args for name, args, _ in Tavrin.calls if name == "send_email"]
                assert records[0][0][8] is FAULTS[fault]()
                assert emails[0][9] is FAULTS[fault]()


@pytest.mark.parametrize("service, answer, error, words", [
    ("max_bets", [0.1, 1000], IndexError, "no element 2"),
    ("max_bets", (0.1, 1000, math.nan), ValueError, "element 2 is NaN"),
    ("max_bets", [0.1, 1000, "100"], TypeError, "element 2 is not a real number"),
    ("max_bets", [0.1, 1000, 10**400], OverflowError, "element 2 is too large"),
    ("get_base_units", [Chip(0.1), math.nan], ValueError, "element 1 is NaN"),
    ("get_base_units", [Chip(0.1), None], TypeError, "element 1 is not a real number"),
    ("find_best_combination", [(0.1, 1)], AttributeError, "which has no items()"),
    ("find_best_combination", {0.1: 1.0}, TypeError, "not a whole number"),
    ("find_best_combination", {0.1: "1"}, TypeError, "not a whole number"),
    ("find_best_combination", {0.1: 2**70}, OverflowError, "is too large"),
    ("find_best_combination", {0.1: -1}, ValueError, "below zero"),
    ("result_check", 37, ValueError, "not a pocket from 0 to 36"),
    ("result_check", 2**64 + 5, ValueError, "not a pocket from 0 to 36"),
    ("result_check", 4.5, ValueError, "not a pocket from 0 to 36"),
    ("result_check", [5], TypeError, "not a spin result"),
])
def test_a_wrong_value_inside_an_answer_names_the_service_and_the_fault(run, service, answer,
                                                                        error, words):
    with pytest.raises(error) as caught:
        run(Host(service, 1, lambda: answer))
    message = str(caught.value)
    assert message.startswith(f"Tavrin.{service} answered ")
    assert words in message


class Items(dict):
    def __init__(self, items):
        super().__init__({0.1: 1})
        self.given = items

    def items(self):
        return self.given


def test_a_mapping_whose_items_are_not_pairs_is_a_type_error(run):
    with pytest.raises(TypeError, match="^Tavrin.find_best_combination answered .*not a .chip, "
                                        "count. pair"):
        run(Host("find_best_combination", 1, lambda: Items([(Chip(0.1), 1, "surplus")])))


def test_a_mapping_whose_items_are_lists_of_two_places_its_chips(run):
    host = Host("find_best_combination", 1, lambda: Items([[host.table.chips[0], 1]]))
    run(host)
    chips = [args[3] for name, args, _ in Tavrin.calls if name == "click_at_base_unit"]
    assert chips[0] is host.table.chips[0]


def test_a_window_that_is_not_one_names_the_service(run):
    with pytest.raises(AttributeError,
                       match="^Live_Graph.LiveGraph answered 5, which has no update_graph"):
        run(Host("LiveGraph", 1, lambda: 5))


class Truth:
    def __init__(self, error):
        self.error = error

    def __bool__(self):
        raise self.error


def test_a_live_stats_whose_truth_test_raises_is_the_hosts_own_error(run, orvanta):
    raised = ArithmeticError("no truth here")
    Tavrin.table = Host()
    with pytest.raises(ArithmeticError) as caught:
        orvanta.Orvanta_Strategy(CASINO, TABLE, "USD", 0.1, 100, 1, 20, (0, 0, 3, "Agressive"),
                                 "me", None, Truth(raised))
    assert caught.value is raised
    assert Tavrin.calls == []


@pytest.mark.parametrize("answer, error, words", [
    (None, TypeError, "which is not a real number"),
    ("5", TypeError, "which is not a real number"),
    (math.nan, ValueError, "which is NaN"),
    (10**400, OverflowError, "which is too large"),
])
def test_a_wrong_spin_names_the_spin_source(orvanta, answer, error, words):
    Percentages.source = lambda: answer
    with pytest.raises(error) as caught:
        orvanta.Orvanta_Simulator(0.1, 100, 10, 50)
    assert str(caught.value).startswith("Percentages.spin_wheel answered ")
    assert words in str(caught.value)
