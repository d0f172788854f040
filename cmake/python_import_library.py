"""Makes the import library of a Windows Python DLL for the objects of a module.

    python_import_library.py --nm NM --dlltool DLLTOOL --dll python311.dll
        --objects LIST --def OUT.def --library OUT.dll.a INCLUDE_DIR...

The Python symbols that the objects leave undefined (through __imp_<name>,
as the headers declare them dllimport) are written to a .def file for the
DLL; a symbol that the headers declare with PyAPI_DATA is marked DATA, so
that no call thunk is made for it. dlltool makes the import library from
the .def file. A symbol that the headers do not declare as the DLL's API
stops the build: the DLL would lack it and the import would fail on the
host's machine.
"""

import argparse
import pathlib
import re
import subprocess
import sys

PYTHON_SYMBOL = re.compile(r"^_{0,2}Py[A-Za-z0-9_]*$")


def declared_api(include_dirs):
    """{name: 'FUNC' or 'DATA'} of every PyAPI_FUNC/PyAPI_DATA declaration."""
    declaration = re.compile(
        r"PyAPI_(FUNC|DATA)\s*\(((?:[^()]|\([^()]*\))*)\)\s*"  # PyAPI_FUNC(type)
        r"(?:Py_DEPRECATED\([^)]*\)\s*)?"
        r"[\s*]*\(?\s*\*?\s*([A-Za-z_][A-Za-z0-9_]*)")  # name, or (*name) of a pointer
    api = {}
    for include_dir in include_dirs:
        for header in pathlib.Path(include_dir).rglob("*.h"):
            text = header.read_text(encoding="utf-8", errors="replace")
            for kind, _, name in declaration.findall(text):
                api.setdefault(name, kind)
    return api


def undefined_python_symbols(nm, objects):
    out = subprocess.run([nm, "--undefined-only", "--format=posix", *objects],
                         check=True, capture_output=True, text=True).stdout
    symbols = set()
    for line in out.splitlines():
        fields = line.split()
        if not fields:
            continue
        name = fields[0].removeprefix("__imp_")
        if PYTHON_SYMBOL.match(name):
            symbols.add(name)
    return sorted(symbols)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", required=True)
    parser.add_argument("--dlltool", required=True)
    parser.add_argument("--dll", required=True)
    parser.add_argument("--objects", required=True, type=pathlib.Path)
    parser.add_argument("--def", dest="def_file", required=True, type=pathlib.Path)
    parser.add_argument("--library", required=True)
    parser.add_argument("include_dirs", nargs="+")
    args = parser.parse_args()

    objects = [line for line in args.objects.read_text().splitlines() if line.strip()]
    api = declared_api(args.include_dirs)
    symbols = undefined_python_symbols(args.nm, objects)
    unknown = [name for name in symbols if name not in api]
    if unknown:
        sys.exit(f"python_import_library: not declared as API of {args.dll} by its headers: "
                 + ", ".join(unknown))
    if not symbols:
        sys.exit("python_import_library: the objects use no Python symbol")

    lines = [f"LIBRARY {args.dll}", "EXPORTS"]
    lines += [f"    {name}" + (" DATA" if api[name] == "DATA" else "") for name in symbols]
    args.def_file.write_text("\n".join(lines) + "\n")
    subprocess.run([args.dlltool, "--input-def", str(args.def_file), "--dllname", args.dll,
                    "--output-lib", args.library], check=True)


if __name__ == "__main__":
    main()
