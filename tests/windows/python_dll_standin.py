"""Writes the C++ source of a stand-in for the Python DLL from its .def file.

    python_dll_standin.py PYTHON311.DEF OUT.cc

The stand-in exports every name of the .def file, functions that end the
process if called and zeroed data, so that Windows' loader can load the
module beside it as CPython's DLL would let it: every import resolved, the
module's own start-up run. It is not a Python: nothing may call into it.
"""

import pathlib
import sys

definition, output = map(pathlib.Path, sys.argv[1:])
lines = ["// Made by tests/windows/python_dll_standin.py; do not edit.",
         "#include <cstdio>", "#include <cstdlib>", "", "extern \"C\" {"]
names = []
for line in definition.read_text().splitlines():
    fields = line.split()
    if not fields or fields[0] in ("LIBRARY", "EXPORTS"):
        continue
    name = fields[0]
    names.append(name)
    if fields[1:] == ["DATA"]:
        lines.append(f"alignas(64) __declspec(dllexport) unsigned char {name}[4096];")
    else:
        lines.append(f"__declspec(dllexport) void {name}() {{ std::fputs(\"{name} called\\n\", "
                     "stderr); std::abort(); }")
lines.append("}")
if not names:
    sys.exit(f"python_dll_standin: {definition} exports nothing")
output.write_text("\n".join(lines) + "\n")
