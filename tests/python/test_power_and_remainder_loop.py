"""power_and_remainder through the module against the rule's loop written
plainly in Python: raise the base to 1, 2, 3, ... until the power passes n.
Its powers of a whole base are whole numbers, those of a real base reals
that raise OverflowError when they overflow, and every comparison is
Python's own, so an int and a float compare exactly. The numbers are the
powers of each base up to 1e300 and the doubles one unit in the last place
either side of each (and the whole numbers either side of a whole power),
the top of the range of a double, and 2**100000."""

import math
import struct
import sys

import pytest

WHOLE_BASES = [2, 3, 10]
REAL_BASES = [1.1, 1.25, 1.5, 2.0, math.e, 3.0, 7.5, 10.0, 1e10, 1e100]
TOP = [1e300, 1e305, 1e308, sys.float_info.max]
HUGE = 2**100_000


def described_loop(n, base=2):
    if n < 0 or base <= 1:
        raise ValueError("Number must be non-negative and base must be greater than 1.")
    exponent = 0
    while base ** (exponent + 1) <= n:
        exponent += 1
    return exponent, n - base ** exponent


def whole_loop(n, base):
    """The same loop for a whole n and a whole base, keeping the power it
    reached: the powers are exact, so it gives what described_loop gives,
    in time that 2**100000 allows."""
    if n < 0 or base <= 1:
        raise ValueError("Number must be non-negative and base must be greater than 1.")
    exponent, power = 0, 1
    while power * base <= n:
        exponent, power = exponent + 1, power * base
    return exponent, n - power


def spread_exponents(top):
    """Every exponent up to 64, then about 5% apart up to `top`."""
    exponents = set(range(min(top, 64) + 1))
    k = 64.0
    while k < top:
        exponents.add(int(k))
        k *= 1.05
    exponents.add(top)
    return sorted(exponents)


def neighbours(x):
    return [math.nextafter(x, 0.0), x, math.nextafter(x, math.inf)]


def whole_base_numbers(base):
    top = max(k for k in range(1000) if base**k <= 1e300)
    for k in spread_exponents(top):
        power = base**k
        yield from neighbours(float(power))
        yield from [power - 1, power, power + 1]
    yield from TOP


def real_base_numbers(base):
    top = int(math.log(1e300) / math.log(base))
    while base**top > 1e300:
        top -= 1
    for k in spread_exponents(top):
        power = base**k
        yield from neighbours(power)
        if power >= 2:
            whole = int(power)
            yield from [whole - 1, whole, whole + 1]
    yield from TOP
    yield from [0.0, 0.5, math.nan, 0, 1, HUGE - 1, HUGE]


def bits(value):
    return struct.pack("<d", value) if isinstance(value, float) else value


def outcome(call):
    """What a call gives: its exponent, the type and bits of its rest, or
    the type of what it raised."""
    try:
        exponent, remainder = call()
    except (ValueError, OverflowError) as error:
        return type(error)
    if isinstance(remainder, float) and math.isnan(remainder):
        return exponent, float, "nan"
    return exponent, type(remainder), bits(remainder)


def check_against(reference, orvanta, base, numbers):
    differences = []
    for n in numbers:
        expected = outcome(lambda: reference(n, base))
        answer = outcome(lambda: orvanta.power_and_remainder(n, base))
        if answer != expected:
            shown = "a huge int" if isinstance(n, int) and n.bit_length() > 1000 else repr(n)
            differences.append(f"n {shown} base {base!r}: {answer} where the loop gives "
                               f"{expected}")
    assert differences == []


@pytest.mark.parametrize("base", WHOLE_BASES)
def test_a_whole_base_gives_the_loops_answer(orvanta, base):
    check_against(described_loop, orvanta, base, whole_base_numbers(base))


@pytest.mark.parametrize("base", REAL_BASES)
def test_a_real_base_gives_the_loops_answer_or_its_overflow(orvanta, base):
    check_against(described_loop, orvanta, base, real_base_numbers(base))


@pytest.mark.parametrize("base", WHOLE_BASES)
def test_two_to_the_100000_with_a_whole_base_gives_the_loops_answer(orvanta, base):
    check_against(whole_loop, orvanta, base, [HUGE - 1, HUGE, HUGE + 1])


@pytest.mark.parametrize("n, base, expected", [
    (1e24, 10, (23, 9e23)),
    (1.0000000000000001e23, 10, (23, 16777216.0)),
    (1e22, 10, (22, 0.0)),        # 10**22 is a double
    (1e308, 10, (308, 1e308 - float(10**308))),
    (0.5, 10, (0, -0.5)),
    (9.999999999999999, 10, (0, 8.999999999999998)),
    (10.0, 10, (1, 0.0)),
])
def test_a_real_number_with_a_whole_base_compares_with_the_whole_powers(orvanta, n, base,
                                                                      expected):
    assert orvanta.power_and_remainder(n, base) == expected
    assert described_loop(n, base) == expected


@pytest.mark.parametrize("n, base", [
    (1e308, 10.0), (sys.float_info.max, 1.5), (sys.float_info.max, 2.0),
    pytest.param(HUGE, 1.1, id="2**100000-1.1"), pytest.param(HUGE, 2.0, id="2**100000-2.0"),
    pytest.param(HUGE, 1e100, id="2**100000-1e100"), (2**1024, math.nan),
])
def test_a_real_power_that_overflows_raises_as_the_loop_does(orvanta, n, base):
    with pytest.raises(OverflowError):
        described_loop(n, base)
    with pytest.raises(OverflowError):
        orvanta.power_and_remainder(n, base)


def test_a_huge_negative_int_is_refused_before_any_power(orvanta):
    message = "^Number must be non-negative and base must be greater than 1.$"
    for n, base in [(-HUGE, 1.5), (HUGE, 1.0), (HUGE, 0.5)]:
        with pytest.raises(ValueError, match=message):
            orvanta.power_and_remainder(n, base)
