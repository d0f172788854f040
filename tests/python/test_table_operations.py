"""bet_on_streets, move_street and is_street_moved through the module, on
the virtual clock and the recording pointer."""

import pytest

import Tavrin


class Results:
    def __init__(self, *results):
        self.results = list(results)

    def result_check(self, casino, table, position):
        return self.results.pop(0)


@pytest.mark.parametrize("results, left_out, streets", [
    ((5, 20), [6, 1], [0, 2, 3, 4, 5, 7, 8, 9, 10, 11]),
    ((0, 5, 5, 20), [6, 1], [0, 2, 3, 4, 5, 7, 8, 9, 10, 11]),
    ((5, 0, 6, 4, 36), [11, 1], [0, 2, 3, 4, 5, 6, 7, 8, 9, 10]),
    ((0,) * 13, [], [2, 3, 4, 5, 6, 7, 8, 9, 10, 11]),
])
def test_bet_on_streets(orvanta, virtual_clock, results, left_out, streets):
    Tavrin.table = Results(*results)
    casino = object()
    assert orvanta.bet_on_streets(casino, "Instant Roulette", 1) == (left_out, streets)
    assert [args for _, args, _ in Tavrin.calls] == [
        (casino, "Instant Roulette", i + 1) for i in range(len(results))]
    assert virtual_clock.sleeps() == [0.5] * len(results)

    Tavrin.table = Results(*results)
    assert orvanta.bet_on_streets(table="T", begin=1, casino="C") == (left_out, streets)


def test_bet_on_streets_refuses_a_begin_past_the_observation(orvanta, virtual_clock):
    Tavrin.table = Results()
    with pytest.raises(ValueError):
        orvanta.bet_on_streets("C", "T", 14)
    assert Tavrin.calls == []


@pytest.fixture
def pointer(virtual_clock):
    def use(width, height):
        virtual_clock.use_recording_pointer(width, height)
        return virtual_clock

    yield use
    virtual_clock.use_system_pointer()


def test_move_street_worked_drag(orvanta, pointer):
    seams = pointer(1366, 768)
    orvanta.move_street("Shuffle", "Instant Roulette", 1, 5)
    events = [(action, round(x, 2), round(y, 2), seconds)
              for action, x, y, seconds, _ in seams.pointer_events()]
    assert events == [("move_to", 415.0, 610.0, 0.0), ("press", 415.0, 610.0, 0.0),
                      ("move_over", 609.91, 610.0, 1.0), ("release", 609.91, 610.0, 0.0),
                      ("set_position", 683.0, 384.0, 0.0)]
    assert seams.sleeps() == [1.0, 0.2, 0.2]


def test_a_short_drag_on_a_larger_screen_and_tables_that_are_not_dragged(orvanta, pointer):
    seams = pointer(1920, 1080)
    orvanta.move_street(casino="BCGame", table="BCGame Roulette", n=2, m=5)
    (_, x, y, seconds, _) = seams.pointer_events()[2]
    assert (round(x, 2), round(y, 2), seconds) == (857.27, 857.81, 0.5)
    count = len(seams.pointer_events())
    orvanta.move_street("BCGame", "Some other table", 1, 5)
    orvanta.is_street_moved("Shuffle", "Instant Roulette", 1, 5)
    assert len(seams.pointer_events()) == count
    with pytest.raises(TypeError):
        orvanta.move_street("Shuffle", "Instant Roulette", "one", 5)
