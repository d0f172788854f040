"""The wheel of `pip install .`, as a Python developer gets it offline: built
with Debian's own setuptools (no build isolation, no index), installed into a
venv that sees the system's packages, and found there by importlib.metadata,
pip, mypy and pyright.

Environment: ORVANTA_CMAKE_BUILD_DIR (the configured build tree that the
backend reuses), ORVANTA_VERSION (CMake's project version), ORVANTA_HOST_FAKES
(the host's modules that the import binds), ORVANTA_SCRATCH (a folder of its
own)."""

import fcntl
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import zipfile

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
HERE = pathlib.Path(__file__).resolve().parent
SCRATCH = pathlib.Path(os.environ["ORVANTA_SCRATCH"])
VERSION = os.environ["ORVANTA_VERSION"]
FAKES = os.environ["ORVANTA_HOST_FAKES"]
SAMPLE_HOST = SOURCE / "tests" / "python" / "typing" / "sample_host.py"


def run(command, **kwargs):
    result = subprocess.run([str(part) for part in command], capture_output=True, text=True,
                            timeout=600, **kwargs)
    assert result.returncode == 0, f"{command}:\n{result.stdout}\n{result.stderr}"
    return result


@pytest.fixture(scope="module")
def wheel():
    shutil.rmtree(SCRATCH, ignore_errors=True)
    (SCRATCH / "dist").mkdir(parents=True)
    run([sys.executable, "-m", "pip", "wheel", "--no-build-isolation", "--no-index", "--no-deps",
         "--wheel-dir", SCRATCH / "dist", SOURCE])
    wheels = list((SCRATCH / "dist").glob("*.whl"))
    assert len(wheels) == 1, wheels
    return wheels[0]


@pytest.fixture(scope="module")
def venv(wheel):
    """The venv's python, with the wheel installed."""
    run([sys.executable, "-m", "venv", "--system-site-packages", SCRATCH / "venv"])
    python = SCRATCH / "venv" / "bin" / "python"
    run([python, "-m", "pip", "install", "--no-index", "--no-deps", wheel])
    return python


def test_the_wheel_is_tagged_for_this_python_and_holds_the_module_and_its_stub_package(wheel):
    tag = f"cp{sys.version_info.major}{sys.version_info.minor}"
    assert re.fullmatch(rf"Orvanta-{re.escape(VERSION)}-{tag}-{tag}-linux_\w+\.whl", wheel.name)
    names = set(zipfile.ZipFile(wheel).namelist())
    suffix = subprocess.run([sys.executable, "-c", "import sysconfig; print("
                             "sysconfig.get_config_var('EXT_SUFFIX'))"],
                            capture_output=True, text=True, check=True).stdout.strip()
    dist_info = f"Orvanta-{VERSION}.dist-info"
    assert {f"Orvanta{suffix}", "Orvanta-stubs/__init__.pyi", f"{dist_info}/LICENSE",
            f"{dist_info}/METADATA", f"{dist_info}/RECORD", f"{dist_info}/WHEEL"} <= names
    # Nothing of the source tree or the build comes along.
    assert all(name.startswith(("Orvanta.", "Orvanta-stubs/", dist_info)) for name in names), names
    stub = zipfile.ZipFile(wheel).read("Orvanta-stubs/__init__.pyi").decode()
    assert stub == (SOURCE / "python" / "Orvanta.pyi").read_text()


def test_the_installed_module_and_its_metadata_carry_the_projects_version(venv):
    script = ("import importlib.metadata as m, json, Orvanta; print(json.dumps("
              "[m.version('Orvanta'), Orvanta.__version__, Orvanta.__file__, "
              "m.metadata('Orvanta')['License']]))")
    found = json.loads(run([venv, "-c", script], env=dict(os.environ, PYTHONPATH=FAKES)).stdout)
    assert found[:2] == [VERSION, VERSION]
    assert pathlib.Path(found[2]).is_relative_to(SCRATCH / "venv")
    assert found[3] == "MIT"
    shown = run([venv, "-m", "pip", "show", "Orvanta"]).stdout
    assert re.search(rf"^Version: {re.escape(VERSION)}$", shown, re.M), shown


def test_the_metadata_names_the_project_and_the_one_python_it_is_built_for(venv):
    script = ("import importlib.metadata as m, json; d = m.metadata('Orvanta'); "
              "print(json.dumps({k: d[k] for k in ('Summary', 'Home-page', 'Author-email', "
              "'License', 'Requires-Python')}))")
    found = json.loads(run([venv, "-c", script]).stdout)
    major, minor = sys.version_info[:2]
    assert found == {
        "Summary": "A roulette betting strategy as a Python extension module for its desktop host",
        "Home-page": "https://orvanta.example",
        "Author-email": "Orvanta <support@orvanta.example>",
        "License": "MIT",
        "Requires-Python": f"=={major}.{minor}.*",
    }
    shown = run([venv, "-m", "pip", "show", "Orvanta"]).stdout
    assert "Home-page: https://orvanta.example" in shown, shown


def test_help_of_the_installed_module_shows_each_operation_with_its_signature(venv):
    script = ("import inspect, json, pydoc, Orvanta; print(json.dumps(["
              "pydoc.render_doc(Orvanta, renderer=pydoc.plaintext), "
              "[f'{n}{inspect.signature(getattr(Orvanta, n))}' for n in Orvanta.__all__]]))")
    page, signatures = json.loads(
        run([venv, "-c", script], env=dict(os.environ, PYTHONPATH=FAKES)).stdout)
    assert "PyCapsule" not in page and len(signatures) == 15
    for signature in signatures:
        assert f"    {signature}\n" in page, signature


# What a type checker says with the installed stub alone (no MYPYPATH, no
# stub in the folder): the sample host script passes, a wrong call fails.
WRONG_CALL = "import Orvanta\nx: str = Orvanta.find_street(1)\n"


@pytest.fixture(scope="module")
def scripts(tmp_path_factory):
    folder = tmp_path_factory.mktemp("scripts")
    shutil.copy(SAMPLE_HOST, folder / "sample_host.py")
    (folder / "wrong_call.py").write_text(WRONG_CALL)
    return folder


def mypy(venv, script, cache):
    return subprocess.run(
        [venv, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir", cache, script],
        capture_output=True, text=True, timeout=300, cwd=script.parent,
        env={k: v for k, v in os.environ.items() if k != "MYPYPATH"})


def test_mypy_takes_the_types_from_the_installed_stub_package(venv, scripts, tmp_path):
    good = mypy(venv, scripts / "sample_host.py", tmp_path)
    assert good.returncode == 0, good.stdout
    wrong = mypy(venv, scripts / "wrong_call.py", tmp_path)
    assert wrong.returncode == 1
    assert 'Incompatible types in assignment (expression has type "int"' in wrong.stdout, \
        wrong.stdout


def pyright_command():
    """pyright from the lock file of pyright/, installed once (the tests may
    start side by side); None where there is no npm."""
    binary = HERE / "pyright" / "node_modules" / ".bin" / "pyright"
    with open(HERE / "pyright" / ".install.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        locked = json.loads((HERE / "pyright" / "package-lock.json").read_text())
        wanted = locked["packages"]["node_modules/pyright"]["version"]
        installed = HERE / "pyright" / "node_modules" / "pyright" / "package.json"
        if not installed.exists() or json.loads(installed.read_text())["version"] != wanted:
            if shutil.which("npm") is None:
                return None
            run(["npm", "ci", "--no-audit", "--no-fund"], cwd=HERE / "pyright")
    return binary


def test_pyright_takes_the_types_from_the_installed_stub_package(venv, scripts):
    pyright = pyright_command()
    if pyright is None:
        pytest.skip("no npm to install pyright (Debian package npm)")
    result = subprocess.run(
        [pyright, "--outputjson", "--pythonpath", venv, scripts / "sample_host.py",
         scripts / "wrong_call.py"], capture_output=True, text=True, timeout=300,
        cwd=scripts)
    report = json.loads(result.stdout)
    errors = [(pathlib.Path(d["file"]).name, d["range"]["start"]["line"] + 1, d.get("rule"))
              for d in report["generalDiagnostics"] if d["severity"] == "error"]
    assert errors == [("wrong_call.py", 2, "reportAssignmentType")], report
