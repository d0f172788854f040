"""A stand-in for the host's spin source, for the tests: `spin_wheel` draws
from `source`, a callable that a test may replace."""

import random

_random = random.Random(1)
source = lambda: _random.randrange(37)


def spin_wheel():
    return source()
