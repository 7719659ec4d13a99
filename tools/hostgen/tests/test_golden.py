"""The generator's whole output for the fixture tables, against the kept golden files.

After an intended change of the output: python3 tools/hostgen/tests/test_golden.py --update
"""

import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))

from tests.fixture_set import ROOT, formatted_output, rows_not_named  # noqa: E402  (sets the path)
from idlgen.generate import write_files  # noqa: E402

GOLDEN = HERE / "golden"


def golden_files():
    return {str(path.relative_to(GOLDEN))[: -len(".golden")]: path.read_text(encoding="utf-8")
            for path in GOLDEN.rglob("*.golden")}


class GoldenTest(unittest.TestCase):
    def test_output_equals_golden_files(self):
        produced = formatted_output()
        golden = golden_files()
        self.assertEqual(sorted(produced), sorted(golden))
        for name, text in produced.items():
            with self.subTest(file=name):
                self.assertEqual(text, golden[name])


class FixtureOutputTest(unittest.TestCase):
    """What the golden files must keep showing, stated so that an update cannot lose it."""

    def setUp(self):
        self.files = formatted_output()

    def test_generated_files_include_the_header_of_the_report_table(self):
        for name in ["include/session/recording_viewer_reports.h",
                     "src/session/servants/viewer_handler_events.cpp"]:
            with self.subTest(file=name):
                self.assertIn('#include "session/viewer_reports.h"', self.files[name])
                self.assertNotIn("plugin_actions", self.files[name])

    def test_an_overloaded_forward_calls_the_overload_its_row_matched(self):
        forwards = self.files["src/session/viewer_manager_forwards.cpp"]
        self.assertIn("target->Zoom(static_cast<std::int32_t>(percent));", forwards)
        self.assertIn("target->Zoom(factor);", forwards)

    def test_an_integer_out_value_reaches_the_caller_only_on_a_true_result(self):
        forwards = self.files["src/session/pad_manager_forwards.cpp"]
        self.assertIn("std::int32_t flagsRead = 0;\n"
                      "    if (!target || !target->GetLabel(index, label, flagsRead)) {\n"
                      "        return false;\n"
                      "    }\n"
                      "    flags = flagsRead;\n", forwards)
        self.assertIn("target->GetState(shown, level, scale, size)", forwards)

    def test_a_forward_passes_its_fixed_values_first(self):
        forwards = self.files["src/session/pad_manager_forwards.cpp"]
        self.assertIn("target->Count(true, countRead)", forwards)
        self.assertIn("target->Count(false, countRead)", forwards)

    def test_commands_call_the_manager_their_table_names(self):
        self.assertIn("(fix::Manager& manager)", self.files["src/host/facade/commands.cpp"])

    def test_every_generated_definition_names_its_row(self):
        self.assertEqual(rows_not_named(self.files, ROOT), [])


if __name__ == "__main__":
    if sys.argv[1:] == ["--update"]:
        for old in GOLDEN.rglob("*.golden"):
            old.unlink()
        write_files({f"{name}.golden": text for name, text in formatted_output().items()}, GOLDEN)
    else:
        unittest.main()
