"""The type words of the host tables: their C++ types and the wire types they travel as."""

from dataclasses import dataclass

from .tables import IDENTIFIER, split_list

# word: (C++ parameter type, C++ result type or None, wire type it matches, out-value)
WORDS = {
    "text": ("const yu::Symbol&", "yu::Symbol", "String", False),
    "text-value": ("yu::Symbol", None, "String", False),
    "texts": ("const std::vector<yu::Symbol>&", "std::vector<yu::Symbol>", "sequence String", False),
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
    "text&": ("yu::Symbol&", None, "String", True),
    "bool&": ("bool&", None, "Boolean", True),
    "int16&": ("short&", None, "Int16", True),
    "long&": ("long&", None, "Int32", True),
    "float&": ("float&", None, "Float", True),
    "double&": ("double&", None, "Double", True),
    "short&": ("const short&", None, "Int16", False),
    "params": ("const PluginParams&", None, None, False),
    "actions": ("LmPluginActions*", None, None, False),
    "window": ("HWND", "HWND", None, False),
    "embedded&": (None, "yu::SmartPtr<lmkapp::EmbeddedControl>&", None, False),
    "none": (None, "void", None, False),
}

# The out-value word of an integer that a forward writes only when its call's result is true.
INTEGER_OUT = "long&"

# The value a result word takes when nothing could be asked: the empty-value column's words.
EMPTY_VALUES = {"false": "false", "0": "0", "-1": "-1", "0.0": "0.0", "empty": "", "null": ""}

# The C++ parameter type of each wire type that an interface method takes (generated proxies).
WIRE_PARAMETER = {
    "String": "const yu::Symbol&", "Int32": "std::int32_t", "UInt32": "std::uint32_t",
    "Int16": "std::int16_t", "Char": "char", "Boolean": "bool", "Double": "double",
    "Float": "float", "Int64": "std::int64_t", "UInt64": "std::uint64_t",
    "sequence String": "const std::vector<yu::Symbol>&",
    "sequence Int32": "const std::vector<std::int32_t>&",
}


@dataclass(frozen=True)
class Param:
    word: str
    name: str

    @property
    def cpp(self):
        return WORDS[self.word][0]

    @property
    def wire(self):
        return WORDS[self.word][2]

    @property
    def out(self):
        return WORDS[self.word][3]

    def declaration(self, named=True):
        return f"{self.cpp} {self.name}" if named else self.cpp


def parse_params(table, row, text, default_names="value"):
    """The parameters of a column such as `text url, long width`; unnamed ones are numbered."""
    params = []
    for index, item in enumerate(split_list(text), start=1):
        word, _, name = item.partition(" ")
        name = name.strip() or f"{default_names}{index}"
        if word not in WORDS or WORDS[word][0] is None:
            table.fail(row.line, f"'{word}' is not a parameter type word")
        if not IDENTIFIER.match(name):
            table.fail(row.line, f"'{name}' is not a parameter name")
        params.append(Param(word, name))
    if len({param.name for param in params}) != len(params):
        table.fail(row.line, "two parameters share a name")
    return params


def result_type(table, row, word):
    if word not in WORDS or WORDS[word][1] is None:
        table.fail(row.line, f"'{word}' is not a result type word")
    return WORDS[word][1]


def wire_name(value_type):
    """A model value type as the WORDS table names wire types ("sequence String")."""
    if value_type is None:
        return None
    element = value_type.kind
    return f"sequence {element}" if value_type.sequence else element


def parameter_list(params, named=True):
    return ", ".join(param.declaration(named) for param in params)
