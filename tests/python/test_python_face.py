"""The module as a Python developer sees it: the host's parameter names in
inspect.signature and help(), a docstring for every operation, __version__,
and the type stub Orvanta.pyi, which must not drift from the module."""

import ast
import importlib.util
import inspect
import json
import os
import pathlib
import re
import subprocess
import sys

import pytest

from conftest import FAKES, MODULE_DIR, SHIPPED_MODULE_DIR
from test_loading import OPERATIONS, run_python

SOURCE = pathlib.Path(__file__).resolve().parents[2]
STUB = SOURCE / "python" / "Orvanta.pyi"


@pytest.mark.parametrize("name, parameters", [
    ("read_data_from_file", "(file_path)"),
    ("process_pause_mins", "(data)"),
    ("find_two_smallest_with_indices", "(numbers)"),
    ("Least_Hit_Streets", "(results)"),
    ("find_street", "(result)"),
    ("last_two_streets_hit", "(lst)"),
    ("find_bet_amount", "(Level, prog, base_unit, mode, balance, initial_balance_1)"),
    ("power_and_remainder", "(n, base=2)"),
    ("bet_on_streets", "(casino, table, begin)"),
    ("is_street_moved", "(casino, table, n, m)"),
    ("move_street", "(casino, table, n, m)"),
    ("Orvanta_Strategy", "(casino, table, currency, base_unit, initial_balance, goal, max_loss, "
                         "number, to_addr, version, liveStats)"),
    ("Orvanta_Simulator", "(base_unit, initial_balance, goal, max_loss)"),
    ("Orvanta_Percentage", "(base_unit, initial_balance, goal, max_loss)"),
    ("Orvanta_Optimal_Base_Unit", "(casino, table, currency, initial_balance, goal, max_loss)"),
])
def test_the_signature_shows_the_host_parameter_names(orvanta, name, parameters):
    operation = getattr(orvanta, name)
    assert str(inspect.signature(operation)) == parameters
    kinds = {p.kind for p in inspect.signature(operation).parameters.values()}
    assert kinds == {inspect.Parameter.POSITIONAL_OR_KEYWORD}


@pytest.mark.parametrize("name, arguments", [
    ("find_bet_amount", (4, 3, 0.2, "Conservative", 95.5, 100)),
    ("power_and_remainder", (2**70 + 3, 3)),
    ("power_and_remainder", (9.5,)),
    ("find_two_smallest_with_indices", ([3, 1, 1, 0],)),
    ("Least_Hit_Streets", (list(range(1, 14)),)),
    ("last_two_streets_hit", ([2, 5, 5, -1],)),
])
def test_the_names_the_signature_shows_are_the_keywords_the_operation_takes(orvanta, name,
                                                                            arguments):
    operation = getattr(orvanta, name)
    by_name = inspect.signature(operation).bind(*arguments).arguments
    assert operation(**by_name) == operation(*arguments)


def test_help_shows_the_signature_and_the_docstring(orvanta):
    import pydoc

    text = pydoc.render_doc(orvanta.find_bet_amount, renderer=pydoc.plaintext)
    assert "find_bet_amount(Level, prog, base_unit, mode, balance, initial_balance_1)" in text
    assert "handle" not in text
    assert orvanta.find_bet_amount.__doc__.splitlines()[0] in text


def test_help_of_the_module_shows_each_operation_as_its_function(orvanta):
    import pydoc

    text = pydoc.render_doc(orvanta, renderer=pydoc.plaintext)
    assert "PyCapsule" not in text and " method of " not in text
    for name in OPERATIONS:
        operation = getattr(orvanta, name)
        # The signature alone on its line, then the summary line of the docstring.
        heading = f"    {name}{inspect.signature(operation)}\n"
        assert heading in text, name
        after = text.split(heading, 1)[1]
        assert after.splitlines()[0].strip() == operation.__doc__.splitlines()[0], name
        assert operation.__module__ == "Orvanta", name


@pytest.mark.parametrize("name", OPERATIONS)
def test_every_operation_has_a_docstring_of_its_arguments_result_and_errors(orvanta, name):
    operation = getattr(orvanta, name)
    doc = inspect.getdoc(operation)
    lines = doc.splitlines()
    # A summary line, then a few lines; the signature is not repeated in it.
    assert 3 <= len(lines) <= 16, doc
    assert not lines[0].startswith(name + "(") and "--" not in lines
    for parameter in inspect.signature(operation).parameters:
        assert re.search(rf"\b{parameter}\b", doc), f"{parameter} is not described"
    assert re.search(r"^Returns ", doc, re.MULTILINE)
    assert re.search(r"^Raises ", doc, re.MULTILINE)


def test_the_version_is_the_projects(orvanta):
    project = (SOURCE / "CMakeLists.txt").read_text()
    [version] = re.findall(r"project\(Orvanta VERSION ([0-9.]+)", project)
    assert orvanta.__version__ == version


@pytest.fixture
def shipped_module_dir():
    if not SHIPPED_MODULE_DIR:
        pytest.skip("set ORVANTA_SHIPPED_MODULE_DIR to the folder of the shipped module")
    return SHIPPED_MODULE_DIR


FACE = """
    import inspect, json, Orvanta
    print(json.dumps([Orvanta.__version__] + [
        [name, str(inspect.signature(getattr(Orvanta, name))), getattr(Orvanta, name).__doc__]
        for name in Orvanta.__all__]))
"""


def test_the_shipped_module_shows_the_same_face_with_its_stub_beside_it(shipped_module_dir):
    shipped = run_python(FACE, FAKES, shipped_module_dir)
    testing = run_python(FACE, FAKES, MODULE_DIR)
    assert shipped.returncode == 0 and testing.returncode == 0, shipped.stderr + testing.stderr
    assert json.loads(shipped.stdout) == json.loads(testing.stdout)
    assert (pathlib.Path(shipped_module_dir) / "Orvanta.pyi").read_text() == STUB.read_text()


def stub_functions():
    """The stub's functions in order, each with the parameter lists of its
    definitions (several for an overloaded one), defaults as values."""
    functions = {}
    for node in ast.parse(STUB.read_text()).body:
        if isinstance(node, ast.FunctionDef):
            positional = node.args.args
            defaults = [inspect.Parameter.empty] * (len(positional) - len(node.args.defaults))
            defaults += [ast.literal_eval(default) for default in node.args.defaults]
            assert not (node.args.vararg or node.args.kwarg or node.args.kwonlyargs
                        or node.args.posonlyargs), node.name
            functions.setdefault(node.name, []).append(
                [(a.arg, d) for a, d in zip(positional, defaults)])
    return functions


def test_the_stub_holds_exactly_the_operations_with_their_parameters(orvanta):
    functions = stub_functions()
    assert list(functions) == orvanta.__all__
    for name, definitions in functions.items():
        parameters = [(p.name, p.default)
                      for p in inspect.signature(getattr(orvanta, name)).parameters.values()]
        for definition in definitions:
            assert definition == parameters, name


def test_the_stub_declares_the_module_attributes():
    names = {node.target.id for node in ast.parse(STUB.read_text()).body
             if isinstance(node, ast.AnnAssign)}
    assert names == {"__all__", "__version__"}


# Calls that the module refuses, and what a type checker with the stub says.
WRONG_CALLS = [
    ('Orvanta.find_street("7")', 'incompatible type "str"'),
    ('Orvanta.find_bet_amount(1, 3, 0.1, "Agressive", 0)', 'Missing positional argument'),
    ('Orvanta.power_and_remainder(5, bas=2)', 'No overload variant'),
    ('Orvanta.move_street("C", "T", 1, 2, 3)', 'Too many arguments'),
    ('Orvanta.bet_on_streets("C", "T", begin="1")', 'incompatible type "str"'),
    ('text: str = Orvanta.find_street(1)', 'Incompatible types in assignment'),
    ('Orvanta.Orvanta_Strategy("C", "T", "USD", 0.1, 100, 10, 50, 1.5, "me", None, False)',
     'incompatible type "float"'),
]


@pytest.fixture(scope="module")
def mypy_messages(tmp_path_factory):
    if importlib.util.find_spec("mypy") is None:
        pytest.skip("mypy is needed (Debian: python3-mypy)")
    folder = tmp_path_factory.mktemp("wrong_calls")
    script = folder / "wrong_calls.py"
    script.write_text("import Orvanta\n" + "".join(call + "\n" for call, _ in WRONG_CALLS))
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(folder / "cache"),
         "--show-error-codes", str(script)],
        env=dict(os.environ, MYPYPATH=str(STUB.parent)), capture_output=True, text=True,
        timeout=300)
    messages = {}
    for line in result.stdout.splitlines():
        found = re.match(r".*wrong_calls\.py:(\d+): error: (.*)", line)
        if found:
            messages.setdefault(int(found[1]), []).append(found[2])
    return messages


@pytest.mark.parametrize("row", range(len(WRONG_CALLS)), ids=[c for c, _ in WRONG_CALLS])
def test_the_stub_refuses_a_wrong_call(mypy_messages, row):
    _, expected = WRONG_CALLS[row]
    errors = mypy_messages.get(row + 2, [])  # line 1 is the import
    assert any(expected in error for error in errors), errors
