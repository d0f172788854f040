"""The run's money is the table's through the module, on a table that
answers at once: a Python table that keeps its own account in cents, whose
betting phases and spins have random lengths on the virtual clock, which
takes bets for a round only while 20 seconds of the phase are left and
misses one answer in twenty. Over a few hundred seeded runs, after every
round and at the end the run's balance is the table's to the cent, every
run ends in one of the four outcomes, and the only refusals are the two
that come before any chip lies on the table."""

import random

import pytest

import Live_Graph
import Tavrin

RUNS = 300
TIME_TO_BET = 20
OUTCOMES = {"Won", "Lost", "Tied", "Table Limit"}


class Chip(float):
    """The host's own chip object."""


class Refused(Exception):
    """The table would not take a click: the run must never meet this."""


class AtOnceTable:
    def __init__(self, seed, clock, chips, balance):
        self.draw = random.Random(seed)
        self.clock = clock
        self.chips = [Chip(value) for value in chips]
        self.balance = round(balance * 100)
        self.on_table = [0] * 12
        self.last_settled = [0] * 12
        self.selected = round(chips[0] * 100)
        self.history = [self.draw.randrange(37) for _ in range(13)]
        self.after_spins = []  # the table's balance after every spin with a stake
        self.false_answers = 0
        self.saved = []
        self.record = None
        self.start = clock.now()
        self.schedule(self.start)

    def schedule(self, start):
        self.close = start + self.draw.uniform(22, 35)
        self.result_at = self.close + self.draw.uniform(2, 8)

    def settle_passed(self):
        while self.clock.now() >= self.result_at:
            result = self.draw.randrange(37)
            self.history.append(result)
            staked = sum(self.on_table)
            if result:
                self.balance += 12 * self.on_table[(result - 1) // 3]
            if staked:
                self.last_settled = self.on_table
                self.after_spins.append(self.balance)
            self.on_table = [0] * 12
            self.schedule(self.result_at)

    def answer(self, truth):
        if truth and self.draw.randrange(20) == 0:
            truth = False
        if not truth:
            self.false_answers += 1
        return truth

    def lay(self, stakes):
        self.settle_passed()
        if self.clock.now() >= self.close:
            raise Refused(f"betting is closed at {self.clock.now()}")
        if sum(stakes) > self.balance:
            raise Refused("the balance does not cover the bet")
        self.on_table = [mine + more for mine, more in zip(self.on_table, stakes)]
        self.balance -= sum(stakes)

    def max_bets(self, casino, table):
        return [0.1, 2000, 200.0]

    def is_light(self, casino, table):
        return False

    def can_I_bet(self, casino, table):
        self.settle_passed()
        return self.answer(self.clock.now() + TIME_TO_BET <= self.close)

    def bet_time_closed(self, casino, table):
        self.settle_passed()
        return self.answer(self.clock.now() >= self.close)

    def result_check(self, casino, table, position):
        self.settle_passed()
        return self.history[-position]

    def get_base_units(self, casino, table, currency):
        return self.chips

    def click_at_base_unit(self, casino, table, currency, chip, balance, initial, version):
        assert chip in self.chips
        self.selected = round(chip * 100)

    def find_best_combination(self, casino, table, currency, amount, version):
        left = round(amount * 100)
        answer = {}
        for chip in sorted(self.chips, reverse=True):
            count, left = divmod(left, round(chip * 100)) if left > 0 else (0, left)
            if count:
                answer[chip] = count
        return answer if left == 0 else {}

    def click_on_triple(self, casino, table, street):
        stakes = [0] * 12
        stakes[street - 1] = self.selected
        self.lay(stakes)

    def click_at_repeat(self, casino, table, initial, version):
        self.lay(list(self.last_settled))

    def click_at_double(self, casino, table, initial, version):
        self.settle_passed()
        self.lay(list(self.on_table))

    def format_time(self, seconds):
        return str(seconds)

    def save_balance(self, values):
        self.saved.append(list(values))

    def save_data(self, record):
        self.record = record

    def __getattr__(self, name):  # the centre clicks, the e-mail: nothing to answer
        return lambda *args, **kwargs: None


def plan(seed):
    draw = random.Random(seed * 7919)
    chips = draw.choice([[0.1, 0.5, 1, 5, 25], [0.2, 1, 5, 25], [0.05, 0.1, 0.5, 1, 5]])
    kind = draw.randrange(25)
    if kind == 0:
        base_unit = 0.125  # not whole cents
    elif kind == 1:
        base_unit = round(chips[0] * 1.5, 2) if chips[0] != 0.1 else 0.15  # no chips make it
    else:
        base_unit = draw.choice(chips[:2])
    stake = round(10 * base_unit, 2)
    balance = round(stake * draw.randrange(5, 80), 2)
    goal = round(stake * draw.randrange(1, 6), 2)
    max_loss = draw.choice([float("inf"), balance * 2, round(stake * draw.randrange(2, 30), 2)])
    number = (draw.choice([0, 0, 1, 2]), draw.randrange(2), draw.randrange(1, 5),
              draw.choice(["Agressive", "Conservative"]))
    return chips, base_unit, balance, goal, max_loss, number, bool(draw.randrange(2))


def test_the_runs_balance_is_the_tables_after_every_round(orvanta, monkeypatch):
    monkeypatch.setenv("ORVANTA_SUPPORT_ADDRESS", "help@example.test")
    tally = {"runs": 0, "rounds": 0, "false answers": 0, "not cents": 0, "chips": 0,
             "largest difference": 0}
    testing = orvanta._testing
    try:
        for seed in range(1, RUNS + 1):
            testing.use_virtual_clock(start=1000.0)
            testing.use_recording_pointer(1366, 768)
            chips, base_unit, balance, goal, max_loss, number, live_stats = plan(seed)
            table = AtOnceTable(seed, testing, chips, balance)
            Tavrin.calls.clear()
            Live_Graph.calls.clear()
            Tavrin.table = table
            tally["runs"] += 1
            try:
                orvanta.Orvanta_Strategy("Shuffle", "Immersive Roulette", "USD", base_unit,
                                         balance, goal, max_loss, number, "me@example.test",
                                         None, live_stats)
            except ValueError as refused:
                if not Tavrin.calls:
                    assert "is not a whole number of cents" in str(refused), seed
                    tally["not cents"] += 1
                else:
                    assert "cannot be staked on this table" in str(refused), seed
                    assert "click_on_triple" not in [name for name, _, _ in Tavrin.calls]
                    tally["chips"] += 1
                assert table.record is None
                continue
            assert table.record[7] in OUTCOMES, seed
            run_balances = table.saved[1][1:]  # after each round, then the final one
            assert len(run_balances) == len(table.after_spins), seed
            for mine, theirs in zip(run_balances, table.after_spins):
                tally["largest difference"] = max(tally["largest difference"],
                                                  abs(mine - theirs / 100))
                assert round(mine * 100) == theirs, seed
            assert round(table.record[6] * 100) == table.balance >= 0, seed
            tally["rounds"] += len(table.after_spins)
            tally["false answers"] += table.false_answers
    finally:
        testing.use_system_pointer()
        testing.use_system_clock()
    print(tally)
    assert tally["runs"] == RUNS
    assert tally["false answers"] > 0 and tally["not cents"] > 0 and tally["chips"] > 0
    assert tally["largest difference"] == 0
