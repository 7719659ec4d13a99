"""Reads host table files: header lines, then `rows` and one row per line, with every fault placed."""

import re
from dataclasses import dataclass, field
from pathlib import Path

from idlgen.descriptions import logical_lines
from idlgen.errors import DescriptionError

IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
QUALIFIED = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*::[A-Za-z_][A-Za-z0-9_]*$")


@dataclass
class Row:
    line: int
    columns: list


@dataclass
class Table:
    path: Path  # as shown in messages and in the generated code
    headers: dict = field(default_factory=dict)  # keyword: (line, value)
    repeated: dict = field(default_factory=dict)  # keyword: [(line, value)]
    rows: list = field(default_factory=list)

    def fail(self, line, message):
        raise DescriptionError(self.path, line, message)

    def header(self, keyword):
        if keyword not in self.headers:
            self.fail(0, f"no '{keyword}' line")
        return self.headers[keyword][1]

    def header_line(self, keyword):
        return self.headers[keyword][0]

    def qualified(self, keyword):
        """A header line's class or interface name, which must be <ns>::<Name>."""
        name = self.header(keyword)
        if not QUALIFIED.match(name):
            self.fail(self.header_line(keyword), f"'{name}' is not a name <ns>::<Name>")
        return name

    def place(self, row):
        """The row's place as the generated code names it: path:line."""
        return f"{self.path.as_posix()}:{row.line}"


def read_table(path, shown_path, header_keywords, columns, repeatable=()):
    """The table of one file. header_keywords: the header lines it may have once, repeatable:
    those it may have several times; columns: how many columns a row has (a range (least,
    most) when the last ones may be left out)."""
    table = Table(Path(shown_path))
    least, most = columns if isinstance(columns, tuple) else (columns, columns)
    in_rows = False
    for line, text in logical_lines(Path(path)):
        if in_rows:
            cells = [cell.strip() for cell in text.split("|")]
            if not least <= len(cells) <= most:
                table.fail(line, f"a row has {least} to {most} columns, not {len(cells)}"
                           if least != most else f"a row has {least} columns, not {len(cells)}")
            table.rows.append(Row(line, cells))
        elif text == "rows":
            in_rows = True
        elif "|" in text:
            table.fail(line, "a row before the 'rows' line")
        else:
            keyword, _, value = text.partition(" ")
            if keyword in repeatable:
                table.repeated.setdefault(keyword, []).append((line, value.strip()))
                continue
            if keyword not in header_keywords:
                table.fail(line, f"unknown header line '{text}'")
            if keyword in table.headers:
                table.fail(line, f"a second '{keyword}' line")
            table.headers[keyword] = (line, value.strip())
    if not in_rows:
        table.fail(0, "no 'rows' line")
    return table


def manual_blocks(path):
    """The comment blocks after the `rows` line that follow a blank line (or `rows` itself):
    [(line of the block's first line, [its lines without the `# `])]. They are the host's manual,
    copied where they stand; other comment lines are the table's own."""
    blocks = []
    in_rows, after_blank = False, False
    for number, raw in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), start=1):
        text = raw.strip()
        if not in_rows:
            in_rows = after_blank = text == "rows"
            continue
        if text.startswith("#"):
            if after_blank:
                blocks.append((number, []))
                after_blank = False
            if blocks and blocks[-1][0] + len(blocks[-1][1]) == number:
                blocks[-1][1].append(text[2:].rstrip() if text.startswith("# ") else text[1:])
            continue
        after_blank = not text
    return blocks


def split_list(text):
    """The items of a comma-separated list; '-' is the empty list."""
    if text == "-":
        return []
    return [item.strip() for item in text.split(",")]


def parse_call(table, row, text):
    """A call written `Name(value, value)`: (name, [value texts])."""
    match = re.match(r"^([A-Za-z_][A-Za-z0-9_]*)\((.*)\)$", text)
    if not match:
        table.fail(row.line, f"'{text}' is not a call of the form Name(value, ...)")
    values = match.group(2).strip()
    return match.group(1), ([value.strip() for value in values.split(",")] if values else [])


@dataclass
class ClassTable:
    """A table whose rows become members of one class: the class and its header."""

    table: object
    owner: str  # <ns>::<Class>
    header: str

    @property
    def class_name(self):
        return self.owner.split("::")[-1]

    @property
    def namespace(self):
        return self.owner.rpartition("::")[0]
