"""A whole live run through the module against a Python table that records
every call: the calls, their arguments, their order and the waits between
them are the ones the strategy prescribes."""

import json

import pytest

import Live_Graph
import Tavrin


class Chip(float):
    """The host's own chip object: it must come back to the host unchanged."""


class Version:
    pass


class ScriptedTable:
    """Bets always open and close at once; results come from a script."""

    def __init__(self, results):
        self.results = list(results)
        self.chips = [Chip(0.1), Chip(1)]
        self.duration = object()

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
        assert amount == 0.1
        return {self.chips[0]: 1}

    def format_time(self, seconds):
        return self.duration

    def __getattr__(self, name):  # clicks, records and the e-mail answer nothing
        return lambda *args, **kwargs: None


CASINO, TABLE = "Shuffle", "Instant Roulette"
STREETS_AFTER_5_20 = [0, 2, 3, 4, 5, 7, 8, 9, 10, 11]  # streets 1 and 6 left out


@pytest.fixture
def run(orvanta, virtual_clock, monkeypatch):
    monkeypatch.setenv("ORVANTA_SUPPORT_ADDRESS", "help@example.test")
    virtual_clock.use_recording_pointer(1366, 768)
    yield orvanta
    virtual_clock.use_system_pointer()


def test_a_lost_then_won_series_through_the_module(run, virtual_clock):
    # Observation 5, 20; round 1 lost on 0; round 2 won on 14 (street 4),
    # below the mark (99.6); round 3 won on 20 (street 6): 100.2 meets the goal.
    table = ScriptedTable([5, 20, 0, 14, 20])
    Tavrin.table = table
    currency, version, to_addr = object(), Version(), object()
    run.Orvanta_Strategy(CASINO, TABLE, currency, 0.1, 100, 0.2, 50, (0, 0, 3, "Agressive"),
                         to_addr, version, True)

    chip = table.chips[0]

    def centre_clicks():
        return [("click_at", (683.0, 384.0), {}), ("click_at", (683.0, 384.0), {})]

    def place_chips(balance, streets):
        return ([("find_best_combination", (CASINO, TABLE, currency, 0.1, version), {}),
                 ("click_at_base_unit", (CASINO, TABLE, currency, chip, balance, 100.0, version),
                  {})] + [("click_on_triple", (CASINO, TABLE, s + 1), {}) for s in streets])

    round_1 = ([("can_I_bet", (CASINO, TABLE), {})] + centre_clicks()
               + [("result_check", (CASINO, TABLE, 1), {}), ("result_check", (CASINO, TABLE, 2), {})]
               + place_chips(100.0, STREETS_AFTER_5_20))
    settle = [("bet_time_closed", (CASINO, TABLE), {}), ("can_I_bet", (CASINO, TABLE), {}),
              ("result_check", (CASINO, TABLE, 1), {})]
    # Level 2 on "Instant Roulette": repeat, one doubling (prog 3 = 2 + 1), one more unit.
    round_2 = ([("can_I_bet", (CASINO, TABLE), {})] + centre_clicks()
               + [("click_at_repeat", (CASINO, TABLE, 100.0, version), {}),
                  ("click_at_double", (CASINO, TABLE, 100.0, version), {})]
               + place_chips(99.0, STREETS_AFTER_5_20))
    # After the win on street 4 the streets left out are 1 and 4 (6 drops out).
    streets_3 = [0, 2, 3, 5, 6, 7, 8, 9, 10, 11]
    round_3 = ([("can_I_bet", (CASINO, TABLE), {})] + centre_clicks()
               + place_chips(99.6, streets_3)
               + [("click_at_double", (CASINO, TABLE, 100.0, version), {})]
               + place_chips(99.6, streets_3))
    # 5.63 seconds of waits in all; the run hands over whole seconds.
    end = [("format_time", (5,), {}),
           ("save_balance", ([0, 1, 2, 4],), {}),
           ("save_balance", ([100.0, 99.0, 99.6, 100.2],), {}),
           ("save_data", (["05/03/2026", CASINO, "Orvanta", 0.1, 100.0, 0.2, 100.2, "Won",
                           table.duration],), {}),
           ("send_email", (CASINO, TABLE, to_addr, "Won", currency, 0.1, 100.0, 100.2, 0.2,
                           table.duration, "Orvanta"), {"from_addr": "help@example.test"})]
    expected = ([("max_bets", (CASINO, TABLE), {}), ("is_light", (CASINO, TABLE), {})]
                + round_1 + settle + round_2 + settle + round_3 + settle + end)
    assert Tavrin.calls == expected

    assert Live_Graph.calls == [
        ("LiveGraph", ("Live Stats", "Orvanta", "assets/Tavrin_logo.ico", 100.0)),
        ("update_graph", ("Orvanta", [0], [100.0], 0.0)), ("keep_alive", ()),
        ("update_graph", ("Orvanta", [0], [100.0], 1.0)), ("keep_alive", ()),
        ("update_graph", ("Orvanta", [0, 1], [100.0, 99.0], 3.0)), ("keep_alive", ()),
        ("update_graph", ("Orvanta", [0, 1, 2], [100.0, 99.0, 99.6], 3.0)), ("keep_alive", ()),
        ("update_graph", ("Orvanta", [0, 1, 2, 4], [100.0, 99.0, 99.6, 100.2], 0.0)),
        ("keep_alive", ()),
        ("run", ()),
    ]

    chips = [0.1] * 10
    assert not any(virtual_clock.gil_held_in_sleeps())  # every wait lets the host's threads run
    assert virtual_clock.sleeps() == (
        [0.01, 0.5, 0.5] + chips                       # round 1: observe, lay one unit each
        + [0.01, 0.2, 0.2] + chips                     # round 2: repeat, double, one more unit
        + [0.01] + chips + [0.2] + chips)              # round 3: unit, double, one more unit


def test_a_host_failure_mid_run_is_the_hosts_own_error_and_saves_nothing(run):
    failure = TimeoutError("table lost")
    table = ScriptedTable([5, 20])

    def result_check(casino, table_name, position):
        if not table.results:
            raise failure
        return table.results.pop(0)

    table.result_check = result_check
    Tavrin.table = table
    with pytest.raises(TimeoutError) as raised:
        run.Orvanta_Strategy(casino=CASINO, table=TABLE, currency="USD", base_unit=0.1,
                             initial_balance=100, goal=10, max_loss=50,
                             number=(0, 0, 3, "Agressive"), to_addr="me@example.test",
                             version=None, liveStats=0)
    assert raised.value is failure
    names = [name for name, _, _ in Tavrin.calls]
    assert not {"save_balance", "save_data", "send_email"} & set(names)
    assert Live_Graph.calls == []  # liveStats 0 counts as false: no window


def test_number_zero_reads_the_settings_file(run, tmp_path, monkeypatch):
    monkeypatch.setenv("APPDATA", str(tmp_path))
    folder = tmp_path / "Drumlane_Roulette"
    folder.mkdir()
    settings = folder / "form_data.txt"
    settings.write_text(json.dumps({"pause": "0", "mins": "", "prog": "3",
                                    "option_menu_mode": "Agressive"}))
    Tavrin.table = ScriptedTable([])
    # A loss limit below one stake plays no round: the run goes straight to its end.
    run.Orvanta_Strategy(CASINO, TABLE, "USD", 0.1, 100, 10, 0.5, 0, "me@example.test", None,
                         False)
    assert settings.read_text() == ""  # read and emptied
    assert [call for call in Tavrin.calls if call[0] == "save_data"][0][1][0][7] == "Tied"


@pytest.mark.parametrize("number", [(0, 0, 3), "text", 5])
def test_number_must_be_zero_or_four_settings(run, number):
    Tavrin.table = ScriptedTable([])
    with pytest.raises((ValueError, TypeError)):
        run.Orvanta_Strategy(CASINO, TABLE, "USD", 0.1, 100, 10, 50, number, "me", None, False)
    assert Tavrin.calls == []


@pytest.mark.parametrize("to_addr", ["me@example.test\r\nBcc: victim@example.test",
                                     "me@example.test\nBcc: victim@example.test",
                                     "me@example.test, victim@example.test",
                                     "me@example.test\0", "", "me\ud800@example.test",
                                     "Me\r\nBcc: victim@example.test <me@example.test>",
                                     '"Me\nBcc: victim@example.test" <me@example.test>',
                                     "me@example.test (\r\nBcc: victim@example.test)",
                                     "Me\u2028Bcc: victim@example.test <me@example.test>",
                                     "me@example.test\t", "me@example.test\x85",
                                     "Me <me@example.test>, You <victim@example.test>",
                                     "friends: victim@example.test;", "undisclosed-recipients:;",
                                     "<me@example.test> <victim@example.test>",
                                     "=?UTF-8?B?TWU=?= <me@example.test>",
                                     "=?UTF-8?B?bWU=?=@example.test", "Me <me@example.test",
                                     "me@example.test>", "me@@example.test", "me",
                                     "a" * 65 + "@example.test"])
def test_a_to_addr_that_is_not_one_address_is_refused_before_the_run(run, to_addr):
    Tavrin.calls.clear()
    Live_Graph.calls.clear()
    Tavrin.table = ScriptedTable([5, 20, 20])
    with pytest.raises(ValueError, match=r"^Orvanta_Strategy: to_addr: .* is not one e-mail "
                                         r"address: "):
        run.Orvanta_Strategy(CASINO, TABLE, "USD", 0.1, 100, 0.2, 50, (0, 0, 3, "Agressive"),
                             to_addr, None, False)
    assert Tavrin.calls == []
    assert Live_Graph.calls == []


def test_a_support_address_that_is_not_one_address_is_refused_before_the_table(
        run, monkeypatch):
    monkeypatch.setenv("ORVANTA_SUPPORT_ADDRESS", "help@example.test\nBcc: victim@example.test")
    Tavrin.calls.clear()
    Tavrin.table = ScriptedTable([5, 20, 20])
    with pytest.raises(ValueError, match=r"^ORVANTA_SUPPORT_ADDRESS: .* line break"):
        run.Orvanta_Strategy(CASINO, TABLE, "USD", 0.1, 100, 0.2, 50, (0, 0, 3, "Agressive"),
                             "me@example.test", None, False)
    assert Tavrin.calls == []


@pytest.mark.parametrize("address, fault", [
    ("help@example.test\nBcc: victim@example.test", "line break"),
    ("help@example.test, victim@example.test", "list of addresses"),
    ("=?UTF-8?B?SGVscA==?= <help@example.test>", "encoded word"),
])
def test_a_bad_support_address_leaves_the_settings_file_as_it_was(run, tmp_path, monkeypatch,
                                                                   address, fault):
    monkeypatch.setenv("APPDATA", str(tmp_path))
    monkeypatch.setenv("ORVANTA_SUPPORT_ADDRESS", address)
    folder = tmp_path / "Drumlane_Roulette"
    folder.mkdir()
    settings = folder / "form_data.txt"
    written = json.dumps({"pause": "0", "mins": "", "prog": "3", "option_menu_mode": "Agressive"})
    settings.write_text(written)
    Tavrin.calls.clear()
    Tavrin.table = ScriptedTable([])
    with pytest.raises(ValueError, match=rf"^ORVANTA_SUPPORT_ADDRESS: .*{fault}"):
        run.Orvanta_Strategy(CASINO, TABLE, "USD", 0.1, 100, 10, 50, 0, "me@example.test", None,
                             False)
    assert settings.read_text() == written


# One mailbox of each form a mail system sends to: the module checks it and
# hands the host's own value on, unchanged, as to_addr and as the sender.
MAILBOXES = ["jürgen@example.de", "u@bücher.de", "User <u@example.com>", "<u@example.com>",
             "u@[127.0.0.1]", "u@[IPv6:2001:db8::1]", '"a b"@example.com',
             "Jürgen Müller <jürgen@bücher.de>", '"Me, myself" <me@example.test>',
             "John Q. Public <john@example.com>", "me@example.test (a comment)",
             "用户@例子.广告", "a@x_y.example", "o'hara@example.ie"]


@pytest.mark.parametrize("address", MAILBOXES)
def test_one_mailbox_of_any_form_is_passed_to_send_email_as_given(run, monkeypatch, address):
    monkeypatch.setenv("ORVANTA_SUPPORT_ADDRESS", address)
    Tavrin.table = ScriptedTable([])
    to_addr = "".join(address)  # an object of its own, to be handed on itself
    # A loss limit below one stake plays no round: the run goes straight to its end.
    run.Orvanta_Strategy(CASINO, TABLE, "USD", 0.1, 100, 10, 0.5, (0, 0, 3, "Agressive"),
                         to_addr, None, False)
    [(_, arguments, keywords)] = [call for call in Tavrin.calls if call[0] == "send_email"]
    assert arguments[2] is to_addr
    assert keywords == {"from_addr": address}


@pytest.mark.parametrize("support", ["Help\r\nBcc: victim@example.test <help@example.test>",
                                     "help@example.test, victim@example.test",
                                     "=?UTF-8?B?SGVscA==?= <help@example.test>",
                                     "helpers: help@example.test;", "help@example.test\x1b"])
def test_a_support_mailbox_that_can_add_a_header_is_refused_before_the_table(
        run, monkeypatch, support):
    monkeypatch.setenv("ORVANTA_SUPPORT_ADDRESS", support)
    Tavrin.table = ScriptedTable([5, 20, 20])
    with pytest.raises(ValueError, match=r"^ORVANTA_SUPPORT_ADDRESS: .* is not one e-mail "
                                         r"address: "):
        run.Orvanta_Strategy(CASINO, TABLE, "USD", 0.1, 100, 0.2, 50, (0, 0, 3, "Agressive"),
                             "me@example.test", None, False)
    assert Tavrin.calls == []
