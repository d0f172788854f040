"""The CMake build of the module Orvanta, as setuptools' build_ext.

The module is built by CMake (target orvanta_python) in its own folder,
build/wheel, or in an existing configured build tree named by
ORVANTA_CMAKE_BUILD_DIR (the tests reuse build/default this way). CMake
installs it, stripped, with its type stub as the stub-only package
Orvanta-stubs (where type checkers look for the types of a module that is not
Python), and both are copied to where setuptools puts an extension.
"""

import os
import re
import shutil
import sys
import sysconfig
import tomllib
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = Path(__file__).resolve().parent


def project_version() -> str:
    text = (SOURCE / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"^project\(Orvanta VERSION ([0-9]+\.[0-9]+\.[0-9]+)", text, re.M)
    if not match:
        raise RuntimeError("CMakeLists.txt holds no project(Orvanta VERSION X.Y.Z)")
    return match.group(1)


def home_page() -> str:
    """pyproject.toml's home page, also as the Home-page field that pip show shows."""
    with open(SOURCE / "pyproject.toml", "rb") as file:
        return tomllib.load(file)["project"]["urls"]["Homepage"]


def cmake_build_dir() -> Path:
    given = os.environ.get("ORVANTA_CMAKE_BUILD_DIR")
    return Path(given).resolve() if given else SOURCE / "build" / "wheel"


class CMakeBuild(build_ext):
    def run(self) -> None:
        # The wheel takes all of build_lib: nothing of an earlier build stays.
        shutil.rmtree(self.build_lib, ignore_errors=True)
        super().run()

    def build_extension(self, ext: Extension) -> None:
        build_dir = cmake_build_dir()
        if not (build_dir / "CMakeCache.txt").exists():
            if os.environ.get("ORVANTA_CMAKE_BUILD_DIR"):
                raise RuntimeError(f"ORVANTA_CMAKE_BUILD_DIR: {build_dir} is no configured "
                                   f"CMake build")
            generator = ["-G", "Ninja"] if shutil.which("ninja") else []
            self.spawn(["cmake", "-S", str(SOURCE), "-B", str(build_dir), *generator,
                        "-DCMAKE_BUILD_TYPE=Release", "-DORVANTA_BUILD_TESTS=OFF",
                        "-DORVANTA_BUILD_BENCHMARKS=OFF",
                        f"-DPython3_EXECUTABLE={sys.executable}"])
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        self.spawn(["cmake", "--build", str(build_dir), "--target", "orvanta_python", "-j", jobs])

        # CMake's install of the module, stripped, is what the wheel takes.
        stage = build_dir / "wheel-stage"
        shutil.rmtree(stage, ignore_errors=True)
        self.spawn(["cmake", "--install", str(build_dir), "--component", "python",
                    "--prefix", str(stage), "--strip"])
        suffix = sysconfig.get_config_var("EXT_SUFFIX")
        modules = list(stage.rglob(f"Orvanta{suffix}"))
        if len(modules) != 1:
            found = sorted(p.name for p in stage.rglob("Orvanta.*"))
            raise RuntimeError(f"the build in {build_dir} made no Orvanta{suffix} for this "
                               f"Python, but {', '.join(found) or 'no module'}: it was "
                               f"configured for another Python")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(modules[0], target)
        # There are no Python sources for build_py: the stub package, which
        # CMake installs beside the module, comes with the extension.
        stubs = Path(self.build_lib) / "Orvanta-stubs"
        stubs.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(modules[0].parent / "Orvanta-stubs" / "__init__.pyi",
                        stubs / "__init__.pyi")


# setuptools writes its own files (egg-info, build/) there, not into the sources.
cmake_build_dir().mkdir(parents=True, exist_ok=True)

setup(
    version=project_version(),
    # An extension module runs on the Python it is built for alone.
    python_requires=f"=={sys.version_info.major}.{sys.version_info.minor}.*",
    url=home_page(),
    packages=[],
    py_modules=[],
    ext_modules=[Extension("Orvanta", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": str(cmake_build_dir() / "setuptools")},
             "egg_info": {"egg_base": str(cmake_build_dir())}},
    zip_safe=False,
)
