"""The flat C functions: one row per exported function, with its exact C signature and the facade
method it calls, or, in a table of a manager's group, the manager's operation. The rows give the
wrappers, and together with the callback table the public header and the DLL's module-definition
file."""

import re
from dataclasses import dataclass, field

from . import cpp
from .relays import check_hand_file
from .tables import manual_blocks, read_table, split_list
from .words import Param, parse_params

# C parameter spelling: (C type, the facade spellings it can stand for, how the wrapper passes
# it on). "{}" in the last column stands for the parameter's name, "{count}" for its count's
# name; None: the word is not passed on (a count, an ignored value) or only a hand body takes it.
PARAMS = {
    "handle": ("ctrlHandle", set(), None),
    "text?": ("const char*", {"text", "copy text"}, "capi::Text{{{}}}"),
    "text": ("const char*", {"text", "copy text"}, "capi::RequiredText{{{}}}"),
    "texts[]": ("const char**", {"texts"}, "capi::Texts{{{}, {count}}}"),
    "count": ("int", set(), None),
    "bool": ("ctrlBool", {"bool"}, "capi::Flag{{{}}}"),
    "int": ("int", {"int"}, "{}"),
    "long": ("long", {"long"}, "{}"),
    "unsigned": ("unsigned int", {"unsigned"}, "{}"),
    "unsigned-long": ("unsigned long", {"unsigned-long"}, "{}"),
    "uint64": ("ctrlUInt64", {"uint64"}, "{}"),
    "short": ("short", {"short"}, "{}"),
    "float": ("float", {"float"}, "{}"),
    "double": ("double", {"double"}, "{}"),
    "out double": ("double*", {"out double"}, "capi::Out{{{}}}"),
    "out on-true text": ("char**", {"out text"}, "capi::OutText{{{}}}"),
    "out bool": ("ctrlBool*", {"out bool"}, "capi::OutFlag{{{}}}"),
    "out short": ("short*", {"out short"}, "capi::OutValue<short>{{{}}}"),
    "out on-true long": ("long*", {"out on-true long"}, "capi::OutValue<long>{{{}}}"),
    "out float": ("float*", {"out float"}, "capi::OutValue<float>{{{}}}"),
    "ref short": ("const short*", {"ref short"}, "capi::Status{{{}}}"),
    "window": ("void*", {"window"}, "capi::Window{{{}}}"),
    "ignored": ("int", set(), None),
    "pointer": ("void*", set(), None),
    "owned text?": ("char*", set(), None),
}
# Words that only a hand-written body takes.
HAND_ONLY = {"pointer", "owned text?"}
# Out-values that only a manager's group passes on (its templates write them).
GROUP_ONLY = {"out on-true text", "out bool", "out short", "out on-true long", "out float"}
# The results of a manager's group.
GROUP_RESULTS = {"bool", "none"}

# C result word: (C type, the facade result words it can come from, the null values it allows).
RESULTS = {
    "none": ("void", {"none"}, None),
    "bool": ("ctrlBool", {"bool"}, re.compile(r"^(true|false)$")),
    "int": ("int", {"int"}, re.compile(r"^-?\d+$")),
    "long": ("long", {"long"}, re.compile(r"^-?\d+$")),
    "double": ("double", {"double"}, re.compile(r"^-?\d+\.\d+$")),
    "text": ("char*", {"text"}, re.compile(r"^null$")),
    "text?": ("char*", {"text"}, re.compile(r"^null$")),
    "handle": ("ctrlHandle", set(), None),
}

# A fixed value written in a call: the facade spellings it can fill, as C++.
LITERALS = [
    (re.compile(r"^(true|false)$"), {"bool"}),
    (re.compile(r"^-?\d+$"), {"int", "long", "ref short"}),
]

FUNCTION = re.compile(r"^ctrl[A-Z][A-Za-z0-9]*$")
CALL = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)(?:\((.*)\))?(?:\s*->\s*(true|false))?$")

# What the run writes besides each table's wrappers: the public header and the DLL's exports.
PUBLIC_HEADER = "quarnif.h"
LIBRARY = "libquarnif"
DEFINITION_FILE = f"host/dll/{LIBRARY}.def"


class CParam(Param):
    """A parameter of a flat function."""

    @property
    def c_type(self):
        return PARAMS[self.word][0]

    def declaration(self, named=True):
        return f"{self.c_type} {self.name}" if named else self.c_type

    def passed(self):
        return PARAMS[self.word][2].format(self.name, count=self.count)


@dataclass
class Function:
    name: str
    result: str  # result word
    null: str  # the null-handle result as written, "" for none
    params: list
    body: str  # "forward", "each", "hand" or "alias"
    place: str
    method: str = ""
    arguments: list = field(default_factory=list)  # forward: the C++ expressions passed on
    fixed: str = ""  # a forward's result when it is always the same: "true" or "false"
    alias: str = ""
    meaning: str = ""  # what it does, for the public header
    line: int = 0  # its row's line

    @property
    def c_result(self):
        return RESULTS[self.result][0]

    def head(self, tail, prefix="", definition=False):
        """The function's head; a definition leaves its ignored parameters unnamed."""
        params = [p.declaration(not (definition and p.word == "ignored")) for p in self.params]
        return cpp.wrap(f"{prefix}{self.c_result} QUARNIF_CALL {self.name}", params or ["void"],
                        tail)


@dataclass
class Functions:
    table: object
    owner: str
    header: str
    functions: list
    group: bool = False  # the rows call a manager's operations, in its group's templates
    blocks: list = field(default_factory=list)  # the manual's blocks: [(line, [texts])]

    def find(self, name):
        return next((function for function in self.functions if function.name == name), None)


def read_functions(path, shown, commands, managers, source_root):
    """The table's rows: `function | result [null-handle result] | parameters | call [|
    meaning]`. The
    methods are those of the commands table's class; a method outside it (a hand-written one of
    the class) is checked by the compiler alone. A table whose class is the interface of a
    manager table (managers: by interface) is that manager's group: its rows call the manager's
    operations."""
    table = read_table(path, shown, {"class", "header"}, (4, 5))
    owner = table.qualified("class")
    group = owner in managers
    if owner != commands.owner and not group:
        table.fail(table.header_line("class"), f"the commands table is of {commands.owner}, and "
                   f"no manager table of the run is of {owner}")
    methods = _operations(managers[owner]) if group else \
        _methods(commands, managers[commands.manager])
    functions = Functions(table, owner, table.header("header"), [], group, manual_blocks(path))
    for row in table.rows:
        name, result, params, call = row.columns[:4]
        if not FUNCTION.match(name):
            table.fail(row.line, f"'{name}' is not a function name ctrl<Name>")
        if functions.find(name):
            table.fail(row.line, f"{name} stands twice")
        if call.startswith("alias "):
            alias = _alias(table, row, functions, name, result, params, call)
            alias.meaning = row.columns[4] if len(row.columns) == 5 else ""
            alias.line = row.line
            functions.functions.append(alias)
            continue
        result_word, null = _result(table, row, result, call.startswith("hand "))
        function = Function(name, result_word, null, _params(table, row, params), "",
                            table.place(row), line=row.line)
        function.meaning = row.columns[4] if len(row.columns) == 5 else ""
        _check_words(table, row, functions, function, call)
        _call(table, row, function, call, methods, source_root)
        if functions.group and function.body != "hand":
            _check_group_call(table, row, functions, function, methods)
        functions.functions.append(function)
    return functions


def _methods(commands, manager):
    """{method: (parameter words, result word)} of the commands table."""
    results = {operation.name: operation.result_word for operation in manager.operations}
    return {command.name: (list(command.params), results[command.name])
            for command in commands.commands}


def _operations(manager):
    """{operation: (parameter words, result word)} of a manager table."""
    return {operation.name: (list(operation.params), operation.result_word)
            for operation in manager.operations}


def _check_words(table, row, functions, function, call):
    """Only a manager's group passes its own out-values on; a hand-written body takes any."""
    words = [p.word for p in function.params if p.word in GROUP_ONLY]
    if words and not functions.group and not call.startswith("hand "):
        table.fail(row.line, f"only a manager's group passes a '{words[0]}' on")


def _check_group_call(table, row, functions, function, methods):
    """A manager's group calls one operation of its manager once and gives its result."""
    if function.method not in methods:
        table.fail(row.line, f"'{function.method}' is not an operation of {functions.owner}")
    if function.body == "each" or function.fixed:
        table.fail(row.line, "a manager's group calls its operation once and gives its result")
    if function.result not in GROUP_RESULTS:
        table.fail(row.line, f"a manager's group gives {' or '.join(sorted(GROUP_RESULTS))}, "
                   f"not a {function.result}")


def _result(table, row, text, hand):
    """The result word and its null-handle value, which a hand-written body may leave out."""
    word, _, null = text.partition(" ")
    null = null.strip()
    if word not in RESULTS:
        table.fail(row.line, f"'{word}' is not a result word ({', '.join(RESULTS)})")
    allowed = RESULTS[word][2]
    if allowed is None and null:
        table.fail(row.line, f"a result '{word}' has no null-handle value")
    if allowed is not None and not null and not hand:
        table.fail(row.line, f"a result '{word}' names its null-handle value")
    if allowed is not None and null and not allowed.match(null):
        table.fail(row.line, f"'{null}' is not the null-handle value of a result '{word}'")
    return word, null


def _params(table, row, text):
    return parse_params(table, row, text, PARAMS, "C parameter", CParam, _default_name)


def _default_name(spelling, index):
    """The name of an unnamed parameter until it takes the facade's (_name_after)."""
    return {"handle": "handle", "ignored": "unused"}.get(spelling, f"value{index}")


def _call(table, row, function, call, methods, source_root):
    if call.startswith("hand "):
        function.body = "hand"
        check_hand_file(table, row, source_root, call[len("hand "):].strip(), None,
                        function.name)
        return
    hand_words = [p.word for p in function.params if p.word in HAND_ONLY]
    if hand_words:
        table.fail(row.line, f"only a hand-written body takes a '{hand_words[0]}'")
    if function.result == "handle":
        table.fail(row.line, "only a hand-written body gives a handle")
    if [p.word for p in function.params[:1]] != ["handle"] or \
            any(p.word == "handle" for p in function.params[1:]):
        table.fail(row.line, "a function that calls the facade takes the handle first, once")
    each = call.startswith("each ")
    match = CALL.match(call[len("each "):].strip() if each else call)
    if not match:
        table.fail(row.line, f"the call is 'Method', 'Method(value, ...)', either with "
                   f"'-> true|false', 'each Method', 'hand <file>' or 'alias <function>', "
                   f"not '{call}'")
    function.method, written, function.fixed = match.group(1), match.group(2), match.group(3) or ""
    function.body = "each" if each else "forward"
    if each and (written is not None or function.fixed):
        table.fail(row.line, "'each Method' calls the method with the arrays' elements alone")
    if function.fixed and function.result != "bool":
        table.fail(row.line, "a fixed result is a bool")
    signature = methods.get(function.method)
    if each:
        _check_each(table, row, function, signature)
    else:
        values = _values(table, row, function, written)
        if signature is not None:
            _check_forward(table, row, function, values, signature)
            _name_after(function, values, signature[0])
        function.arguments = [value if isinstance(value, str) else value.passed()
                              for value in values]


def _values(table, row, function, written):
    """What the call passes: the parameters (counts and ignored values left out), or the values
    written in the call, each a parameter or a fixed value (a text)."""
    passed = [p for p in function.params if PARAMS[p.word][2] is not None]
    if written is None:
        return passed
    by_name = {p.name: p for p in passed}
    values = []
    for text in split_list(written) if written.strip() else []:
        if text in by_name:
            values.append(by_name[text])
        elif any(pattern.match(text) for pattern, _ in LITERALS):
            values.append(text)
        else:
            table.fail(row.line, f"'{text}' is neither a parameter passed on nor a fixed value")
    missing = [p.name for p in passed if p not in values]
    if missing:
        table.fail(row.line, f"the call does not pass '{missing[0]}'")
    return values


def _check_forward(table, row, function, values, signature):
    params, result_word = signature
    if len(values) != len(params):
        table.fail(row.line, f"{function.method} takes {len(params)} values, the call passes "
                   f"{len(values)}")
    for index, (value, param) in enumerate(zip(values, params), start=1):
        if isinstance(value, str):
            fits = next(words for pattern, words in LITERALS if pattern.match(value))
            shown = value
        else:
            fits, shown = PARAMS[value.word][1], f"{value.word} {value.name}"
        if param.word not in fits:
            table.fail(row.line, f"value {index} of {function.method} is a {param.word}, "
                       f"not '{shown}'")
    if function.fixed:
        if result_word != "none":
            table.fail(row.line, f"{function.method} gives a {result_word} of its own")
    elif result_word not in RESULTS[function.result][1]:
        table.fail(row.line, f"{function.method} gives a {result_word}, not a "
                   f"{function.result}")
    for index, value in enumerate(values):
        if isinstance(value, str) and params[index].word == "ref short":
            values[index] = f"short{{{value}}}"


def _name_after(function, values, params):
    """Unnamed parameters take the names of the facade's parameters they fill."""
    taken = {p.name for p in function.params}
    for value, param in zip(values, params):
        if not isinstance(value, str) and not value.named and param.name not in taken:
            taken.discard(value.name)
            value.name = param.name
            taken.add(param.name)


def _check_each(table, row, function, signature):
    arrays = [p for p in function.params if p.word == "texts[]"]
    counts = [p for p in function.params if p.word == "count"]
    if len(counts) != 1 or len(arrays) + 2 != len(function.params):
        table.fail(row.line, "'each Method' takes the handle, one count and its arrays")
    if function.result != "none":
        table.fail(row.line, "'each Method' gives no result")
    if signature is not None and ([p.word for p in signature[0]] != ["text"] * len(arrays)
                                  or signature[1] != "none"):
        table.fail(row.line, f"{function.method} does not take one text per array")
    function.arguments = [counts[0].name] + [p.name for p in arrays]


def _alias(table, row, functions, name, result, params, call):
    target = functions.find(call[len("alias "):].strip())
    if (result, params) != ("-", "-"):
        table.fail(row.line, "a second name has the signature of its function: '-' and '-'")
    if target is None or target.body == "alias":
        table.fail(row.line, f"'{call}' does not name a function of an earlier row")
    return Function(name, target.result, target.null, target.params, "alias", table.place(row),
                    alias=target.name)


def wrappers_source(functions):
    """The wrappers of the rows that call the facade, each one call into a template of
    host/api/flat_call.h (a manager's group: of the table's header), and the second names."""
    owner = functions.owner
    lines = [cpp.notice(functions.table.path.as_posix()), "",
             *cpp.includes([PUBLIC_HEADER, "host/api/flat_call.h", functions.header])]
    for function in functions.functions:
        if function.body == "alias":
            lines += ["", f"// {function.place}: a second name of {function.alias}",
                      *function.head(f' __attribute__((alias("{function.alias}")));')]
        elif function.body != "hand":
            lines += ["", f"// {function.place}", *function.head(" {", definition=True),
                      *cpp.wrap(_template(function, functions.group),
                                _template_arguments(function, owner), ";", cpp.INDENT),
                      "}"]
    return cpp.text(lines)


def _template(function, group):
    """The template of the function's shape; a manager's group has its own, named with Zd."""
    returned = "" if function.result == "none" else "return "
    prefix = "capi::Zd" if group else "capi::"
    if function.body == "each":
        return "capi::ForEach"
    if function.fixed:
        return f"{returned}capi::Notify"
    if function.result == "none":
        return f"{prefix}Call"
    if function.result == "text":
        return f"{returned}capi::ForwardText"
    if function.result == "text?":
        return f"{returned}capi::ForwardTextOrNull"
    return f"{returned}{prefix}Forward<{function.c_result}>"


def _template_arguments(function, owner):
    """handle, [null-handle result, [fixed result,]] method, values."""
    values = ["handle"]
    if function.result in ("bool", "int", "long", "double"):
        values.append(function.null)
    if function.fixed:
        values.append(function.fixed)
    return values + [f"&{owner}::{function.method}", *function.arguments]


def public_header(tables, callbacks, version):
    """The host's header: the manual's blocks of the tables where they stand, every exported
    function with its meaning and C signature, the callback types and their setters; C89 and
    C++. The first block of the first table opens the header. version: "major.minor.patch"."""
    sources = " and ".join([t.table.path.as_posix() for t in tables] +
                           [callbacks.table.path.as_posix()])
    blocks = [list(table.blocks) for table in tables]
    opening = cpp.block_comment(blocks[0].pop(0)[1]) if blocks and blocks[0] else []
    lines = [f"/* Generated by hostgen from {sources}: do not edit; edit the tables instead. */",
             "", *opening, "#ifndef QUARNIF_H", "#define QUARNIF_H", "", *_version(version), "",
             *PLATFORM, ""]
    for table, waiting in zip(tables, blocks):
        for function in table.functions:
            while waiting and waiting[0][0] < function.line:
                lines += ["", *cpp.block_comment(waiting.pop(0)[1])]
            comment = _comment(function)
            lines += [*([""] if comment else []), *comment, *function.head(";", "QUARNIF_API ")]
        for _, block in waiting:
            lines += ["", *cpp.block_comment(block)]
        lines.append("")
    lines += [*callbacks.public_declarations(), "", "#ifdef __cplusplus", '}  /* extern "C" */',
              "#endif", "", "#endif /* QUARNIF_H */"]
    return cpp.text(lines)


def _version(version):
    major, minor, patch = version.split(".")
    return ["/* The version of this header: major, minor, patch, and the three as a text. */",
            f"#define QUARNIF_VERSION_MAJOR {major}", f"#define QUARNIF_VERSION_MINOR {minor}",
            f"#define QUARNIF_VERSION_PATCH {patch}", f'#define QUARNIF_VERSION "{version}"']


def definition_file(tables, callbacks):
    """The DLL's module-definition file: every exported name, undecorated."""
    sources = " and ".join([t.table.path.as_posix() for t in tables] +
                           [callbacks.table.path.as_posix()])
    names = [f.name for table in tables for f in table.functions] + \
        [callback.setter for callback in callbacks.callbacks]
    return cpp.text([f"; Generated by hostgen from {sources}: do not edit; edit the tables "
                     "instead.", f"LIBRARY {LIBRARY}.dll", "EXPORTS",
                     *[f"    {name}" for name in names]])


def _comment(function):
    """The function's meaning, then what a host gets back where it is not the facade's own
    result."""
    sentences = [function.meaning] if function.meaning else []
    if function.body == "alias":
        sentences.append(f"A second name of {function.alias}.")
    elif function.body != "hand" and function.result != "none":
        null = "NULL" if function.null == "null" else function.null
        text = f"For a null or unknown handle: {null}"
        if function.fixed:
            text = f"Always {null}" if function.fixed == null else \
                f"{text}; otherwise {function.fixed}"
        if function.result == "text?":
            text += ", and NULL for an empty text"
        sentences.append(f"{text}.")
    return cpp.comment(" ".join(sentences)) if sentences else []


PLATFORM = [
    "/* QUARNIF_CALL: the calling convention of every function and callback (the caller removes",
    " * the arguments). QUARNIF_API: how a host imports the functions. */",
    "#if defined(_WIN32)",
    "#define QUARNIF_CALL __cdecl",
    "#if defined(QUARNIF_BUILDING)",
    "#define QUARNIF_API __declspec(dllexport)",
    "#else",
    "#define QUARNIF_API __declspec(dllimport)",
    "#endif",
    "#else",
    "#define QUARNIF_CALL",
    '#define QUARNIF_API __attribute__((visibility("default")))',
    "#endif",
    "",
    "/* A flag: 0 is false, any other value true. */",
    "typedef unsigned char ctrlBool;",
    "/* An unsigned 64-bit number. */",
    "#if defined(_MSC_VER)",
    "typedef unsigned __int64 ctrlUInt64;",
    "#elif defined(__GNUC__)",
    "__extension__ typedef unsigned long long ctrlUInt64;",
    "#else",
    "typedef unsigned long long ctrlUInt64;",
    "#endif",
    "",
    "/* A control, as ctrlStarted gives it. */",
    "#ifdef __cplusplus",
    "namespace lmlib {",
    "class QuarnManager;",
    "}",
    "typedef lmlib::QuarnManager* ctrlHandle;",
    'extern "C" {',
    "#else",
    "typedef struct QuarnManager* ctrlHandle;",
    "#endif",
]
