"""The rule's success percentage written in plain Python, as the host's own
script plays it: the baseline the benchmarks hold the module and the command
against.

    from plain_python_rule import python_percentage
    python_percentage(spin_wheel, base_unit, initial_balance, goal, max_loss)
"""


def find_bet_amount(Level, prog, base_unit, mode, balance, initial_balance_1):
    if Level == 1:
        return round(10 * base_unit, 2)
    return round(((10 * prog) * base_unit) * 2 ** (Level - 2), 2)


def simulator(spin_wheel, base_unit, initial_balance, goal, max_loss):
    initial_balance = round(initial_balance, 2)
    initial_balance_1 = initial_balance
    balance = initial_balance
    max_loss, goal = round(max_loss, 2), round(goal, 2)
    Level = 1
    while (balance >= (initial_balance - max_loss)
           + find_bet_amount(Level, 3, base_unit, "Agressive", balance, initial_balance_1)
           and balance < initial_balance + goal):
        result = spin_wheel()
        balance = round(balance - find_bet_amount(Level, 3, base_unit, "Agressive", balance,
                                                  initial_balance_1), 2)
        if 4 <= result <= 33:
            A = find_bet_amount(Level, 3, base_unit, "Agressive", balance, initial_balance_1)
            balance = balance + round((12 * A) / 10, 2)
            if balance > initial_balance_1:
                Level = 1
                initial_balance_1 = balance
        else:
            Level += 1
    return "yes" if balance >= initial_balance + goal else "no"


def python_percentage(spin_wheel, *amounts):
    """The percentage of 10000 runs of the amounts that reach the goal."""
    wins = sum(simulator(spin_wheel, *amounts) == "yes" for _ in range(10000))
    return round((wins * 100) / 10000, 2)
