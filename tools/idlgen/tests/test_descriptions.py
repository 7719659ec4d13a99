"""Faults in descriptions are refused with their place; the model orders methods as described."""

import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

from idlgen.errors import DescriptionError  # noqa: E402
from idlgen.generate import read_set  # noqa: E402
from idlgen.model import build_model  # noqa: E402

OTHER = """
interface t::Other
count 1

methods
0 | "Ping" | two-way | none
"""

TYPES = """
enum t::Kind
A = 0

record t::Pair
String name
UInt32 number
"""


SECOND = """
interface t::Second
count 2

methods
0 | "Attach__IRt::Other" | two-way | Boolean
1 | "Detach"             | two-way | Boolean
"""


def model_of(text, name="t_thing.iface"):
    with tempfile.TemporaryDirectory() as folder:
        files = {name: text, "t_other.iface": OTHER, "t_second.iface": SECOND, "t.types": TYPES}
        for file_name, content in files.items():
            (Path(folder) / file_name).write_text(textwrap.dedent(content), encoding="utf-8")
        return build_model(*read_set(sorted(Path(folder).iterdir())))


def thing(header, rows):
    return f"interface t::Thing\n{header}\n\nmethods\n{rows}\n"


class FaultTest(unittest.TestCase):
    CASES = [
        ("no count", thing("", '0 | "A" | one-way | none'), "no 'count' line"),
        ("count off", thing("count 2", '0 | "A" | one-way | none'), "count 2, but"),
        ("tag gap", thing("count 2", '0 | "A" | one-way | none\n2 | "B" | one-way | none'),
         "tag 2 where tag 1"),
        ("unused beyond", thing("count 1\nunused 4", '0 | "A" | one-way | none'),
         "beyond the last row"),
        ("one-way result", thing("count 1", '0 | "A" | one-way | Boolean'), "must be two-way"),
        ("one-way output", thing("count 1", '0 | "A__Ol" | one-way | none'), "must be two-way"),
        ("no direction", thing("count 1", '0 | "A__l" | one-way | none'), "direction letter"),
        ("bad code", thing("count 1", '0 | "A__Ix" | one-way | none'), "unknown type code 'x'"),
        ("unknown name", thing("count 1", '0 | "A__IRt::Nope" | one-way | none'),
         "unknown type name 't::Nope'"),
        ("record parameter", thing("count 1", '0 | "A__IRt::Pair" | one-way | none'),
         "unknown type name 't::Pair'"),
        ("handle without 'handle of'", thing("count 1", '0 | "A" | two-way | t::Other'),
         "write 'handle of t::Other'"),
        ("enumeration result needs UInt32",
         thing("count 1", '0 | "A" | two-way | UInt32 t::Other'), "not a described enumeration"),
        ("backticked result", thing("count 1", '0 | "A" | two-way | `yg::Color`'),
         "unknown type name"),
        ("overloads ungrouped",
         thing("count 2", '0 | "A" | one-way | none\n1 | "A__Il" | one-way | none'),
         "need an 'overload' line"),
        ("overload order",
         thing("count 2\noverload 0 1", '0 | "A" | one-way | none\n1 | "A__Il" | one-way | none'),
         "last declared first"),
        ("overload of two names",
         thing("count 2\noverload 1 0", '0 | "A" | one-way | none\n1 | "B" | one-way | none'),
         "do not share one operation name"),
        ("reserved name", thing("count 1", '0 | "HandleMessage" | one-way | none'),
         "cannot be an operation name"),
        ("selector twice", thing("count 2", '0 | "A" | one-way | none\n1 | "A" | one-way | none'),
         "stands twice"),
        ("unquoted selector", thing("count 1", "0 | A | one-way | none"), "double quotes"),
        ("bad mode", thing("count 1", '0 | "A" | oneway | none'), "one-way or two-way"),
        ("missing column", thing("count 1", '0 | "A" | one-way'), "a method row is"),
        ("empty comment", thing("count 1", '0 | "A" | one-way | none |'),
         "comment column is empty"),
        ("unknown header", thing("count 1\nfancy", '0 | "A" | one-way | none'),
         "unknown header line"),
        ("interface not first", 'count 1\ninterface t::Thing\nmethods\n', "the first line"),
        ("unknown base", thing("count 1\nbase t::Nope", '0 | "A" | one-way | none'),
         "not a described interface"),
        ("base tags repeated", thing("base t::Other\ncount 2", '0 | "A" | one-way | none'),
         "tag 0 where tag 1"),
        ("served with bases", thing("base t::Other\nserved\ncount 1", ""),
         "served interface cannot have base"),
        ("hides a base operation", thing("base t::Other\ncount 2", '1 | "Ping__Il" | one-way | none'),
         "would hide"),
        ("open continuation", thing("count 1", '0 | "A" | \\'), "inside a continued line"),
    ]

    def test_faults_are_refused_with_their_place(self):
        for label, text, message in self.CASES:
            with self.subTest(label):
                with self.assertRaises(DescriptionError) as raised:
                    model_of(text)
                self.assertIn(message, str(raised.exception))
                self.assertIn("t_thing.iface", str(raised.exception))

    def test_file_must_be_named_after_the_interface(self):
        with self.assertRaisesRegex(DescriptionError, "must be named t_thing.iface"):
            model_of(thing("count 1", '0 | "A" | one-way | none'), name="t_other_name.iface")


class ModelTest(unittest.TestCase):
    def interface(self, text):
        interfaces, _, _ = model_of(text)
        return next(i for i in interfaces if i.name == "t::Thing")

    def test_sorted_table_is_in_byte_order(self):
        rows = ['0 | "ZoomToAll__Il" | one-way | none', '1 | "ZoomToAll" | one-way | none',
                '2 | "Visit__Il" | one-way | none', '3 | "VisitDepth__Il" | one-way | none',
                '4 | "getTool" | two-way | Int32', '5 | "Visit_x" | one-way | none']
        interface = self.interface(thing("count 6\noverload 1 0", "\n".join(rows)))
        self.assertEqual([m.selector for m in interface.sorted_methods()],
                         ["VisitDepth__Il", "Visit__Il", "Visit_x", "ZoomToAll",
                          "ZoomToAll__Il", "getTool"])

    def test_overloads_stand_at_the_first_place_last_declared_first(self):
        rows = ['0 | "A" | one-way | none', '1 | "B" | one-way | none',
                '2 | "C" | one-way | none', '3 | "B__Il" | one-way | none']
        interface = self.interface(thing("count 4\noverload 3 1", "\n".join(rows)))
        self.assertEqual([m.tag for m in interface.virtual_order], [0, 3, 1, 2])

    def test_second_base_tags_follow_the_first_base(self):
        interface = self.interface(thing("base t::Other\nbase t::Second\ncount 4",
                                         '3 | "Own" | one-way | none'))
        self.assertEqual([(m.tag, m.selector) for m in interface.all_methods()],
                         [(0, "Ping"), (1, "Attach__IRt::Other"), (2, "Detach"), (3, "Own")])
        views = interface.base_views()
        self.assertEqual([[m.tag for m in methods] for _, methods in views], [[0], [1, 2]])

    def test_row_continues_over_lines(self):
        interface = self.interface(thing("count 1", '0 | "A__Il" \\\n  | one-way | none'))
        self.assertEqual(interface.own_methods[0].selector, "A__Il")

    def test_unused_tags_leave_gaps(self):
        interface = self.interface(thing("count 2\nunused 1 2",
                                         '0 | "A" | one-way | none\n3 | "B" | one-way | none'))
        self.assertEqual([m.tag for m in interface.all_methods()], [0, 3])


if __name__ == "__main__":
    unittest.main()
