"""The facade's command and query methods: each runs the operation of the same name of its
manager (the plug-in manager) inside the facade's exception guard and gives its result, or the
method's default."""

from dataclasses import dataclass

from . import cpp
from .manager import EMPTY_FITS, OPERATION_PARAMS
from .relays import check_hand_file
from .tables import ClassTable, IDENTIFIER, read_table
from .words import CPP, EMPTY_VALUES, parse_params

# A default of the guard: a C++ expression of the result type.
DEFAULTS = dict(EMPTY_VALUES, **{"-1.0": "-1.0"})
DEFAULT_FITS = dict(EMPTY_FITS, **{"-1.0": {"double"}})


@dataclass
class Command:
    name: str
    result: str  # C++ result type
    params: list
    default: str  # C++ expression, "" for none
    body: str  # "forward" or "hand"
    place: str


@dataclass
class Commands(ClassTable):
    manager: str = ""  # the interface of the manager table
    commands: list = None


def read_commands(path, shown, managers, source_root):
    """The table's rows: `method | default | body [| parameters]`; the parameters and result are
    those of the manager's operation of the same name unless the row gives its own parameters
    (a hand-written method that passes more on). managers: the run's manager tables by
    interface."""
    table = read_table(path, shown, {"class", "header", "manager"}, (3, 4))
    owner = table.qualified("class")
    manager = _manager(table, managers)
    operations = {operation.name: operation for operation in manager.operations}
    commands = []
    for row in table.rows:
        name, default, body = row.columns[:3]
        if not IDENTIFIER.match(name) or name not in operations:
            table.fail(row.line, f"'{name}' is not an operation of {manager.interface}")
        if any(command.name == name for command in commands):
            table.fail(row.line, f"{name} stands twice")
        operation = operations[name]
        params = operation.params
        if len(row.columns) == 4:
            params = parse_params(table, row, row.columns[3], OPERATION_PARAMS)
        kind = body.partition(" ")[0]
        if kind == "hand":
            check_hand_file(table, row, source_root, body[len("hand "):].strip(), owner, name)
            if len(row.columns) == 4 and params == operation.params:
                table.fail(row.line, f"{name} gives the parameters its operation has anyway")
        elif body != "forward":
            table.fail(row.line, f"the body is 'forward' or 'hand <file>', not '{body}'")
        elif len(row.columns) == 4:
            table.fail(row.line, "a forward takes the parameters of its operation")
        commands.append(Command(name, operation.result, params,
                                _default(table, row, operation.result_word, default), kind,
                                table.place(row)))
    return Commands(table, owner, table.header("header"), manager.interface, commands)


def _manager(table, managers):
    """The manager table that the `manager <ns>::<Interface>` line names; without the line, the
    run's only one."""
    if "manager" in table.headers:
        name = table.qualified("manager")
        if name not in managers:
            table.fail(table.header_line("manager"),
                       f"{name} is the interface of no manager table of the run")
        return managers[name]
    if len(managers) > 1:
        table.fail(0, "the run has several manager tables: a 'manager <ns>::<Interface>' line "
                   "names this table's")
    return next(iter(managers.values()))


def _default(table, row, result_word, default):
    result = CPP[result_word][1]
    if (result == "void") != (default == "-"):
        table.fail(row.line, "a method without a result has the default '-', one with a result "
                   "names its default")
    if default == "-":
        return ""
    if default not in DEFAULT_FITS or result_word not in DEFAULT_FITS[default]:
        table.fail(row.line, f"'{default}' is not a default of a {result_word}")
    return f"{result}()" if default == "empty" else DEFAULTS[default]


def declarations(commands):
    lines = [cpp.notice(commands.table.path.as_posix()),
             f"// The command and query methods of {commands.owner}, inside its class body.", ""]
    for command in commands.commands:
        lines += cpp.wrap(f"{command.result} {command.name}",
                          [p.declaration() for p in command.params], ";")
    return cpp.text(lines)


def definitions(commands):
    lines = [cpp.notice(commands.table.path.as_posix()), "", *cpp.includes([commands.header]), "",
             f"namespace {commands.namespace} {{"]
    for command in commands.commands:
        if command.body == "forward":
            lines += ["", f"// {command.place}", *_forward(command, commands)]
    return cpp.text(lines + ["", f"}}  // namespace {commands.namespace}"])


def _forward(command, commands):
    names = ", ".join(p.name for p in command.params)
    capture = "&" if command.params else ""
    call = f"manager.{command.name}({names})"
    head = cpp.wrap(f"{command.result} {commands.class_name}::{command.name}",
                    [p.declaration() for p in command.params], " {")
    manager = f"{commands.manager}& manager"
    if command.result == "void":
        body = [f"    Guarded([{capture}]({manager}) {{ {call}; }});"]
    else:
        body = [f"    return Guarded<{command.result}>({command.default}, "
                f"[{capture}]({manager}) {{ return {call}; }});"]
    return head + body + ["}"]
