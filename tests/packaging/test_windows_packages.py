"""The Windows archive as a host user gets it, and the wheel as a host
developer's pip takes it: their files, the archive's text files, what the
binaries import, and the Windows suite's checks of the binaries run on the
unpacked and the installed files (the programs under Wine, the module's
checks and its load beside a stand-in for the Python DLL).

Environment: ORVANTA_ARCHIVE (the .zip), ORVANTA_WHEEL (the .whl), ORVANTA_VERSION (CMake's project
version), ORVANTA_WINE, ORVANTA_OBJDUMP (mingw's), ORVANTA_PYTHON_DLL
(python3XY.dll), ORVANTA_PYTHON_INCLUDE_DIRS (its headers, ":" between
folders), ORVANTA_LOADER (load_python_module.exe), ORVANTA_PYTHON_DLL_STANDIN
(the stand-in DLL)."""

import os
import pathlib
import re
import subprocess
import sys
import zipfile

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(SOURCE / "tests" / "windows"))
import check_python_module  # noqa: E402  (the Windows suite's checks of the module)

ARCHIVE = pathlib.Path(os.environ["ORVANTA_ARCHIVE"])
WHEEL = pathlib.Path(os.environ["ORVANTA_WHEEL"])
VERSION = os.environ["ORVANTA_VERSION"]
WINE = os.environ["ORVANTA_WINE"]
OBJDUMP = os.environ["ORVANTA_OBJDUMP"]
PYTHON_DLL = os.environ["ORVANTA_PYTHON_DLL"]
TOP = f"Orvanta-{VERSION}-win64"

FILES = ["Orvanta.pyd", "Orvanta.pyi", "bin/orvanta.exe", "bin/Add_strategy_Orvanta.exe",
         "LICENSE.txt", "README-Windows.txt", "INSTALL.txt"]
TEXTS = ["LICENSE.txt", "README-Windows.txt", "INSTALL.txt"]


@pytest.fixture(scope="module")
def unpacked(tmp_path_factory):
    folder = tmp_path_factory.mktemp("unpacked")
    with zipfile.ZipFile(ARCHIVE) as archive:
        archive.extractall(folder)
    return folder / TOP


@pytest.fixture(scope="module")
def installed_wheel(tmp_path_factory):
    """The wheel installed by pip as for the host's Python on Windows."""
    folder = tmp_path_factory.mktemp("site-packages")
    tag = WHEEL.name.split("-")[2]
    result = subprocess.run(
        [sys.executable, "-m", "pip", "install", "--no-index", "--no-deps", "--only-binary=:all:",
         "--platform", "win_amd64", "--implementation", "cp", "--python-version", tag[2:],
         "--abi", tag, "--target", folder, WHEEL], capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stdout + result.stderr
    return folder


def module_of(unpacked, installed_wheel, package):
    if package == "archive":
        return unpacked / "Orvanta.pyd"
    modules = list(installed_wheel.glob("Orvanta.*.pyd"))
    assert len(modules) == 1, modules
    return modules[0]


def test_the_archive_holds_exactly_the_files_under_one_folder():
    with zipfile.ZipFile(ARCHIVE) as archive:
        names = {n for n in archive.namelist() if not n.endswith("/")}
    assert names == {f"{TOP}/{name}" for name in FILES}


# Words of the build that a user of the host has no use for.
BUILD_WORDS = ["mingw", "dlltool", "vcpkg", "cmake", "ctest", "wine", "pybind11", "debian",
               "msvc", "visual studio", "compiler", "header", ".cc", "build/", "build\\",
               "/work", "github"]


def check_readme_for_windows_users(readme, note):
    """README-Windows.txt tells a user of the host on Windows what the archive
    holds, where each file goes, how to choose Orvanta in the host and fill in
    its fields, and one way to check the install, the same as INSTALL.txt's;
    it holds no build notes and no path of the build tree."""
    sections = re.findall(r"^(\S.*)\n-+\n", readme, re.M)
    assert sections == ["What the archive holds", "Where each file goes",
                        "Choosing Orvanta in the host", "Checking the install"], sections
    for name in FILES:
        assert name.replace("/", "\\") in readme, f"README-Windows.txt does not name {name}"
    assert 'choose "Orvanta"' in readme
    for field in ("prog", "mode", "pause", "casino", "table", "currency", "base unit",
                  "starting balance", "goal", "loss limit", "e-mail address",
                  "live statistics"):
        assert field in readme, f"README-Windows.txt does not tell the field {field!r}"
    [check] = re.findall(r"^ +(python -c .*)$", note, re.M)
    assert re.findall(r"^ +(python -c .*)$", readme, re.M) == [check]
    assert VERSION in readme and PYTHON_DLL in readme
    lower = readme.lower()
    found = [word for word in BUILD_WORDS if word in lower]
    assert not found, f"README-Windows.txt names the build: {found}"
    assert not re.search(r"[A-Za-z]:\\|(^|\s)/\w", readme, re.M), "a path of a machine"


def test_the_text_files_are_windows_texts_of_the_licence_the_readme_and_the_note(unpacked):
    texts = {}
    for name in TEXTS:
        data = (unpacked / name).read_bytes()
        assert data.count(b"\n") == data.count(b"\r\n") > 0, f"{name}: not CR LF throughout"
        texts[name] = data.decode("utf-8").replace("\r\n", "\n")
    assert texts["LICENSE.txt"] == (SOURCE / "LICENSE").read_text(encoding="utf-8")
    assert "Copyright (c) 2026 Orvanta" in texts["LICENSE.txt"]

    check_readme_for_windows_users(texts["README-Windows.txt"], texts["INSTALL.txt"])

    note = texts["INSTALL.txt"]
    for name in FILES:
        assert name.replace("/", "\\") in note, f"INSTALL.txt does not say where {name} goes"
    assert VERSION in note and PYTHON_DLL in note and "@" not in note


def test_the_wheel_holds_the_module_its_stub_package_and_the_metadata(installed_wheel):
    tag = "cp" + PYTHON_DLL.removeprefix("python").split(".")[0]
    assert WHEEL.name == f"Orvanta-{VERSION}-{tag}-{tag}-win_amd64.whl"
    with zipfile.ZipFile(WHEEL) as wheel:
        names = set(wheel.namelist())
        dist_info = f"Orvanta-{VERSION}.dist-info"
        assert names == {f"Orvanta.{tag}-win_amd64.pyd", "Orvanta-stubs/__init__.pyi",
                         *(f"{dist_info}/{n}" for n in
                           ("LICENSE", "METADATA", "WHEEL", "RECORD", "top_level.txt"))}
        metadata = wheel.read(f"{dist_info}/METADATA").decode()
        assert wheel.read(f"{dist_info}/LICENSE").decode() == (SOURCE / "LICENSE").read_text()
        assert f"Tag: {tag}-{tag}-win_amd64" in wheel.read(f"{dist_info}/WHEEL").decode()
        stub = wheel.read("Orvanta-stubs/__init__.pyi").decode()
    assert stub == (SOURCE / "python" / "Orvanta.pyi").read_text()
    assert {"Name: Orvanta", f"Version: {VERSION}", "License: MIT",
            "Home-page: https://orvanta.example",
            "Author-email: Orvanta <support@orvanta.example>",
            # The one Python that the module is built for.
            f"Requires-Python: =={tag[2]}.{tag[3:]}.*"} <= set(metadata.splitlines())
    assert re.search(r"^Summary: \S", metadata, re.M)
    # pip checked the RECORD's hashes as it installed.
    assert (installed_wheel / dist_info / "RECORD").is_file()
    assert (installed_wheel / "Orvanta-stubs" / "__init__.pyi").read_text() == stub


BINARIES = [("archive", "Orvanta.pyd"), ("archive", "bin/orvanta.exe"),
            ("archive", "bin/Add_strategy_Orvanta.exe"), ("wheel", "Orvanta.pyd")]


@pytest.mark.parametrize("package, name", BINARIES)
def test_a_binary_needs_no_dll_beside_it_and_carries_no_debugging_information(
        unpacked, installed_wheel, package, name):
    path = module_of(unpacked, installed_wheel, package) if name == "Orvanta.pyd" else \
        unpacked / name
    sections = subprocess.run([OBJDUMP, "-h", path], capture_output=True, text=True,
                              check=True).stdout
    assert ".debug_" not in sections, f"{package}: {name} is not stripped"
    imports = check_python_module.imports_by_dll(check_python_module.pe_headers(OBJDUMP, path))
    assert imports, f"{name}: no import table read"
    foreign = {dll for dll in imports
               if dll.lower() not in check_python_module.SYSTEM_DLLS and dll != PYTHON_DLL}
    assert not foreign, f"{name} needs {sorted(foreign)} beside it"
    assert (PYTHON_DLL in imports) == name.endswith(".pyd"), sorted(imports)


@pytest.mark.parametrize("package", ["archive", "wheel"])
def test_the_module_passes_the_windows_suites_checks_and_loads(unpacked, installed_wheel,
                                                               package):
    module = module_of(unpacked, installed_wheel, package)
    include_dirs = os.environ["ORVANTA_PYTHON_INCLUDE_DIRS"].split(":")
    checked = subprocess.run(
        [sys.executable, SOURCE / "tests" / "windows" / "check_python_module.py",
         "--objdump", OBJDUMP, "--python-dll", PYTHON_DLL, "--module", module,
         *include_dirs], capture_output=True, text=True, timeout=120)
    assert checked.returncode == 0, checked.stdout + checked.stderr
    loaded = subprocess.run(
        [WINE, os.environ["ORVANTA_LOADER"], os.environ["ORVANTA_PYTHON_DLL_STANDIN"],
         module], capture_output=True, text=True, timeout=120,
        stdin=subprocess.DEVNULL)
    assert loaded.returncode == 0, loaded.stdout + loaded.stderr


@pytest.mark.parametrize("program, option, answer", [
    ("orvanta.exe", "-V", f"orvanta {VERSION}"),
    ("Add_strategy_Orvanta.exe", "--version", VERSION),
])
def test_a_program_runs_from_the_unpacked_archive(unpacked, program, option, answer):
    result = subprocess.run([WINE, unpacked / "bin" / program, option], capture_output=True,
                            text=True, timeout=120, stdin=subprocess.DEVNULL)
    assert result.returncode == 0, result.stderr
    assert answer in result.stdout.strip(), result.stdout
