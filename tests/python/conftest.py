"""Finds the built module (the test-only build, with its test seams) and the
fake host modules, and gives every test fresh fakes."""

import os
import pathlib
import sys

import pytest

FAKES = pathlib.Path(__file__).parent / "fakes"
MODULE_DIR = os.environ.get("ORVANTA_MODULE_DIR")
if not MODULE_DIR:
    raise RuntimeError("set ORVANTA_MODULE_DIR to the folder of the built module Orvanta")

# The module that cmake --install installs, for the checks of what it holds.
SHIPPED_MODULE_DIR = os.environ.get("ORVANTA_SHIPPED_MODULE_DIR")

sys.path[:0] = [str(FAKES), MODULE_DIR]


@pytest.fixture(autouse=True)
def fresh_fakes():
    import Live_Graph
    import Percentages
    import Tavrin

    Tavrin.calls.clear()
    Tavrin.table = None
    Live_Graph.calls.clear()
    saved_source = Percentages.source
    yield
    Percentages.source = saved_source


@pytest.fixture
def orvanta():
    import Orvanta

    return Orvanta


@pytest.fixture
def virtual_clock(orvanta):
    orvanta._testing.use_virtual_clock(start=1000.0, year=2026, month=3, day=5)
    yield orvanta._testing
    orvanta._testing.use_system_clock()
