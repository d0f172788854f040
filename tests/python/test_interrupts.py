"""Ctrl-C while the module works: a signal that arrives during one of its
real waits, or during long native work, reaches the host's handler within a
tenth of a second, and what the handler raises comes back to the host as
itself. Each case sends the signal a tenth of a second into a call that
would otherwise go on for seconds, and is bounded in real time."""

import itertools
import os
import signal
import subprocess
import threading
import time

import pytest

import Percentages
import Tavrin

pytestmark = pytest.mark.skipif(os.name != "posix", reason="the signal is sent with kill")

# The signal is sent this long after the call starts; the call must be back
# within a slice of the clock and some scheduling, well before its own end
# (which each case puts beyond twice this bound).
SEND_AFTER = 0.1
BACK_WITHIN = 1.0


class Stop(Exception):
    """What a host's own handler raises."""


@pytest.fixture
def real_clock(orvanta):
    """The machine's clock, and a pointer that only records (its times come
    from a virtual clock that nothing else uses)."""
    orvanta._testing.use_virtual_clock()
    orvanta._testing.use_recording_pointer()
    orvanta._testing.use_system_clock()
    yield
    orvanta._testing.use_system_pointer()
    orvanta._testing.use_system_clock()


@pytest.fixture
def sigint_after():
    """Has SIGINT sent to this process once, SEND_AFTER seconds from now, by
    another process, as a terminal sends it: a thread of ours could not send
    it while native work holds the GIL."""
    senders = []

    def start():
        senders.append(subprocess.Popen(
            ["/bin/sh", "-c", f"sleep {SEND_AFTER} && kill -INT {os.getpid()}"]))

    yield start
    for sender in senders:
        sender.kill()
        sender.wait()


@pytest.fixture
def own_handler():
    """A SIGINT handler of the host's own, raising one Stop object."""
    raised = Stop("stopped by the host's handler")

    def handler(signum, frame):
        raise raised

    previous = signal.signal(signal.SIGINT, handler)
    yield raised
    signal.signal(signal.SIGINT, previous)


def timed(call):
    start = time.monotonic()
    try:
        call()
    finally:
        timed.elapsed = time.monotonic() - start


class LightTable:
    """A table whose light stays on: the run waits 7 s between its two
    messages."""

    def max_bets(self, casino, table):
        return [0.1, 1000, 100.0]

    def is_light(self, casino, table):
        return True

    def __getattr__(self, name):
        return lambda *args, **kwargs: None


def strategy(orvanta, number):
    orvanta.Orvanta_Strategy("Shuffle", "Instant Roulette", "USD", 0.1, 100, 10, 50, number,
                             "user@example.com", None, False)


def test_ctrl_c_ends_the_wait_after_the_message_at_once(orvanta, real_clock, sigint_after):
    Tavrin.table = LightTable()
    sigint_after()
    with pytest.raises(KeyboardInterrupt):
        timed(lambda: strategy(orvanta, (0, 0, 3, "Agressive")))
    assert timed.elapsed < BACK_WITHIN
    assert [call[0] for call in Tavrin.calls].count("speak_message") == 1


class ClosedTable(LightTable):
    """A table that answers at once and never takes bets: the run asks
    again every half second, for 30 minutes."""

    def is_light(self, casino, table):
        return False

    def can_I_bet(self, casino, table):
        return False


def test_ctrl_c_ends_the_wait_for_a_table_that_answers_at_once(orvanta, real_clock,
                                                               sigint_after):
    Tavrin.table = ClosedTable()
    sigint_after()
    with pytest.raises(KeyboardInterrupt):
        timed(lambda: strategy(orvanta, (0, 0, 3, "Agressive")))
    assert timed.elapsed < BACK_WITHIN
    assert [call[0] for call in Tavrin.calls].count("can_I_bet") >= 1


def test_the_hosts_own_exception_ends_the_wait_for_settings_as_itself(
        orvanta, real_clock, sigint_after, own_handler, tmp_path, monkeypatch):
    # The run waits for the host to write its settings, calling no host
    # operation meanwhile; the file is written after three seconds so that the
    # call ends even where the signal would not be seen.
    monkeypatch.setenv("APPDATA", str(tmp_path))
    settings = tmp_path / "Drumlane_Roulette" / "form_data.txt"
    settings.parent.mkdir()
    settings.write_text("")
    writer = threading.Timer(3.0, lambda: settings.write_text(
        '{"pause": 0, "mins": 0, "prog": 3, "option_menu_mode": "Agressive"}'))
    Tavrin.table = LightTable()
    writer.start()
    try:
        sigint_after()
        with pytest.raises(Stop) as raised:
            timed(lambda: strategy(orvanta, 0))
    finally:
        writer.cancel()
        writer.join()
    assert raised.value is own_handler
    assert timed.elapsed < BACK_WITHIN
    assert Tavrin.calls == []


def test_ctrl_c_ends_a_street_drag(orvanta, real_clock, sigint_after):
    # The drag waits 1.4 s in all (the recording pointer's move takes no time).
    sigint_after()
    with pytest.raises(KeyboardInterrupt):
        timed(lambda: orvanta.move_street("Stake_com", "Instant Roulette", 1, 6))
    assert timed.elapsed < 0.7


def test_ctrl_c_ends_a_percentage_on_a_spin_source_of_native_code(orvanta, sigint_after,
                                                                  own_handler, monkeypatch):
    # A builtin's iterator runs no Python instruction between spins; these
    # 10000 runs take seconds.
    monkeypatch.setattr(Percentages, "spin_wheel", itertools.cycle(range(37)).__next__)
    sigint_after()
    with pytest.raises(Stop) as raised:
        timed(lambda: orvanta.Orvanta_Percentage(0.01, 1000, 100, 1000))
    assert raised.value is own_handler
    assert timed.elapsed < BACK_WITHIN


def test_ctrl_c_ends_the_reading_of_an_endless_list(orvanta, sigint_after, own_handler):
    # An endless iterator never ends without a look at the signals; these
    # take seconds.
    for read in (lambda: orvanta.find_two_smallest_with_indices(itertools.repeat(1, 4 * 10**7)),
                 lambda: orvanta.last_two_streets_hit(itertools.repeat(1, 4 * 10**7))):
        sigint_after()
        with pytest.raises(Stop):
            timed(read)
        assert timed.elapsed < BACK_WITHIN
