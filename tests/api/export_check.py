#!/usr/bin/env python3
"""Reads the library's export table and compares it with the public header: every function the
header declares is exported under its plain name, and the library exports no other C name; its
C++ names are those of the exported class (on ELF also instantiations of the standard library's
templates, which its default visibility exports)."""

import argparse
import re
import subprocess
import sys
from pathlib import Path

from pe_file import PeFile

DECLARATION = re.compile(r"QUARNIF_API\s[^;]*?\bQUARNIF_CALL\s+(\w+)\s*\(", re.S)
CLASS = "N5lmlib12QuarnManager"
STANDARD_LIBRARY = ("_ZNSt", "_ZNKSt", "_ZZNSt", "_ZZNKSt", "_ZSt", "_ZTISt", "_ZTSSt", "_ZTVSt")


def declared(header):
    return DECLARATION.findall(Path(header).read_text(encoding="utf-8"))


def elf_exports(path, nm):
    listing = subprocess.run([nm, "-D", "--defined-only", str(path)], capture_output=True,
                             text=True, check=True).stdout
    return [line.split()[-1] for line in listing.splitlines() if line.strip()]


def faults(names, header_names, strict):
    """What the export table and the header disagree on."""
    exported_c = {name for name in names if not name.startswith(("_Z", "__odr_asan"))}
    problems = [f"declared, not exported: {name}" for name in sorted(set(header_names) -
                                                                       exported_c)]
    problems += [f"exported, not declared: {name}" for name in sorted(exported_c -
                                                                      set(header_names))]
    for name in sorted(name for name in names if name.startswith("_Z")):
        if CLASS not in name and (strict or not name.startswith(STANDARD_LIBRARY)):
            problems.append(f"exported, not of the class: {name}")
    if len(header_names) != len(set(header_names)):
        problems.append("the header declares a function twice")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--header", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--nm", help="nm for an ELF library; without it the library is PE")
    arguments = parser.parse_args()
    header_names = declared(arguments.header)
    if arguments.nm:
        names = elf_exports(arguments.library, arguments.nm)
    else:
        names = PeFile(arguments.library).exports()
    problems = faults(names, header_names, strict=not arguments.nm)
    for problem in problems:
        print(problem)
    c_names = [name for name in names if not name.startswith(("_Z", "__odr_asan"))]
    print(f"{Path(arguments.library).name}: {len(names)} exports, {len(c_names)} C functions "
          f"({len(header_names)} declared), {len(names) - len(c_names)} C++ names")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
