"""Importing the module: the host's three services, bound by name."""

import os
import pathlib
import shutil
import subprocess
import sys
import textwrap

import pytest

from conftest import FAKES, MODULE_DIR, SHIPPED_MODULE_DIR

SERVICES = ("Tavrin", "Percentages", "Live_Graph")
OPERATIONS = [
    "read_data_from_file", "process_pause_mins", "find_two_smallest_with_indices",
    "Least_Hit_Streets", "find_street", "last_two_streets_hit", "find_bet_amount",
    "power_and_remainder", "bet_on_streets", "is_street_moved", "move_street",
    "Orvanta_Strategy", "Orvanta_Simulator", "Orvanta_Percentage", "Orvanta_Optimal_Base_Unit",
]


def run_python(code, fakes_dir, module_dir=MODULE_DIR):
    """Runs `code` in a fresh interpreter that finds the module of
    `module_dir` and the fake services of `fakes_dir`."""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(fakes_dir), module_dir]))
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], env=env,
                          capture_output=True, text=True, timeout=60)


@pytest.mark.parametrize("missing", SERVICES)
def test_a_missing_service_fails_the_import_and_names_it(tmp_path, missing):
    for service in SERVICES:
        if service != missing:
            shutil.copy(FAKES / f"{service}.py", tmp_path)
    result = run_python("""
        try:
            import Orvanta
        except ImportError as error:
            print(type(error).__name__, error)
        else:
            print("imported", dir(Orvanta))
    """, tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("ImportError"), result.stdout
    assert f"'{missing}'" in result.stdout


def test_services_are_bound_in_order_and_nothing_else_is_touched(tmp_path):
    # Each fake service records its import; the module must import the
    # three in order and open no file on the way.
    for service in SERVICES:
        (tmp_path / f"{service}.py").write_text(
            "import sys\nsys.modules['__main__'].order.append(__name__)\n")
    result = run_python("""
        import builtins, threading
        order = []
        opened = []
        real_open = builtins.open
        builtins.open = lambda *a, **k: opened.append(a) or real_open(*a, **k)
        threads = threading.active_count()
        import Orvanta
        print(order, opened, threading.active_count() == threads)
    """, tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "['Tavrin', 'Percentages', 'Live_Graph'] [] True"


def test_the_fifteen_operations_in_order_and_nothing_else_public(orvanta):
    assert orvanta.__all__ == OPERATIONS
    public = [name for name in dir(orvanta) if not name.startswith("_")]
    assert sorted(public) == sorted(OPERATIONS)
    assert all(callable(getattr(orvanta, name)) for name in OPERATIONS)


@pytest.fixture
def shipped_module_dir():
    if not SHIPPED_MODULE_DIR:
        pytest.skip("set ORVANTA_SHIPPED_MODULE_DIR to the folder of the shipped module")
    return SHIPPED_MODULE_DIR


def test_the_shipped_module_offers_the_operations_and_no_test_seams(shipped_module_dir):
    result = run_python("""
        import os, Orvanta
        print(os.path.dirname(Orvanta.__file__))
        print(Orvanta.__all__)
        print(hasattr(Orvanta, "_testing"))
    """, FAKES, shipped_module_dir)
    assert result.returncode == 0, result.stderr
    folder, operations, seams = result.stdout.splitlines()
    assert os.path.samefile(folder, shipped_module_dir)
    assert operations == repr(OPERATIONS)
    assert seams == "False"


def defined_symbols(module_dir):
    [module] = [path for path in pathlib.Path(module_dir).glob("Orvanta.*")
                if path.suffix in (".so", ".pyd")]
    return subprocess.run(["nm", "-C", "--defined-only", str(module)], capture_output=True,
                          text=True, check=True).stdout


def test_the_shipped_module_links_nothing_of_the_embedded_host(shipped_module_dir):
    if not shutil.which("nm"):
        pytest.skip("nm is needed (Debian: binutils)")
    shipped = defined_symbols(shipped_module_dir)
    if "orvanta::python::" not in shipped:
        pytest.skip("the shipped module is stripped: its symbols cannot be read")
    # The test-only build links the embedded host's clock and pointer, and the
    # same reading finds them there.
    assert "orvanta::simhost::" in defined_symbols(MODULE_DIR)
    assert "orvanta::simhost::" not in shipped
    # Nor the command's parallel layer: the module starts no thread.
    assert "orvanta::parallel::" not in shipped
