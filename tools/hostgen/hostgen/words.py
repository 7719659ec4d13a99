"""The type words of every host table: one parameter item is `[modifier]... word [name]`, the
same words in every kind of table. Each kind says which spellings it takes and what each becomes
in its language (C++ for the reports, the operations and the commands; C for the callbacks and
the flat functions)."""

import re
from dataclasses import dataclass

from .tables import IDENTIFIER, split_list

# The words that may stand before a type word, in this order.
MODIFIERS = ("owned", "copy", "ref", "out", "on-true")

# A type word, `?` when the value may be NULL (C), `[count]` for a C array and its count.
WORD = re.compile(r"^(?P<word>[a-z][a-z0-9-]*)(?P<null>\?)?(?:\[(?P<count>[A-Za-z_]\w*)\])?$")

# C++ spelling: (parameter type, result type or None, wire type it matches, out-value).
CPP = {
    "text": ("const yu::Symbol&", "yu::Symbol", "String", False),
    "copy text": ("yu::Symbol", None, "String", False),
    "texts": ("const std::vector<yu::Symbol>&", "std::vector<yu::Symbol>", "sequence String",
              False),
    "ints": ("const std::vector<std::int32_t>&", None, "sequence Int32", False),
    "bool": ("bool", "bool", "Boolean", False),
    "short": ("short", "short", "Int16", False),
    "int": ("int", "int", "Int32", False),
    "long": ("long", "long", "Int32", False),
    "unsigned": ("unsigned int", "unsigned int", "UInt32", False),
    "unsigned-long": ("unsigned long", "unsigned long", "UInt32", False),
    "uint32": ("std::uint32_t", "std::uint32_t", "UInt32", False),
    "uint64": ("std::uint64_t", "std::uint64_t", "UInt64", False),
    "float": ("float", "float", "Float", False),
    "double": ("double", "double", "Double", False),
    "out text": ("yu::Symbol&", None, "String", True),
    "out bool": ("bool&", None, "Boolean", True),
    "out short": ("short&", None, "Int16", True),
    "out on-true long": ("long&", None, "Int32", True),
    "out float": ("float&", None, "Float", True),
    "out double": ("double&", None, "Double", True),
    "ref short": ("const short&", None, "Int16", False),
    "params": ("const PluginParams&", None, None, False),
    "actions": ("LmPluginActions*", None, None, False),
    "window": ("HWND", "HWND", None, False),
    "embedded": (None, "yu::SmartPtr<lmkapp::EmbeddedControl>&", None, False),
    "none": (None, "void", None, False),
}

# The C++ spellings of a report's parameters: values that travel, by value or constant reference.
REPORT = {"text", "texts", "ints", "bool", "short", "int", "long", "unsigned", "double"}

# The value a result takes when nothing could be asked: the empty-value column's words.
EMPTY_VALUES = {"false": "false", "0": "0", "-1": "-1", "0.0": "0.0", "empty": "", "null": ""}

# The C++ parameter type of each wire type that an interface method takes (generated proxies).
WIRE_PARAMETER = {
    "String": "const yu::Symbol&", "Int32": "std::int32_t", "UInt32": "std::uint32_t",
    "Int16": "std::int16_t", "Char": "char", "Boolean": "bool", "Double": "double",
    "Float": "float", "Int64": "std::int64_t", "UInt64": "std::uint64_t",
    "sequence String": "const std::vector<yu::Symbol>&",
    "sequence Int32": "const std::vector<std::int32_t>&",
}


@dataclass
class Param:
    word: str  # the spelling without the name: "out on-true long", "text?", "texts[]"
    name: str
    count: str = ""  # a C array's count parameter
    named: bool = True  # the row names it; else it has a name of its kind or the default

    @property
    def out(self):
        return self.word.startswith("out ")

    @property
    def on_true(self):
        return " on-true " in f" {self.word} "


class CppParam(Param):
    """A parameter of a C++ table."""

    @property
    def cpp(self):
        return CPP[self.word][0]

    @property
    def wire(self):
        return CPP[self.word][2]

    def declaration(self, named=True):
        return f"{self.cpp} {self.name}" if named else self.cpp


def parse_params(table, row, text, spellings, kind="parameter", param_class=CppParam,
                 default_name=lambda spelling, index: f"value{index}"):
    """The parameters of a column such as `text url, out on-true long count`. spellings: those
    that the table's kind takes; kind: how its messages call them; default_name: the name of an
    unnamed parameter."""
    params = []
    for index, item in enumerate(split_list(text), start=1):
        spelling, count, name = _item(table, row, item, kind)
        if spelling not in spellings:
            table.fail(row.line, f"'{spelling}' is not a {kind} type")
        named = name is not None
        name = name if named else default_name(spelling, index)
        params.append(param_class(spelling, name, count, named))
    if len({param.name for param in params}) != len(params):
        table.fail(row.line, "two parameters share a name")
    _check_counts(table, row, params)
    return params


def _item(table, row, item, kind):
    """(spelling, count, name or None) of one parameter item."""
    tokens = item.split()
    modifiers = []
    while tokens and tokens[0] in MODIFIERS:
        modifiers.append(tokens.pop(0))
    if not tokens:
        table.fail(row.line, f"'{item}' names no {kind} type")
    if modifiers != sorted(modifiers, key=MODIFIERS.index):
        table.fail(row.line, f"'{item}': the words before the type stand in the order "
                   f"{', '.join(MODIFIERS)}")
    match = WORD.match(tokens[0])
    if not match:
        table.fail(row.line, f"'{tokens[0]}' is not a {kind} type")
    if len(tokens) > 2 or (len(tokens) == 2 and not IDENTIFIER.match(tokens[1])):
        table.fail(row.line, f"'{' '.join(tokens[1:])}' is not a parameter name")
    word = match.group("word") + ("?" if match.group("null") else "") + \
        ("[]" if match.group("count") else "")
    return " ".join(modifiers + [word]), match.group("count") or "", \
        tokens[1] if len(tokens) == 2 else None


def _check_counts(table, row, params):
    """Each C array names a count parameter of the row, and each count belongs to an array."""
    counts = {param.name for param in params if param.word == "count"}
    for param in params:
        if param.count and param.count not in counts:
            table.fail(row.line, f"'{param.count}' is not a count parameter of the row")
    for name in sorted(counts - {param.count for param in params}):
        table.fail(row.line, f"the count '{name}' belongs to no array")


def result_type(table, row, word):
    if word not in CPP or CPP[word][1] is None:
        table.fail(row.line, f"'{word}' is not a result type")
    return CPP[word][1]


def wire_name(value_type):
    """A model value type as the CPP table names wire types ("sequence String")."""
    if value_type is None:
        return None
    element = value_type.kind
    return f"sequence {element}" if value_type.sequence else element


def parameter_list(params, named=True):
    return ", ".join(param.declaration(named) for param in params)
