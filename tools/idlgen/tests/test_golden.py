"""The generator's whole output for the fixture descriptions, against the kept golden files.

After an intended change of the output: python3 tools/idlgen/tests/test_golden.py --update
"""

import os
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))

from idlgen.formatting import format_cpp  # noqa: E402
from idlgen.generate import generated_files, write_files  # noqa: E402

ROOT = HERE.parent.parent.parent
FIXTURES = HERE / "fixtures"
GOLDEN = HERE / "golden"


def fixture_output():
    """The output as the build writes it: through clang-format with the project's style."""
    clang_format = shutil.which("clang-format")
    if clang_format is None:
        raise RuntimeError("the generator needs clang-format on the PATH")
    paths = sorted(FIXTURES.glob("*.iface")) + sorted(FIXTURES.glob("*.types"))
    return format_cpp(generated_files("shop", paths, ROOT), clang_format, ROOT / ".clang-format")


def golden_files():
    return {str(path.relative_to(GOLDEN))[: -len(".golden")]: path.read_text(encoding="utf-8")
            for path in GOLDEN.rglob("*.golden")}


class GoldenTest(unittest.TestCase):
    def test_output_equals_golden_files(self):
        produced = fixture_output()
        golden = golden_files()
        self.assertEqual(sorted(produced), sorted(golden))
        for name, text in produced.items():
            with self.subTest(file=name):
                self.assertEqual(text, golden[name])

    def test_unchanged_output_keeps_its_files(self):
        with tempfile.TemporaryDirectory() as folder:
            files = fixture_output()
            write_files(files, folder)
            header = Path(folder) / "include/shop/book.h"
            os.utime(header, ns=(1, 1))
            write_files(files, folder)
            self.assertEqual(header.stat().st_mtime_ns, 1)
            write_files({**files, "include/shop/book.h": "changed"}, folder)
            self.assertEqual(header.read_text(encoding="utf-8"), "changed")

if __name__ == "__main__":
    if sys.argv[1:] == ["--update"]:
        for old in GOLDEN.rglob("*.golden"):
            old.unlink()
        write_files({f"{name}.golden": text for name, text in fixture_output().items()}, GOLDEN)
    else:
        unittest.main()
