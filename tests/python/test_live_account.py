"""The run's account and the table's through the module: chips that do not
make the amount the run asks for stop it before any of them is laid, as a
ValueError naming the base unit before the first round is settled and a
RuntimeError naming the round after."""

import pytest

import Tavrin


from test_live_run import ScriptedTable


class ChipTable(ScriptedTable):
    """The scripted table of the whole-run tests, whose
    find_best_combination answers what `answer(table, amount)` gives."""

    def __init__(self, results, answer):
        super().__init__(results)
        self.answer = answer
        self.asked = 0

    def find_best_combination(self, casino, table, currency, amount, version):
        self.asked += 1
        return self.answer(self, amount)


@pytest.fixture
def run(orvanta, virtual_clock, monkeypatch):
    monkeypatch.setenv("ORVANTA_SUPPORT_ADDRESS", "help@example.test")
    virtual_clock.use_recording_pointer(1366, 768)

    def play(table, base_unit):
        Tavrin.calls.clear()
        Tavrin.table = table
        orvanta.Orvanta_Strategy("Shuffle", "Immersive Roulette", "USD", base_unit, 100, 10, 50,
                                 (0, 0, 3, "Agressive"), "me@example.test", None, False)

    yield play
    virtual_clock.use_system_pointer()


def names():
    return [name for name, _, _ in Tavrin.calls]


@pytest.mark.parametrize("answer, made", [
    (lambda table, amount: {}, "0.00"),
    (lambda table, amount: {table.chips[0]: 1}, "0.10"),
    (lambda table, amount: {table.chips[0]: 2}, "0.20"),
])
def test_a_base_unit_the_chips_do_not_make_is_refused_before_any_chip(run, answer, made):
    with pytest.raises(ValueError, match=r"^base_unit 0\.15 cannot be staked on this table: its "
                                         rf"chips for the stake of 0\.15 per street make {made}$"):
        run(ChipTable([5, 20], answer), 0.15)
    assert names()[-1] == "find_best_combination"
    assert not {"click_at_base_unit", "click_on_triple", "save_data", "send_email"} & set(names())


def test_chips_that_make_another_amount_later_stop_the_run_naming_the_round(run):
    # Round 1 lays one unit of 0.1 and loses on 20; round 2 repeats, doubles
    # and asks for one more unit, which the answer makes as 1.
    def answer(table, amount):
        return {table.chips[0]: 1} if table.asked == 1 else {table.chips[1]: 1}

    with pytest.raises(RuntimeError, match=r"^round 2: the table's chips for 0\.10 per street "
                                           r"make 1\.00; the run stops"):
        run(ChipTable([5, 20, 20], answer), 0.1)
    assert names()[-1] == "find_best_combination"
    assert names().count("click_at_base_unit") == 1
    assert "save_data" not in names()


def test_a_chip_that_is_not_an_amount_names_the_service(run):
    with pytest.raises(TypeError, match=r"^Tavrin.find_best_combination answered .*, whose chip "
                                        r"'ten cents' is not a real number$"):
        run(ChipTable([5, 20], lambda table, amount: {"ten cents": 1}), 0.1)
