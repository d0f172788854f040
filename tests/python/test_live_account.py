"""The run's account and the table's through the module: chips that do not
make the first stake stop the run before any of them is laid, as a
ValueError naming the base unit; later chips are laid as answered, and the
run counts what they laid."""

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

    def play(table, base_unit, goal=10):
        Tavrin.calls.clear()
        Tavrin.table = table
        orvanta.Orvanta_Strategy("Shuffle", "Immersive Roulette", "USD", base_unit, 100, goal, 50,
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


def test_chips_that_make_another_amount_later_are_laid_and_counted(run):
    # Round 1 lays one unit of 0.1 and loses on 20; round 2 repeats, doubles
    # and asks for one more unit, which the answer makes as 0.2: 0.4 lie on
    # each street, and round 2 wins 4.8 on them (99.8). Round 3 lays 0.3
    # per street and wins: 100.4 meets the goal of 0.4. The rule's stake
    # would have booked 100.2.
    def answer(table, amount):
        return {table.chips[0]: 2 if table.asked == 2 else round(amount / 0.1)}

    run(ChipTable([5, 20, 20, 1, 4], answer), 0.1, goal=0.4)
    records = [args for name, args, _ in Tavrin.calls if name == "save_data"]
    assert len(records) == 1
    assert records[0][0][6] == 100.4
    assert records[0][0][7] == "Won"
    assert names().count("find_best_combination") == 4


def test_a_base_unit_that_is_not_whole_cents_is_refused_before_any_host_call(run):
    with pytest.raises(ValueError, match=r"^base_unit 0\.125 is not a whole number of cents"):
        run(ChipTable([5, 20], lambda table, amount: {table.chips[0]: 1}), 0.125)
    assert Tavrin.calls == []


def test_a_chip_that_is_not_an_amount_names_the_service(run):
    with pytest.raises(TypeError, match=r"^Tavrin.find_best_combination answered .*, whose chip "
                                        r"'ten cents' is not a real number$"):
        run(ChipTable([5, 20], lambda table, amount: {"ten cents": 1}), 0.1)
