#!/usr/bin/env python3
"""Generates the C++ of a set of remote interface descriptions (see README.md)."""

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from idlgen.errors import DescriptionError  # noqa: E402
from idlgen.formatting import format_cpp  # noqa: E402
from idlgen.generate import generated_files, write_files  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--set", required=True, help="name of the set, e.g. quarn")
    parser.add_argument("--output", required=True, help="folder for include/ and src/")
    parser.add_argument("--source-root", help="descriptions are named relative to this folder")
    parser.add_argument("--stamp", help="file touched after a successful run")
    parser.add_argument("--clang-format", required=True, help="the clang-format program")
    parser.add_argument("--style", required=True, help="the project's .clang-format file")
    parser.add_argument("descriptions", nargs="+", help=".iface and .types files")
    arguments = parser.parse_args()
    try:
        files = generated_files(arguments.set, arguments.descriptions, arguments.source_root)
    except DescriptionError as error:
        print(f"idlgen: {error}", file=sys.stderr)
        return 1
    write_files(format_cpp(files, arguments.clang_format, arguments.style), arguments.output)
    if arguments.stamp:
        Path(arguments.stamp).touch()
    return 0


if __name__ == "__main__":
    sys.exit(main())
