"""What the facade does with each report: one host callback with converted values, or a body of
its own."""

import re
from dataclasses import dataclass
from pathlib import Path

from . import cpp
from .actions import signature
from .tables import ClassTable, parse_call, read_table

# The report parameter words a plain value may come from, per callback word.
NUMBER_SOURCES = {
    "bool": {"bool"}, "short": {"short"}, "int32": {"int", "long"}, "flag": {"int", "long"},
    "uint32": {"unsigned"}, "double": {"double"},
}


@dataclass
class Relay:
    report: object
    body: str  # "call", "hand" or "default"
    callback: object = None
    values: list = None  # C++ expressions of the values after the cookie
    arrays: list = None  # declaration lines of the lists built for the call
    hand_file: str = ""
    place: str = ""


@dataclass
class Relays(ClassTable):
    relays: list = None


def read_relays(path, shown, reports, callbacks, source_root):
    table = read_table(path, shown, {"class", "header"}, 3)
    owner = table.qualified("class")
    relays = []
    for index, row in enumerate(table.rows):
        slot, name, body = row.columns
        if index == len(reports.reports):
            table.fail(row.line, f"a row beyond the {len(reports.reports)} reports of "
                       f"{reports.table.path.as_posix()}")
        report = reports.reports[index]
        if slot != str(report.slot) or name != report.name:
            table.fail(row.line, f"slot {report.slot} is {report.name}, not {slot} {name}")
        relays.append(_relay(table, row, report, body, callbacks, owner, source_root))
    if len(relays) < len(reports.reports):
        missing = reports.reports[len(relays)]
        table.fail(0, f"no row for slot {missing.slot} {missing.name}")
    return Relays(table, owner, table.header("header"), relays)


def _relay(table, row, report, body, callbacks, owner, source_root):
    place = table.place(row)
    if body == "default":
        if not report.has_default:
            table.fail(row.line, f"{report.name} has no default body to keep")
        return Relay(report, "default", place=place)
    if body.startswith("hand "):
        hand_file = body[len("hand "):].strip()
        check_hand_file(table, row, source_root, hand_file, owner, report.name)
        return Relay(report, "hand", hand_file=hand_file, place=place)
    setter, values = parse_call(table, row, body)
    callback = callbacks.find(setter)
    if callback is None:
        table.fail(row.line, f"{setter} is not a callback of {callbacks.table.path.as_posix()}")
    expressions, arrays = _values(table, row, report, callback, values)
    return Relay(report, "call", callback, expressions, arrays, place=place)


def _values(table, row, report, callback, values):
    """The C++ expressions for the callback's values, checked against its parameters."""
    expressions, arrays = [], []
    wanted = list(callback.params)
    for value in values:
        words = value.split()
        if not words:
            table.fail(row.line, f"an empty value in the call of {callback.setter}")
        if not wanted:
            table.fail(row.line, f"more values than {callback.setter} takes")
        if words[0] == "list":
            expressions += _list(table, row, report, words, wanted, arrays)
            continue
        word = wanted.pop(0)
        if re.match(r"^-?\d+$", value):
            if word not in ("int32", "flag"):
                table.fail(row.line, f"the number {value} cannot stand for a {word}")
            expressions.append(value)
            continue
        conversion, argument = (words if len(words) == 2 else ("", words[0]))
        param = _argument(table, row, report, argument)
        if conversion == "text" and word == "text" and param.word == "text":
            expressions.append(f"{param.name}.safe_c_str()")
        elif conversion == "raw" and word == "text-or-null" and param.word == "text":
            expressions.append(f"{param.name}.c_str()")
        elif not conversion and param.word in NUMBER_SOURCES.get(word, ()):
            expressions.append(param.name)
        else:
            table.fail(row.line, f"'{value}' ({param.word}) cannot be passed as a {word}")
    if wanted:
        table.fail(row.line, f"{callback.setter} takes {len(callback.params)} values")
    return expressions, arrays


def _list(table, row, report, words, wanted, arrays):
    texts = _argument(table, row, report, words[1]) if len(words) > 1 else None
    if texts is None or texts.word != "texts" or wanted[:2] != ["count", "texts[]"]:
        table.fail(row.line, "'list $N' passes a list of texts as a count and an array of texts")
    del wanted[:2]
    arrays.append(f"const host::TextArray textArray({texts.name});")
    if len(words) == 2:
        return ["textArray.Count()", "textArray.Data()"]
    numbers = _argument(table, row, report, words[2])
    if len(words) != 3 or numbers.word != "ints" or wanted[:1] != ["ints[]"]:
        table.fail(row.line, "'list $N $M' adds a list of numbers as an array of pointers")
    del wanted[:1]
    arrays.append(f"const host::NumberArray numberArray({numbers.name}, textArray.Count());")
    return ["textArray.Count()", "textArray.Data()", "numberArray.Data()"]


def _argument(table, row, report, text):
    if not re.match(r"^\$\d+$", text) or not 1 <= int(text[1:]) <= len(report.params):
        table.fail(row.line, f"'{text}' is not an argument of {report.name}")
    return report.params[int(text[1:]) - 1]


def check_hand_file(table, row, source_root, hand_file, owner, name):
    """A hand-written body must stand in the file that its row names: a member of owner's
    class, or with owner None a free function."""
    path = Path(source_root) / hand_file
    defined = name if owner is None else f"{owner.split('::')[-1]}::{name}"
    if not path.is_file():
        table.fail(row.line, f"{hand_file} does not exist")
    if not re.search(rf"\b{defined}\(", path.read_text(encoding="utf-8")):
        table.fail(row.line, f"{hand_file} does not define {defined}")


def declarations(relays):
    lines = [cpp.notice(relays.table.path.as_posix()),
             f"// The report operations of {relays.owner}, inside its class body.", ""]
    for relay in relays.relays:
        if relay.body != "default":
            lines += cpp.wrap(f"void {relay.report.name}",
                              [p.declaration() for p in relay.report.params], " override;")
    return cpp.text(lines)


def definitions(relays, callbacks_header):
    lines = [cpp.notice(relays.table.path.as_posix()), "",
             *cpp.includes([relays.header, callbacks_header, "host/facade/report_lists.h"]), "",
             f"namespace {relays.namespace} {{"]
    for relay in relays.relays:
        if relay.body != "call":
            continue
        lines += ["", f"// {relay.place}"]
        used = set(re.findall(r"[A-Za-z_]\w*", " ".join(relay.values + relay.arrays)))
        lines += signature(relay.report, relays.class_name, used)
        lines += [f"{cpp.INDENT}{array}" for array in relay.arrays]
        lines += cpp.wrap(f"host::callbacks::{relay.callback.kind}",
                          ["m_hostCookie", *relay.values], ";", cpp.INDENT)
        lines.append("}")
    return cpp.text(lines + ["", f"}}  // namespace {relays.namespace}"])
