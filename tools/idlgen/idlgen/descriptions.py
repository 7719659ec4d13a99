"""Reads .iface and .types files into plain records, line by line, with every fault placed."""

import re
from dataclasses import dataclass, field
from pathlib import Path

from .errors import DescriptionError

QUALIFIED_NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*::[A-Za-z_][A-Za-z0-9_]*$")
IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
MODES = {"one-way": False, "two-way": True}


@dataclass
class MethodRow:
    line: int
    tag: int
    selector: str
    two_way: bool
    result: str
    comment: str = ""


@dataclass
class InterfaceDescription:
    path: Path
    name: str = ""
    bases: list = field(default_factory=list)
    served: bool = False
    count: int = -1
    overloads: list = field(default_factory=list)  # (line, [tags])
    unused: list = field(default_factory=list)
    register_first: bool = False
    rows: list = field(default_factory=list)

    def fail(self, line, message):
        raise DescriptionError(self.path, line, message)


@dataclass
class EnumDescription:
    path: Path
    line: int
    name: str
    values: list = field(default_factory=list)  # (name, value)


@dataclass
class RecordDescription:
    path: Path
    line: int
    name: str
    fields: list = field(default_factory=list)  # (line, type text, field name)


def snake_case(name):
    words = re.sub(r"([A-Z]+)([A-Z][a-z])", r"\1_\2", name)
    return re.sub(r"([a-z0-9])([A-Z])", r"\1_\2", words).lower()


def file_stem(qualified_name):
    """The file and header name of an interface or type: namespace, underscore, snake case."""
    namespace, name = qualified_name.split("::")
    return f"{namespace}_{snake_case(name)}"


def logical_lines(path):
    """(line number, text) of each line that is not blank or a comment, continuations joined."""
    pending, start = "", 0
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        text = raw.strip()
        if not pending and (not text or text.startswith("#")):
            continue
        if not pending:
            start = number
        if text.endswith("\\"):
            pending += text[:-1]
            continue
        yield start, pending + text
        pending = ""
    if pending:
        raise DescriptionError(path, start, "the file ends inside a continued line")


def read_interface(path):
    description = InterfaceDescription(Path(path))
    in_methods = False
    for line, text in logical_lines(description.path):
        if in_methods:
            description.rows.append(_method_row(description, line, text))
        elif text == "methods":
            in_methods = True
        else:
            _header_line(description, line, text)
    if not description.name:
        description.fail(0, "no 'interface' line")
    if not in_methods:
        description.fail(0, "no 'methods' line")
    if description.count < 0:
        description.fail(0, "no 'count' line")
    expected = file_stem(description.name) + ".iface"
    if description.path.name != expected:
        description.fail(0, f"a description of {description.name} must be named {expected}")
    return description


def _header_line(description, line, text):
    keyword, _, rest = text.partition(" ")
    rest = rest.strip()
    if not description.name and keyword != "interface":
        description.fail(line, "the first line must be 'interface <ns>::<Name>'")
    if keyword == "interface":
        if description.name:
            description.fail(line, "a second 'interface' line")
        description.name = _qualified_name(description, line, rest)
    elif keyword == "base":
        description.bases.append((line, _qualified_name(description, line, rest)))
    elif keyword in ("served", "register-first") and not rest:
        _set_flag(description, line, keyword.replace("-", "_"))
    elif keyword == "count":
        if description.count >= 0:
            description.fail(line, "a second 'count' line")
        description.count = _numbers(description, line, rest, 1)[0]
    elif keyword == "overload":
        description.overloads.append((line, _numbers(description, line, rest, 2)))
    elif keyword == "unused":
        description.unused.extend(_numbers(description, line, rest, 1))
    else:
        description.fail(line, f"unknown header line '{text}'")


def _set_flag(description, line, attribute):
    if getattr(description, attribute):
        description.fail(line, f"'{attribute.replace('_', '-')}' given twice")
    setattr(description, attribute, True)


def _qualified_name(description, line, text):
    if not QUALIFIED_NAME.match(text):
        description.fail(line, f"'{text}' is not a name of the form <ns>::<Name>")
    return text


def _numbers(description, line, text, at_least):
    words = text.split()
    if len(words) < at_least or not all(word.isdigit() for word in words):
        description.fail(line, f"expected at least {at_least} tag number(s), got '{text}'")
    return [int(word) for word in words]


def _method_row(description, line, text):
    columns = [column.strip() for column in text.split("|", 4)]
    if len(columns) < 4:
        description.fail(line, "a method row is: tag | \"selector\" | one-way or two-way | result"
                         " [| comment]")
    tag, selector, mode, result = columns[:4]
    comment = columns[4] if len(columns) == 5 else ""
    if len(columns) == 5 and not comment:
        description.fail(line, "the comment column is empty")
    if not tag.isdigit():
        description.fail(line, f"'{tag}' is not a tag number")
    if len(selector) < 3 or selector[0] != '"' or selector[-1] != '"' or '"' in selector[1:-1]:
        description.fail(line, f"the selector {selector} must stand in double quotes")
    if mode not in MODES:
        description.fail(line, f"the mode must be one-way or two-way, not '{mode}'")
    return MethodRow(line, int(tag), selector[1:-1], MODES[mode], result, comment)


def read_types(path):
    """The enumerations and records of one .types file."""
    path = Path(path)
    enums, records, current = [], [], None
    for line, text in logical_lines(path):
        keyword, _, rest = text.partition(" ")
        if keyword in ("enum", "record"):
            name = rest.strip()
            if not QUALIFIED_NAME.match(name):
                raise DescriptionError(path, line, f"'{name}' is not a name of the form <ns>::<Name>")
            current = (EnumDescription if keyword == "enum" else RecordDescription)(path, line, name)
            (enums if keyword == "enum" else records).append(current)
        elif current is None:
            raise DescriptionError(path, line, "expected 'enum <ns>::<Name>' or 'record <ns>::<Name>'")
        elif isinstance(current, EnumDescription):
            current.values.append(_enum_value(path, line, text))
        else:
            current.fields.append(_record_field(path, line, text))
    return enums, records


def _enum_value(path, line, text):
    name, equals, value = (part.strip() for part in text.partition("="))
    if not equals or not IDENTIFIER.match(name) or not value.isdigit() or int(value) >= 2**32:
        raise DescriptionError(path, line, f"an enumerator is 'Name = <0 to 4294967295>', not '{text}'")
    return name, int(value)


def _record_field(path, line, text):
    type_text, _, name = text.rpartition(" ")
    if not type_text or not IDENTIFIER.match(name):
        raise DescriptionError(path, line, f"a record field is '<type> <name>', not '{text}'")
    return line, type_text.strip(), name
