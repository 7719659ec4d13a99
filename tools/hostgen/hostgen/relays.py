"""What the facade does with each report: one host callback with converted values, or a body of
its own."""

import re
from dataclasses import dataclass
from pathlib import Path

from . import cpp
from .actions import signature
from .callbacks import WORDS as CALLBACK_WORDS
from .tables import ClassTable, parse_call, read_table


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
    """Rows `report | body`, one per report of the report table, in any order."""
    table = read_table(path, shown, {"class", "header"}, 2)
    owner = table.qualified("class")
    by_report = {}
    for row in table.rows:
        name, body = row.columns
        report = reports.find(name)
        if report is None:
            table.fail(row.line, f"{name} is not a report of {reports.table.path.as_posix()}")
        if name in by_report:
            table.fail(row.line, f"{name} stands twice")
        by_report[name] = _relay(table, row, report, body, callbacks, owner, source_root)
    for report in reports.reports:
        if report.name not in by_report:
            table.fail(0, f"no row for the report {report.name}")
    return Relays(table, owner, table.header("header"),
                  [by_report[report.name] for report in reports.reports])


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
    if "(" in body:
        setter, values = parse_call(table, row, body)
    else:
        setter, values = body, [param.name for param in report.params]
    callback = callbacks.find(setter)
    if callback is None:
        table.fail(row.line, f"'{setter}' is not a callback of {callbacks.table.path.as_posix()}")
    expressions, arrays = _values(table, row, report, callback, values)
    return Relay(report, "call", callback, expressions, arrays, place=place)


def _values(table, row, report, callback, values):
    """The C++ expressions of the callback's values, checked against its parameters: each value
    a parameter of the report, or a number, fills the next parameter that is not a count; a list
    fills its count too."""
    filled = [param for param in callback.params if param.word != "count"]
    if any(not value for value in values):
        table.fail(row.line, f"an empty value in the call of {callback.setter}")
    if len(values) != len(filled):
        table.fail(row.line, f"{callback.setter} takes {len(filled)} values, not {len(values)}")
    by_name = {param.name: param for param in report.params}
    lists = {}
    expressions = {}
    for value, param in zip(values, filled):
        if re.match(r"^-?\d+$", value):
            if param.word != "int":
                table.fail(row.line, f"the number {value} cannot stand for a {param.word}")
            expressions[param.name] = value
            continue
        argument = by_name.get(value)
        if argument is None:
            table.fail(row.line, f"'{value}' is neither a parameter of {report.name} nor a number")
        if argument.word not in CALLBACK_WORDS[param.word][2]:
            table.fail(row.line, f"'{value}' ({argument.word}) cannot be passed as a {param.word}")
        if param.word in ("texts[]", "ints[]"):
            lists[param.word] = (param, argument)
        expressions[param.name] = {"text": f"{value}.safe_c_str()",
                                   "text?": f"{value}.c_str()"}.get(param.word, value)
    arrays = _arrays(table, row, callback, lists, expressions)
    return [expressions[param.name] for param in callback.params], arrays


def _arrays(table, row, callback, lists, expressions):
    """The lists built for the call: one of texts, and numbers that go with it."""
    if sum(param.word == "texts[]" for param in callback.params) > 1:
        table.fail(row.line, f"{callback.setter} takes more than one list of texts")
    arrays = []
    if "texts[]" in lists:
        param, argument = lists["texts[]"]
        arrays.append(f"const host::TextArray textArray({argument.name});")
        expressions[param.name] = "textArray.Data()"
        expressions[param.count] = "textArray.Count()"
    if "ints[]" in lists:
        param, argument = lists["ints[]"]
        texts = lists.get("texts[]")
        if texts is None or texts[0].count != param.count:
            table.fail(row.line, f"the numbers of {callback.setter} go with a list of texts of "
                       "their count")
        arrays.append(f"const host::NumberArray numberArray({argument.name}, textArray.Count());")
        expressions[param.name] = "numberArray.Data()"
    return arrays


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
