"""Makes the wheel of the Windows module Orvanta.pyd for the host's CPython,
as pip on Windows installs it: the module, stripped, its stub as the stub-only
package Orvanta-stubs, and the metadata of pyproject.toml with the project's
version. The wheel's RECORD and name come from `python3 -m wheel pack`.

    packaging_windows_wheel.py --module Orvanta.pyd --strip STRIP --stub Orvanta.pyi
        --license LICENSE --pyproject pyproject.toml --version X.Y.Z
        --python-version 3.11 --out DIR
"""

import argparse
import pathlib
import shutil
import subprocess
import sys
import tempfile
import tomllib


def metadata(project, version, python_version):
    """The wheel's METADATA, with the fields that setuptools writes on Linux:
    the one Python that the module is built for as Requires-Python."""
    lines = ["Metadata-Version: 2.1", f"Name: {project['name']}", f"Version: {version}",
             f"Summary: {project['description']}",
             f"Home-page: {project['urls']['Homepage']}"]
    lines += [f"Author-email: {a['name']} <{a['email']}>" for a in project.get("authors", [])]
    lines.append(f"License: {project['license']['text']}")
    lines += [f"Project-URL: {name}, {url}" for name, url in project.get("urls", {}).items()]
    lines += [f"Classifier: {c}" for c in project.get("classifiers", [])]
    lines.append(f"Requires-Python: =={python_version}.*")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    for option in ("module", "strip", "stub", "license", "pyproject", "version",
                   "python-version", "out"):
        parser.add_argument(f"--{option}", required=True)
    args = parser.parse_args()
    major, minor = args.python_version.split(".")
    tag = f"cp{major}{minor}"
    project = tomllib.loads(pathlib.Path(args.pyproject).read_text(encoding="utf-8"))["project"]
    name = project["name"]
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    for old in out.glob(f"{name}-*-win_amd64.whl"):
        old.unlink()

    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch) / f"{name}-{args.version}"
        dist_info = root / f"{name}-{args.version}.dist-info"
        (root / f"{name}-stubs").mkdir(parents=True)
        dist_info.mkdir()
        # The pyd's name as CPython's importer on Windows takes it.
        module = root / f"{name}.{tag}-win_amd64.pyd"
        subprocess.run([args.strip, "-o", str(module), args.module], check=True)
        shutil.copyfile(args.stub, root / f"{name}-stubs" / "__init__.pyi")
        shutil.copyfile(args.license, dist_info / "LICENSE")
        (dist_info / "METADATA").write_text(metadata(project, args.version, args.python_version), encoding="utf-8")
        (dist_info / "WHEEL").write_text(
            "Wheel-Version: 1.0\nGenerator: Orvanta packaging_windows_wheel.py\n"
            f"Root-Is-Purelib: false\nTag: {tag}-{tag}-win_amd64\n", encoding="utf-8")
        (dist_info / "top_level.txt").write_text(f"{name}\n", encoding="utf-8")
        subprocess.run([sys.executable, "-m", "wheel", "pack", "--dest-dir", str(out), str(root)],
                       check=True, stdout=subprocess.DEVNULL)
    made = list(out.glob(f"{name}-{args.version}-{tag}-{tag}-win_amd64.whl"))
    if len(made) != 1:
        sys.exit(f"packaging_windows_wheel.py: no wheel {name}-{args.version}-{tag}-{tag}-"
                 f"win_amd64.whl in {out}")
    print(made[0])


if __name__ == "__main__":
    main()
