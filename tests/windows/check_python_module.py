"""Checks the built Orvanta.pyd as the host's Python on Windows will see it.

    check_python_module.py --objdump OBJDUMP --python-dll python311.dll
        --module Orvanta.pyd INCLUDE_DIR...

- a 64-bit PE DLL (PE32+, x86-64) whose only export is PyInit_Orvanta;
- it imports from the Python DLL, and otherwise only from DLLs that every
  Windows has (no runtime DLL of the compiler: libstdc++, libgcc,
  winpthread are linked in);
- every symbol that it imports from the Python DLL is declared as exported
  API (PyAPI_FUNC or PyAPI_DATA) by the headers of that Python version;
- none of them hands a C runtime object across: no function whose
  declaration has a FILE *, none that reads the C runtime's errno;
- the headers use no long double, whose size differs between mingw and MSVC.

Prints every failed check and exits with status 1 if there is one.
"""

import argparse
import pathlib
import re
import subprocess
import sys

# DLLs that every 64-bit Windows has (besides the host's Python DLL).
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "advapi32.dll", "gdi32.dll", "shell32.dll", "ole32.dll",
    "ntdll.dll", "ws2_32.dll", "msvcrt.dll",
}

# Python functions that read errno of Python's own C runtime, which the
# module's C runtime does not set.
ERRNO_READERS = re.compile(r"^PyErr_SetFromErrno|^PyErr_SetExcFromErrno")


def pe_headers(objdump, module):
    return subprocess.run([objdump, "-p", str(module)], check=True, capture_output=True,
                          text=True).stdout


def imports_by_dll(dump):
    """{dll name: [symbol, ...]} from objdump -p's import tables."""
    imports = {}
    current = None
    for line in dump.splitlines():
        dll = re.match(r"^\s*DLL Name: (\S+)", line)
        if dll:
            current = imports.setdefault(dll.group(1), [])
            continue
        if current is None:
            continue
        symbol = re.match(r"^\s*[0-9a-f]+\s+\d+\s+(\S+)\s*$", line)
        if symbol:
            current.append(symbol.group(1))
        elif not line.strip() or line.lstrip().startswith("vma:"):
            if not line.strip():
                current = None
    return imports


def exports(dump):
    table = dump.split("[Ordinal/Name Pointer] Table", 1)
    if len(table) < 2:
        return []
    return re.findall(r"^\s*\[\s*\d+\]\s+(\S+)\s*$", table[1].split("\n\n", 1)[0], re.M)


def header_text(include_dirs):
    texts = []
    for include_dir in include_dirs:
        for header in sorted(pathlib.Path(include_dir).rglob("*.h")):
            # Comments out, so that a name in prose does not count as declared.
            text = header.read_text(encoding="utf-8", errors="replace")
            texts.append(re.sub(r"/\*.*?\*/", " ", text, flags=re.S))
    return "\n".join(texts)


def declaration(headers, name):
    """The text of the PyAPI_FUNC/PyAPI_DATA declaration of `name`, or None."""
    match = re.search(
        r"PyAPI_(?:FUNC|DATA)\s*\([^;{}]*?\)[\s*]*\(?\s*\*?\s*" + re.escape(name) +
        r"\b[^;{}]*;", headers)
    return match.group(0) if match else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--python-dll", required=True)
    parser.add_argument("--module", required=True, type=pathlib.Path)
    parser.add_argument("include_dirs", nargs="+")
    args = parser.parse_args()

    failures = []
    dump = pe_headers(args.objdump, args.module)
    if not re.search(r"^Magic\s+020b\s+\(PE32\+\)", dump, re.M):
        failures.append("not a 64-bit (PE32+) image")
    characteristics = dump.split("Characteristics", 1)[1].split("\n\n", 1)[0] if (
        "Characteristics" in dump) else ""
    if not re.search(r"^\s+DLL$", characteristics, re.M):
        failures.append("not a DLL")
    machine = subprocess.run([args.objdump, "-f", str(args.module)], check=True,
                             capture_output=True, text=True).stdout
    if "architecture: i386:x86-64" not in machine:
        failures.append("not built for x86-64")

    exported = exports(dump)
    stem = args.module.name.split(".")[0]
    if exported != [f"PyInit_{stem}"]:
        failures.append(f"exports {exported or 'nothing'} instead of PyInit_{stem} alone")

    imports = imports_by_dll(dump)
    python_dll = next((dll for dll in imports if dll.lower() == args.python_dll.lower()), None)
    if python_dll is None:
        failures.append(f"imports nothing from {args.python_dll}")
    foreign = [dll for dll in imports
               if dll != python_dll and dll.lower() not in SYSTEM_DLLS]
    if foreign:
        failures.append("imports from DLLs that Windows does not have: " + ", ".join(foreign))

    headers = header_text(args.include_dirs)
    if re.search(r"\blong\s+double\b", headers):
        failures.append("the Python headers use long double (16 bytes with mingw, 8 with MSVC)")
    for name in imports.get(python_dll, []) if python_dll else []:
        declared = declaration(headers, name)
        if declared is None:
            failures.append(f"{python_dll} does not export {name}: no PyAPI declaration")
        elif re.search(r"\bFILE\s*\*", declared):
            failures.append(f"{name} passes a FILE * between two C runtimes: {declared}")
        elif ERRNO_READERS.match(name):
            failures.append(f"{name} reads errno of Python's C runtime, not the module's")

    for failure in failures:
        print(f"{args.module.name}: {failure}")
    if not failures:
        print(f"{args.module.name}: a 64-bit DLL exporting PyInit_{stem}; imports from "
              + ", ".join(f"{dll} ({len(symbols)})" for dll, symbols in imports.items()))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
