"""A stand-in for the host's table services, for the tests.

Every operation is recorded in `calls` as (name, args, kwargs) and then
answered by the object in `table`, which a test sets to a fake table of its
own.
"""

calls = []
table = None

_OPERATIONS = (
    "max_bets", "is_light", "mute", "speak_message", "can_I_bet", "bet_time_closed",
    "click_at", "get_base_units", "click_at_base_unit", "find_best_combination",
    "click_on_triple", "click_at_repeat", "click_at_double", "click_on_black",
    "click_at_undo", "result_check", "format_time", "save_balance", "save_data",
    "send_email",
)


def _operation(name):
    def call(*args, **kwargs):
        calls.append((name, args, kwargs))
        return getattr(table, name)(*args, **kwargs)

    call.__name__ = name
    return call


for _name in _OPERATIONS:
    globals()[_name] = _operation(_name)
