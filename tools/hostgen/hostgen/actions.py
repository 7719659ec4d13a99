"""The report interface: every report kind of a viewer to its control, one operation per slot."""

from dataclasses import dataclass

from . import cpp
from .tables import IDENTIFIER, read_table
from .words import REPORT, parse_params


@dataclass
class Report:
    slot: int
    name: str
    params: list
    has_default: bool
    place: str


@dataclass
class ReportInterface:
    table: object
    name: str
    reports: list

    def find(self, name):
        return next((report for report in self.reports if report.name == name), None)


def read_reports(path, shown):
    table = read_table(path, shown, {"interface"}, (3, 4))
    name = table.header("interface")
    if not IDENTIFIER.match(name):
        table.fail(table.header_line("interface"), f"'{name}' is not a class name")
    reports = []
    for row in table.rows:
        slot, operation, params = row.columns[:3]
        if not slot.isdigit() or int(slot) != len(reports) + 1:
            table.fail(row.line, f"slot {slot} where slot {len(reports) + 1} comes next")
        if not IDENTIFIER.match(operation):
            table.fail(row.line, f"'{operation}' is not an operation name")
        if any(report.name == operation for report in reports):
            table.fail(row.line, f"{operation} stands twice")
        has_default = len(row.columns) == 4
        if has_default and row.columns[3] != "default":
            table.fail(row.line, f"the fourth column may only say 'default', not '{row.columns[3]}'")
        reports.append(Report(int(slot), operation, parse_params(table, row, params, REPORT),
                              has_default, table.place(row)))
    return ReportInterface(table, name, reports)


def interface_header(interface):
    lines = [cpp.notice(interface.table.path.as_posix()), "#pragma once", "",
             *cpp.includes(["yu/symbol.h"], ["cstdint", "vector"]), "",
             "// The reports of one embedded viewer to the control that owns it: one operation per",
             "// kind, in slot order. Every creator of an event, adapter, servant or observer hands",
             "// it on as the receiver of what comes back.",
             f"class {interface.name} {{", "  public:", f"    virtual ~{interface.name}() = default;"]
    for report in interface.reports:
        head = f"{cpp.INDENT}virtual void {report.name}"
        if report.has_default:
            lines += cpp.wrap(head, [p.cpp for p in report.params], " {}")
        else:
            lines += cpp.wrap(head, [p.declaration() for p in report.params], " = 0;")
    return cpp.text(lines + ["};"])


def recording_header(interface, header):
    """A test double that writes one line per report: its name and values, as the stand-in
    viewer's log writes values. header: the interface's own header."""
    lines = [cpp.notice(interface.table.path.as_posix()), "#pragma once", "",
             *cpp.includes([header, "support/report_line.h"],
                           ["string", "vector"]), "",
             "// Records every report as one line, for tests.",
             f"class Recording{interface.name} : public {interface.name} {{", "  public:",
             "    const std::vector<std::string>& Lines() const { return m_lines; }",
             "    void Clear() { m_lines.clear(); }", ""]
    for report in interface.reports:
        lines += cpp.wrap(f"{cpp.INDENT}void {report.name}",
                          [param.declaration() for param in report.params], " override {")
        lines += cpp.wrap("m_lines.push_back(support::ReportLine",
                          [f'"{report.name}"', *[param.name for param in report.params]], ");",
                          cpp.INDENT * 2)
        lines.append(f"{cpp.INDENT}}}")
    lines += ["", "  private:", "    std::vector<std::string> m_lines;", "};"]
    return cpp.text(lines)


def declared_operations(interface, skip_defaults):
    """Override declarations of every operation (those with a default body left out on request)."""
    lines = []
    for report in interface.reports:
        if not (skip_defaults and report.has_default):
            lines += cpp.wrap(f"void {report.name}", [p.declaration() for p in report.params],
                              " override;")
    return lines


def signature(report, owner, used=None):
    """The head of a definition; parameters outside `used` (when given) stay unnamed."""
    params = [p.declaration(used is None or p.name in used) for p in report.params]
    return cpp.wrap(f"void {owner}::{report.name}", params, " {")
