"""The .deb as a Debian user gets it: its control fields and files, lintian's
verdict, and the programs and the module run from it.

Environment: ORVANTA_DEB (the package), ORVANTA_VERSION (CMake's project
version), ORVANTA_HOST_FAKES (the host's modules that the import binds)."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

DEB = pathlib.Path(os.environ["ORVANTA_DEB"])
VERSION = os.environ["ORVANTA_VERSION"]
FAKES = os.environ["ORVANTA_HOST_FAKES"]
SOURCE = pathlib.Path(__file__).resolve().parents[2]
SUFFIX = subprocess.run([sys.executable, "-c", "import sysconfig; print(sysconfig.get_config_var("
                         "'EXT_SUFFIX'))"], capture_output=True, text=True,
                        check=True).stdout.strip()
DIST = "usr/lib/python3/dist-packages"

# Every file of the package, with its mode.
FILES = {
    "usr/bin/orvanta": 0o755,
    "usr/bin/Add_strategy_Orvanta": 0o755,
    f"{DIST}/Orvanta{SUFFIX}": 0o644,
    f"{DIST}/Orvanta.pyi": 0o644,
    f"{DIST}/Orvanta-stubs/__init__.pyi": 0o644,
    "usr/share/man/man1/orvanta.1.gz": 0o644,
    "usr/share/man/man1/Add_strategy_Orvanta.1.gz": 0o644,
    "usr/share/bash-completion/completions/orvanta": 0o644,
    "usr/share/doc/orvanta/copyright": 0o644,
    "usr/share/doc/orvanta/changelog.Debian.gz": 0o644,
}

# lintian's tags that this package may carry, each with why.
TOLERATED_TAGS = {
    # The changelog's first entry closes no bug of Debian's: the package is
    # not uploaded to Debian, so there is no request for packaging to close.
    "initial-upload-closes-no-bugs",
}


def dpkg_deb(*arguments):
    return subprocess.run(["dpkg-deb", *arguments], capture_output=True, text=True,
                          check=True).stdout


@pytest.fixture(scope="module")
def root(tmp_path_factory):
    """The package unpacked into a scratch root."""
    folder = tmp_path_factory.mktemp("root")
    dpkg_deb("-x", str(DEB), str(folder))
    return folder


def test_the_control_fields():
    fields = {name: dpkg_deb("-f", str(DEB), name).strip()
              for name in ("Package", "Version", "Architecture", "Depends", "Maintainer",
                           "Description")}
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                          check=True).stdout.strip()
    assert fields["Package"] == "orvanta"
    assert fields["Version"] == f"{VERSION}-1"
    assert fields["Architecture"] == arch
    assert fields["Maintainer"]
    # The libraries that dpkg-shlibdeps found, and the python3 that loads the module.
    depends = {re.sub(r" \(.*", "", d) for d in fields["Depends"].split(", ")}
    assert {"libc6", "libstdc++6", "libx11-6", "libxtst6", "python3"} <= depends, fields
    minor = sys.version_info.minor
    assert f"python3 (<< 3.{minor + 1})" in fields["Depends"]
    assert f"python3 (>= 3.{minor}~)" in fields["Depends"]
    assert len(fields["Description"].splitlines()) > 1, "no long description"


def test_the_files_and_their_modes():
    files = {}
    for line in dpkg_deb("-c", str(DEB)).splitlines():
        mode, _, _, _, _, name = line.split(None, 5)
        if not mode.startswith("d"):
            files[name.removeprefix("./")] = mode
    assert set(files) == set(FILES)
    for name, mode in FILES.items():
        expected = "-" + "".join("rwx"[i % 3] if mode & (1 << (8 - i)) else "-"
                                 for i in range(9))
        assert files[name] == expected, name


def test_the_copyright_is_the_licence_and_the_stubs_are_the_stub(root):
    assert (root / "usr/share/doc/orvanta/copyright").read_text() == \
        (SOURCE / "LICENSE").read_text()
    stub = (SOURCE / "python" / "Orvanta.pyi").read_text()
    assert (root / DIST / "Orvanta.pyi").read_text() == stub
    assert (root / DIST / "Orvanta-stubs/__init__.pyi").read_text() == stub


def test_lintian_finds_no_error_and_only_the_tolerated_warnings():
    if shutil.which("lintian") is None:
        pytest.skip("no lintian (Debian package lintian, in scripts/debian-packages.txt)")
    result = subprocess.run(["lintian", "--no-tag-display-limit", str(DEB)], capture_output=True,
                            text=True)
    # lintian fails on an error, and on a package that it cannot read.
    assert result.returncode == 0, result.stdout + result.stderr
    tags = re.findall(r"^([EWX]): orvanta(?: \w+)?: (\S+)", result.stdout, re.M)
    assert {tag for _, tag in tags} <= TOLERATED_TAGS, result.stdout


def test_the_programs_run_from_the_unpacked_package(root):
    for program, output in (("orvanta", f"orvanta {VERSION}"),
                            ("Add_strategy_Orvanta", VERSION)):
        result = subprocess.run([root / "usr/bin" / program, "--version"], capture_output=True,
                                text=True, timeout=60)
        assert result.returncode == 0, result.stderr
        assert output in result.stdout, (program, result.stdout)
    short = subprocess.run([root / "usr/bin/orvanta", "-V"], capture_output=True, text=True,
                           timeout=60)
    assert short.stdout.strip() == f"orvanta {VERSION}"


def test_python_imports_the_module_from_the_unpacked_package(root):
    script = "import Orvanta; print(Orvanta.__file__); print(Orvanta.__version__)"
    result = subprocess.run(
        [sys.executable, "-c", script], capture_output=True, text=True, timeout=60,
        env=dict(os.environ, PYTHONPATH=f"{root / DIST}:{FAKES}"), cwd=root)
    assert result.returncode == 0, result.stderr
    path, version = result.stdout.split()
    assert pathlib.Path(path) == root / DIST / f"Orvanta{SUFFIX}"
    assert version == VERSION
