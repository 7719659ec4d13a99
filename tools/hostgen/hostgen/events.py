"""An events channel of the viewer: the servant it calls, the abstract events class the servant
hands every call to, and the adapter that turns each event into one report of the control."""

from dataclasses import dataclass

from idlgen.cpp_text import header_path

from . import cpp
from .relays import check_hand_file
from .tables import read_table
from .words import WIRE_PARAMETER, wire_name


@dataclass
class Event:
    method: object  # the interface's method (idlgen model)
    slot: int
    body: str  # "report", "none" or "hand"
    report: object = None
    place: str = ""

    @property
    def name(self):
        return self.method.name

    def params(self, named=True):
        names = ([p.name for p in self.report.params] if self.report else
                 [f"value{index}" for index in range(1, len(self.method.params) + 1)])
        types = [WIRE_PARAMETER[wire_name(p.type)] for p in self.method.params]
        return [f"{t} {n}" if named else t for t, n in zip(types, names)]

    def names(self):
        return [p.name for p in self.report.params] if self.report else []


@dataclass
class Channel:
    table: object
    interface: str
    events_class: str
    servant: str
    adapter: str
    handler: str  # the class that feeds the events object
    events: list  # tag order

    def by_slot(self):
        return sorted(self.events, key=lambda event: event.slot)


def read_channel(path, shown, model, reports, source_root):
    table = read_table(path, shown, {"interface", "events", "servant", "adapter", "handler"}, 3)
    channel = Channel(table, table.qualified("interface"), table.qualified("events"),
                      table.qualified("servant"), table.header("adapter"),
                      table.qualified("handler"), [])
    interface = model.get(channel.interface)
    if interface is None:
        table.fail(table.header_line("interface"),
                   f"{channel.interface} is not a described interface")
    methods = interface.all_methods()
    slots = set()
    for index, row in enumerate(table.rows):
        tag, slot, body = row.columns
        if index == len(methods):
            table.fail(row.line, f"a row beyond the {len(methods)} methods of {interface.name}")
        method = methods[index]
        if tag != str(method.tag):
            table.fail(row.line, f"tag {tag} where tag {method.tag} ({method.selector}) comes next")
        if not slot.isdigit() or not 1 <= int(slot) <= len(methods):
            table.fail(row.line, f"'{slot}' is not an events slot from 1 to {len(methods)}")
        if int(slot) in slots:
            table.fail(row.line, f"events slot {slot} stands twice")
        slots.add(int(slot))
        _check_event(table, row, method)
        channel.events.append(_event(table, row, method, int(slot), body, reports, channel,
                                     source_root))
    if len(table.rows) < len(methods):
        missing = methods[len(table.rows)]
        table.fail(0, f"no row for tag {missing.tag} ({missing.selector})")
    return channel


def _check_event(table, row, method):
    """An event is a one-way call whose values the generated servant can take."""
    if method.result is not None or any(p.out for p in method.params):
        table.fail(row.line, f"{method.selector} answers a value, which an event cannot")
    for param in method.params:
        if wire_name(param.type) not in WIRE_PARAMETER:
            table.fail(row.line, f"{method.selector} carries a {param.type.text()}, which an "
                       "event cannot")


def _event(table, row, method, slot, body, reports, channel, source_root):
    place = table.place(row)
    if body == "none":
        return Event(method, slot, "none", place=place)
    if body.startswith("hand "):
        check_hand_file(table, row, source_root, body[len("hand "):].strip(), channel.adapter,
                        method.name)
        return Event(method, slot, "hand", place=place)
    report = reports.find(body)
    if report is None:
        table.fail(row.line, f"{body} is not a report of {reports.table.path.as_posix()}")
    wanted = [wire_name(p.type) for p in method.params]
    if [p.wire for p in report.params] != wanted:
        table.fail(row.line, f"{method.selector} does not carry the parameters of {report.name}")
    return Event(method, slot, "report", report, place)


def _namespace(qualified):
    namespace, _, name = qualified.rpartition("::")
    return namespace, name


def channel_header(channel):
    namespace, events_name = _namespace(channel.events_class)
    _, servant_name = _namespace(channel.servant)
    _, interface_name = _namespace(channel.interface)
    _, handler_name = _namespace(channel.handler)
    lines = [cpp.notice(channel.table.path.as_posix()), "#pragma once", "",
             *cpp.includes([header_path(channel.interface), "session/servants/event_servant.h"]),
             "", f"namespace {namespace} {{", "", f"class {handler_name};", "",
             f"// What the viewer reports through {channel.interface}: one operation per event.",
             f"class {events_name} {{", "  public:", f"    virtual ~{events_name}() = default;"]
    for event in channel.by_slot():
        lines += cpp.wrap(f"{cpp.INDENT}virtual void {event.name}", event.params(), " = 0;")
    lines += ["", f"    void SetHandler({handler_name}* handler) {{ m_handler = handler; }}",
              f"    {handler_name}* GetHandler() const {{ return m_handler; }}", "", "  private:",
              f"    {handler_name}* m_handler = nullptr;", "};", "",
              "// The servant the viewer calls: each method hands its event on while an events",
              "// object is set.",
              f"class {servant_name} final",
              f"    : public session::EventServant<{interface_name}, {interface_name}LocalImpl, "
              f"{events_name}> {{", "  public:"]
    for event in channel.events:
        lines += cpp.wrap(f"{cpp.INDENT}void {event.name}", event.params(), " override;")
    lines += ["};", "", f"}}  // namespace {namespace}", "",
              "// Turns each event into the report of the control that owns the adapter, while it",
              "// has one.",
              f"class {channel.adapter} final : public {channel.events_class}, "
              "public session::ReportAdapter {", "  public:",
              "    using ReportAdapter::ReportAdapter;", ""]
    for event in channel.by_slot():
        lines += cpp.wrap(f"{cpp.INDENT}void {event.name}", event.params(), " override;")
    return cpp.text(lines + ["};"])


def channel_source(channel, header, reports_header):
    namespace, _ = _namespace(channel.events_class)
    _, servant_name = _namespace(channel.servant)
    lines = [cpp.notice(channel.table.path.as_posix()), "",
             *cpp.includes([header, reports_header]), "", f"namespace {namespace} {{"]
    for event in channel.events:
        names = [p.split()[-1] for p in event.params()]
        lines += ["", f"// {event.place}",
                  *cpp.wrap(f"void {servant_name}::{event.name}", event.params(), " {"),
                  f"{cpp.INDENT}if (const auto events = GetEvents()) {{",
                  *cpp.wrap(f"events->{event.name}", names, ";", cpp.INDENT * 2),
                  f"{cpp.INDENT}}}", "}"]
    lines += ["", f"}}  // namespace {namespace}"]
    for event in channel.events:
        if event.body == "hand":
            continue
        lines += ["", f"// {event.place}"]
        if event.body == "none":
            lines += cpp.wrap(f"void {channel.adapter}::{event.name}", event.params(False), " {}")
            continue
        lines += [*cpp.wrap(f"void {channel.adapter}::{event.name}", event.params(), " {"),
                  f"{cpp.INDENT}if (const auto owner = Owner()) {{",
                  *cpp.wrap(f"owner->{event.report.name}", event.names(), ";", cpp.INDENT * 2),
                  f"{cpp.INDENT}}}", "}"]
    return cpp.text(lines)
