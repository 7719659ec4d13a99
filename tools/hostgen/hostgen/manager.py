"""The plug-in manager's operations: the interface the facade calls, in its order, and the bodies
of the operations that forward to one remote method."""

from dataclasses import dataclass

from idlgen.cpp_text import header_path

from . import cpp
from .relays import check_hand_file
from .tables import IDENTIFIER, read_table
from .words import CPP, EMPTY_VALUES, WIRE_PARAMETER, parse_params, result_type, wire_name

# The spellings of an operation's parameters.
OPERATION_PARAMS = {spelling for spelling, (cpp, *_) in CPP.items() if cpp is not None}

# The fixed values a forward may pass before the row's parameters, and their wire type.
FIXED_VALUES = {"true": "Boolean", "false": "Boolean"}

# The result words each empty value suits.
EMPTY_FITS = {
    "false": {"bool"},
    "0": {"short", "int", "long", "unsigned", "unsigned-long", "uint32", "uint64"},
    "-1": {"short", "int", "long"},
    "0.0": {"double"},
    "empty": {"text", "texts"},
    "null": {"window", "embedded"},
}


@dataclass
class Target:
    """A remote object that forwards reach: a member handle or a lookup that gives one."""

    expression: str  # m_embeddedControl, GetWebApiModule()
    interface: str

    @property
    def is_lookup(self):
        return self.expression.endswith("()")


@dataclass
class Operation:
    name: str
    result_word: str
    result: str  # C++ result type
    params: list
    empty: str  # C++ expression of the empty value, "" for none
    body: str  # "hand" or "forward"
    place: str
    target: str = ""
    method: str = ""
    fixed: list = None  # forward: the fixed values passed first
    arguments: list = None  # forward: the C++ expressions passed on

    @property
    def on_true_outs(self):
        """The out-values written only on a true result, which a forward reads into locals
        first."""
        return [param for param in self.params if param.on_true]

    def declaration(self, named=True):
        return cpp.wrap(f"{self.result} {self.name}", [p.declaration(named) for p in self.params],
                        " override;")


@dataclass
class Manager:
    table: object
    interface: str
    implementation: str
    header: str  # the implementation's header
    targets: dict  # name: Target
    operations: list

    def forwarded_interfaces(self):
        return sorted({self.targets[o.target].interface for o in self.operations
                       if o.body == "forward"})


def read_manager(path, shown, model, source_root):
    table = read_table(path, shown, {"interface", "implementation", "header"}, 5, {"target"})
    manager = Manager(table, table.qualified("interface"), table.qualified("implementation"),
                      table.header("header"), _targets(table, model), [])
    for row in table.rows:
        name, result, params, empty, body = row.columns
        if not IDENTIFIER.match(name):
            table.fail(row.line, f"'{name}' is not an operation name")
        if any(operation.name == name for operation in manager.operations):
            table.fail(row.line, f"{name} stands twice")
        operation = Operation(name, result, result_type(table, row, result),
                              parse_params(table, row, params, OPERATION_PARAMS),
                              _empty(table, row, result, empty),
                              "", table.place(row))
        _body(table, row, operation, body, model, manager, source_root)
        manager.operations.append(operation)
    return manager


def _targets(table, model):
    targets = {}
    for line, text in table.repeated.get("target", []):
        words = text.split()
        if len(words) != 3 or not IDENTIFIER.match(words[0]):
            table.fail(line, "a target is 'target <name> <member or Lookup()> <ns>::<Interface>'")
        if words[2] not in model:
            table.fail(line, f"{words[2]} is not a described interface")
        if words[0] in targets:
            table.fail(line, f"a second target '{words[0]}'")
        targets[words[0]] = Target(words[1], words[2])
    return targets


def _empty(table, row, result_word, empty):
    """The empty value as a C++ expression of the result type."""
    result = CPP[result_word][1]
    if (result == "void") != (empty == "-"):
        table.fail(row.line, "an operation without a result has the empty value '-', "
                   "one with a result names its value")
    if empty != "-" and empty not in EMPTY_VALUES:
        table.fail(row.line, f"'{empty}' is not an empty value ({', '.join(EMPTY_VALUES)})")
    if empty != "-" and result_word not in EMPTY_FITS[empty]:
        table.fail(row.line, f"'{empty}' is not an empty value of a {result_word}")
    if empty in ("empty", "null"):
        return f"{result}()"
    return EMPTY_VALUES.get(empty, "")


def _body(table, row, operation, body, model, manager, source_root):
    kind, _, rest = body.partition(" ")
    operation.body = kind
    if kind == "hand":
        check_hand_file(table, row, source_root, rest.strip(), manager.implementation,
                        operation.name)
    elif kind == "forward":
        words = rest.split()
        if len(words) < 2 or words[0] not in manager.targets:
            table.fail(row.line, f"a forward is 'forward <{'|'.join(manager.targets)}> <Method> "
                       f"[{'|'.join(FIXED_VALUES)}]...'")
        operation.target, operation.method, *operation.fixed = words
        if any(param.name == "target" for param in operation.params):
            table.fail(row.line, "'target' names the forward's remote object, not a parameter")
        for value in operation.fixed:
            if value not in FIXED_VALUES:
                table.fail(row.line, f"'{value}' is not a fixed value ({', '.join(FIXED_VALUES)})")
        if operation.on_true_outs and operation.result_word != "bool":
            table.fail(row.line, "a forward with an on-true out-value has a bool result, which "
                       "says whether the value is written")
        interface = model[manager.targets[words[0]].interface]
        method = _check_forward(table, row, operation, interface)
        operation.arguments = _arguments(operation, method, interface)
    else:
        table.fail(row.line, f"the body is 'hand <file>' or 'forward <target> <Method>', not "
                   f"'{body}'")


def _check_forward(table, row, operation, interface):
    interface_name = interface.name
    candidates = [m for m in interface.all_methods() if m.name == operation.method]
    if not candidates:
        table.fail(row.line, f"{interface_name} has no method {operation.method}")
    wanted = [(False, FIXED_VALUES[value]) for value in operation.fixed] + \
        [(p.out, p.wire) for p in operation.params]
    result = CPP[operation.result_word][2]
    if result is None and operation.result_word != "none":
        table.fail(row.line, f"a result '{operation.result_word}' cannot come from a remote call")
    for method in candidates:
        if [(p.out, wire_name(p.type)) for p in method.params] == wanted and \
                wire_name(method.result) == result:
            return method
    selectors = ", ".join(f'"{m.selector}" -> {wire_name(m.result) or "none"}' for m in candidates)
    words = operation.fixed + [p.word for p in operation.params]
    table.fail(row.line, f"{operation.name} ({', '.join(words) or '-'} -> "
               f"{operation.result_word}) matches none of {selectors}")


def _arguments(operation, method, interface):
    """The fixed values, then the row's parameters as passed on: an on-true out-value as its
    local; for an overloaded method each in-value cast to the chosen overload's own type where
    the row's differs, so that C++ calls the overload the check chose."""
    overloaded = sum(m.name == method.name for m in interface.all_methods()) > 1
    arguments = list(operation.fixed)
    for param, wire in zip(operation.params, method.params[len(operation.fixed):]):
        exact = WIRE_PARAMETER[wire_name(wire.type)]
        if param.on_true:
            arguments.append(_local(param))
        elif overloaded and not param.out and _bare(param.cpp) != _bare(exact):
            arguments.append(f"static_cast<{_bare(exact)}>({param.name})")
        else:
            arguments.append(param.name)
    return arguments


def _local(param):
    return f"{param.name}Read"


def _bare(cpp_type):
    return cpp_type.replace("const ", "").rstrip("&")


def interface_header(manager):
    namespace, class_name = manager.interface.split("::")
    lines = [cpp.notice(manager.table.path.as_posix()), "#pragma once", "",
             *cpp.includes(["win32/windows_api.h", "yu/ref_counted.h", "yu/smart_ptr.h",
                            "yu/symbol.h"], ["cstdint", "vector"]), "",
             *_declared_types(manager), f"namespace {namespace} {{", "",
             f"// The operations of {class_name}, in the order of its table, which is the contract",
             f"// between its callers and {manager.implementation}.",
             f"class {class_name} : public virtual yu::RefCounted {{", "  public:"]
    for operation in manager.operations:
        lines += cpp.wrap(f"{cpp.INDENT}virtual {operation.result} {operation.name}",
                          [p.declaration() for p in operation.params], " = 0;")
    return cpp.text(lines + ["};", "", f"}}  // namespace {namespace}"])


# The local types that a word names, declared ahead of the interface that uses them.
DECLARED_TYPES = {
    "actions": ["class LmPluginActions;"],
    "params": ["struct PluginParams;"],
    "embedded": ["namespace lmkapp {", "class EmbeddedControl;", "}  // namespace lmkapp"],
}


def _declared_types(manager):
    words = {operation.result_word for operation in manager.operations} | \
        {param.word for operation in manager.operations for param in operation.params}
    lines = [line for word, declaration in DECLARED_TYPES.items() if word in words
             for line in declaration]
    return lines + [""] if lines else []


def operations_include(manager):
    lines = [cpp.notice(manager.table.path.as_posix()),
             f"// The operations of {manager.interface}, inside the class body of "
             f"{manager.implementation}.", ""]
    for operation in manager.operations:
        lines += operation.declaration()
    return cpp.text(lines)


def forwards_source(manager):
    namespace, class_name = manager.implementation.split("::")
    headers = [manager.header] + [header_path(name) for name in manager.forwarded_interfaces()]
    lines = [cpp.notice(manager.table.path.as_posix()), "", *cpp.includes(headers), "",
             f"namespace {namespace} {{"]
    for operation in manager.operations:
        if operation.body == "forward":
            target = manager.targets[operation.target]
            lines += ["", f"// {operation.place}", *_forward(operation, class_name, target)]
    return cpp.text(lines + ["", f"}}  // namespace {namespace}"])


def _head(operation, class_name, named):
    return cpp.wrap(f"{operation.result} {class_name}::{operation.name}",
                    [p.declaration(named) for p in operation.params], " {")


def _forward(operation, class_name, target):
    names = operation.arguments
    lines = _head(operation, class_name, True)
    reference = "" if target.is_lookup else "&"
    lines.append(f"{cpp.INDENT}const auto{reference} target = {target.expression};")
    if operation.on_true_outs:
        lines += _forward_on_true_outs(operation, names, target)
    elif operation.result == "void":
        lines += [f"{cpp.INDENT}if (target) {{",
                  *cpp.wrap(f"target->{operation.method}", names, ";", cpp.INDENT * 2),
                  f"{cpp.INDENT}}}"]
    else:
        lines += cpp.wrap(f"return target ? target->{operation.method}", names,
                          f" : {operation.empty};", cpp.INDENT)
    return lines + ["}"]


def _forward_on_true_outs(operation, names, target):
    """On-true out-values are read into locals of their wire type and reach the caller only on
    a true result."""
    lines = [f"{cpp.INDENT}{_bare(WIRE_PARAMETER[param.wire])} {_local(param)}"
             f"{'' if param.wire == 'String' else ' = 0'};" for param in operation.on_true_outs]
    lines += cpp.wrap(f"if (!target || !target->{operation.method}", names, ") {", cpp.INDENT)
    lines += [f"{cpp.INDENT * 2}return false;", f"{cpp.INDENT}}}"]
    lines += [f"{cpp.INDENT}{param.name} = {_local(param)};" for param in operation.on_true_outs]
    return lines + [f"{cpp.INDENT}return true;"]


# The member of the recording manager's answers that gives each result word.
ANSWERS = {"bool": "m_answers.flag", "double": "m_answers.real", "text": "m_answers.text",
           "texts": "m_answers.texts", "embedded": "m_answers.embedded", "window": "nullptr"}
# The member that each out-value word takes from the answers.
OUT_ANSWERS = {"out text": "m_answers.text", "out bool": "m_answers.flag",
               "out short": "static_cast<short>(m_answers.number)",
               "out on-true long": "m_answers.number",
               "out float": "static_cast<float>(m_answers.real)", "out double": "m_answers.real"}


def recording_header(manager, header):
    """A test double of the interface: every operation writes one line (its name and values, as
    the stand-in viewer's log writes values), runs the hook, writes its out-values and gives the
    answer of its result type. header: the interface's own header."""
    namespace, class_name = manager.interface.split("::")
    lines = [cpp.notice(manager.table.path.as_posix()), "#pragma once", "",
             *cpp.includes([header, "support/report_line.h", *_complete_types(manager)],
                           ["functional", "string", "utility", "vector"]), "",
             f"namespace {namespace} {{", "",
             "// Records every operation as one line; a hook run after the line may throw, as a",
             "// failing viewer does, or call back into the host.",
             f"class Recording{class_name} : public {class_name} {{", "  public:",
             "    // What the operations give: every integer result and out-value the number,",
             "    // every real one the real, every text one the text.",
             "    struct Answers {", "        bool flag = false;", "        long number = 0;",
             "        double real = 0.0;", "        yu::Symbol text;",
             "        std::vector<yu::Symbol> texts;",
             "        yu::SmartPtr<lmkapp::EmbeddedControl> embedded;", "    };",
             "    using Hook = std::function<void(const std::string& operation)>;", "",
             "    const std::vector<std::string>& Lines() const { return m_lines; }",
             "    void Clear() { m_lines.clear(); }",
             "    Answers& Answer() { return m_answers; }",
             "    void OnEachCall(Hook hook) { m_hook = std::move(hook); }", ""]
    for operation in manager.operations:
        recorded = [p for p in operation.params if p.wire is not None and not p.out]
        used = {p.name for p in recorded} | {p.name for p in operation.params if p.out}
        lines += cpp.wrap(f"{cpp.INDENT}{operation.result} {operation.name}",
                          [p.declaration(p.name in used) for p in operation.params], " override {")
        lines += cpp.wrap("Record", [f'"{operation.name}"', *[p.name for p in recorded]], ";",
                          cpp.INDENT * 2)
        lines += [f"{cpp.INDENT * 2}{p.name} = {OUT_ANSWERS[p.word]};" for p in operation.params
                  if p.out]
        if operation.result != "void":
            answer = ANSWERS.get(operation.result_word,
                                 f"static_cast<{operation.result}>(m_answers.number)")
            lines.append(f"{cpp.INDENT * 2}return {answer};")
        lines.append(f"{cpp.INDENT}}}")
    lines += ["", "  private:", "    template <class... Values>",
              "    void Record(const char* operation, const Values&... values) {",
              "        m_lines.push_back(support::ReportLine(operation, values...));",
              "        if (m_hook) {", "            m_hook(operation);", "        }", "    }", "",
              "    std::vector<std::string> m_lines;", "    Answers m_answers;", "    Hook m_hook;",
              "};", "", f"}}  // namespace {namespace}"]
    return cpp.text(lines)


def _complete_types(manager):
    """The header of the embedded control when an operation gives a handle of it."""
    embedded = any(operation.result_word == "embedded" for operation in manager.operations)
    return [header_path("lmkapp::EmbeddedControl")] if embedded else []
