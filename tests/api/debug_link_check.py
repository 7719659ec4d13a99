#!/usr/bin/env python3
"""A shipped DLL is stripped and names its debug file: it has no debug sections and no symbol
table, its .gnu_debuglink names the file beside it by its checksum, and that file holds the
debug information."""

import struct
import sys
import zlib
from pathlib import Path

from pe_file import PeFile


def faults(dll_path):
    dll = PeFile(dll_path)
    problems = [f"debug section {name} left in {dll.path.name}" for name in dll.sections
                if name.startswith(".debug")]
    # The section name .gnu_debuglink needs a string table, which an empty symbol table leads.
    symbols = struct.unpack_from("<I", dll.data, struct.unpack_from("<I", dll.data, 0x3C)[0] + 16)
    if symbols[0] != 0:
        problems.append(f"{dll.path.name} keeps {symbols[0]} symbols")
    link = dll.section(".gnu_debuglink")
    if link is None:
        return problems + [f"{dll.path.name} has no .gnu_debuglink"]
    name = link[:link.index(b"\0")].decode("ascii")
    crc = struct.unpack_from("<I", link, (len(name) + 4) // 4 * 4)[0]
    debug = dll.path.parent / name
    if not debug.is_file():
        return problems + [f"the debug file {name} is not beside {dll.path.name}"]
    if zlib.crc32(debug.read_bytes()) != crc:
        problems.append(f"{name} is not the debug file {dll.path.name} was stripped of")
    if ".debug_info" not in PeFile(debug).sections:
        problems.append(f"{name} holds no debug information")
    return problems


def main():
    problems = faults(Path(sys.argv[1]))
    for problem in problems:
        print(problem)
    if not problems:
        print(f"{Path(sys.argv[1]).name}: stripped, its symbols in the file it names")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
