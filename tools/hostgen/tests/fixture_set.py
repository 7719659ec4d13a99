"""The fixture tables: a small source root with one table of each kind, the hand-written files
that its `hand` rows name, and the interface descriptions its forwards and events channel use."""

import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
IDLGEN = HERE.parent.parent / "idlgen"  # the generator reads descriptions through idlgen
if str(IDLGEN) not in sys.path:
    sys.path.append(str(IDLGEN))

import shutil  # noqa: E402

from hostgen.generate import formatted, generated_files  # noqa: E402

FIXTURES = HERE / "fixtures"
ROOT = FIXTURES / "root"

TABLES = [
    "session/include/session/viewer_reports.reports",
    "session/include/session/viewer_manager.operations",
    "session/include/session/pad_manager.operations",
    "session/servants/viewer_handler.events",
    "host/api/callbacks.slots",
    "host/api/ctrl.api",
    "host/api/pad.api",
    "host/facade/relays.forward",
    "host/facade/commands.commands",
]


def fixture_output(root=ROOT):
    """{relative output path: text} for the fixture tables below root."""
    descriptions = sorted((Path(root) / "interfaces").glob("*.iface"))
    return generated_files([Path(root) / table for table in TABLES], descriptions, root, "1.2.3")


def formatted_output():
    """The fixture's output as the build writes it: through clang-format with the project's
    style."""
    clang_format = shutil.which("clang-format")
    if clang_format is None:
        raise RuntimeError("the generator needs clang-format on the PATH")
    return formatted(fixture_output(), clang_format, HERE.parent.parent.parent / ".clang-format")


def rows_not_named(files, root):
    """The generated definitions whose comment does not name the row they come from: each
    function of a generated source must stand under `// <table>:<line>`, the first line of a row
    of that table that holds the name it defines (an events row names its report instead of
    the event, so any row of an events table does)."""
    faults = []
    for name, text in files.items():
        if not name.endswith(".cpp"):
            continue
        lines = text.splitlines()
        for index, line in enumerate(lines):
            if not re.match(r"^[A-Za-z].*\(", line) or line.endswith(";"):
                continue
            defined = re.search(r"(\w+)\(", line).group(1)
            above = index - 1
            if re.match(r"^[A-Za-z][\w:*& ]*$", lines[above]):
                above -= 1  # the result type on a line of its own
            place = re.match(r"^// ([\w/.]+):(\d+)", lines[above])
            if not place or not _row_defines(Path(root) / place.group(1), int(place.group(2)),
                                             defined):
                faults.append(f"{name}:{index + 1}: {defined} under '{lines[above]}'")
    return faults


def _row_defines(table, line, defined):
    lines = table.read_text(encoding="utf-8").splitlines() if table.is_file() else []
    if not 1 <= line <= len(lines) or "|" not in lines[line - 1]:
        return False
    cells = [cell.strip() for cell in lines[line - 1].split("|")]
    return table.suffix == ".events" or defined in cells or f"ctrl{defined}CB" in cells
