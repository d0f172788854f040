"""Arguments that the chosen path of an operation does not look at are not
converted either: text or None there raises nothing. Where the path uses
them, they are refused as before."""

import pytest

import Tavrin
from test_live_run import ScriptedTable


@pytest.fixture
def pointer(virtual_clock):
    virtual_clock.use_recording_pointer(1366, 768)
    yield virtual_clock
    virtual_clock.use_system_pointer()


@pytest.mark.parametrize("call", [
    lambda o: o.move_street("BCGame", "Some other table", "one", None),
    lambda o: o.move_street("Elsewhere", "Instant Roulette", 1, "five"),
    lambda o: o.is_street_moved("Shuffle", "Instant Roulette", "one", "five"),
    lambda o: o.is_street_moved("Elsewhere", "Somewhere", None, object()),
])
def test_the_street_positions_of_a_drag_that_is_not_made(orvanta, pointer, call):
    assert call(orvanta) is None
    assert [event[0] for event in pointer.pointer_events()] == []


def test_the_street_positions_of_a_drag_that_is_made_are_numbers(orvanta, pointer):
    with pytest.raises(TypeError, match="m"):
        orvanta.move_street("Shuffle", "Instant Roulette", 1, "five")
    assert pointer.pointer_events() == []


@pytest.mark.parametrize("pause_time", ["five", None, 2.5])
def test_the_pause_length_of_a_run_without_pauses(orvanta, pointer, monkeypatch, pause_time):
    monkeypatch.setenv("ORVANTA_SUPPORT_ADDRESS", "help@example.test")
    # Observation 5, 20; a won round on 14 meets the goal.
    Tavrin.table = ScriptedTable([5, 20, 14])
    orvanta.Orvanta_Strategy("Shuffle", "Instant Roulette", "USD", 0.1, 100, 0.2, 50,
                             (0, pause_time, 3, "Agressive"), "user@example.com", None, False)
    assert [call for call in Tavrin.calls if call[0] == "save_data"][0][1][0][7] == "Won"


@pytest.mark.parametrize("pause_time", ["five", None, 2.5, 2.0])
def test_the_pause_length_of_a_run_with_pauses_is_looked_at_only_by_a_countdown(
        orvanta, pointer, monkeypatch, pause_time):
    # Without the live statistics a pause is not counted down: a length that
    # is no whole number is never looked at.
    monkeypatch.setenv("ORVANTA_SUPPORT_ADDRESS", "help@example.test")
    Tavrin.table = ScriptedTable([5, 20, 14])
    orvanta.Orvanta_Strategy("Shuffle", "Instant Roulette", "USD", 0.1, 100, 0.2, 50,
                             (2, pause_time, 3, "Agressive"), "user@example.com", None, False)
    assert [call for call in Tavrin.calls if call[0] == "save_data"][0][1][0][7] == "Won"
