#!/usr/bin/env python3
"""Generates the C++ of the host tables (see README.md)."""

import argparse
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "idlgen"))

from hostgen.generate import formatted, generated_files  # noqa: E402
from idlgen.errors import DescriptionError  # noqa: E402
from idlgen.generate import write_files  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--output", required=True, help="folder for include/ and src/")
    parser.add_argument("--source-root", required=True, help="tables are named relative to it")
    parser.add_argument("--stamp", help="file touched after a successful run")
    parser.add_argument("--descriptions", nargs="+", required=True, help=".iface and .types files")
    parser.add_argument("--tables", nargs="+", required=True, help="the host tables")
    parser.add_argument("--version", required=True, type=_version,
                        help="the library's version, major.minor.patch")
    parser.add_argument("--clang-format", required=True, help="the clang-format program")
    parser.add_argument("--style", required=True, help="the project's .clang-format file")
    parser.add_argument("--list", action="store_true",
                        help="print the generated files' relative paths, write nothing")
    arguments = parser.parse_args()
    try:
        files = generated_files(arguments.tables, arguments.descriptions, arguments.source_root,
                                arguments.version)
    except DescriptionError as error:
        print(f"hostgen: {error}", file=sys.stderr)
        return 1
    if arguments.list:
        print(";".join(sorted(files)))
        return 0
    write_files(formatted(files, arguments.clang_format, arguments.style), arguments.output)
    if arguments.stamp:
        Path(arguments.stamp).touch()
    return 0


def _version(text):
    if not re.match(r"^\d+\.\d+\.\d+$", text):
        raise argparse.ArgumentTypeError(f"'{text}' is not a version major.minor.patch")
    return text


if __name__ == "__main__":
    sys.exit(main())
