"""The values that travel in messages: their codes in selectors, names in result columns, C++ types."""

from dataclasses import dataclass

# Selector code, wire type name, C++ type.
SCALARS = [
    ("S", "String", "yu::Symbol"),
    ("l", "Int32", "std::int32_t"),
    ("ul", "UInt32", "std::uint32_t"),
    ("s", "Int16", "std::int16_t"),
    ("c", "Char", "char"),
    ("b", "Boolean", "bool"),
    ("d", "Double", "double"),
    ("f", "Float", "float"),
    ("m", "Int64", "std::int64_t"),
    ("um", "UInt64", "std::uint64_t"),
]
SCALAR_BY_CODE = {code: wire for code, wire, _ in SCALARS}
CPP_BY_WIRE = {wire: cpp for _, wire, cpp in SCALARS}

# Geometry values a selector may carry ("R" and the name), and those only a result may be.
GEOMETRY_CODES = ["yg::DPoint3D", "yg::DVec3", "yg::Color", "yg::Location", "yg::DPlane"]
GEOMETRY_RESULTS = GEOMETRY_CODES + ["yg::FBox"]

ENUM = "Enum"
HANDLE = "Handle"
RECORD = "Record"


@dataclass(frozen=True)
class ValueType:
    """One travelling value: a wire type name, "Enum", "Handle", "Record" or a geometry name."""

    kind: str
    name: str = ""
    sequence: bool = False

    def element(self):
        return ValueType(self.kind, self.name)

    def is_handle(self):
        return self.kind == HANDLE

    def element_cpp(self):
        if self.kind in CPP_BY_WIRE:
            return CPP_BY_WIRE[self.kind]
        if self.kind == HANDLE:
            return f"yu::SmartPtr<{self.name}>"
        if self.kind in GEOMETRY_RESULTS:
            return self.kind
        return self.name

    def cpp(self):
        element = self.element_cpp()
        return f"std::vector<{element}>" if self.sequence else element

    def passed_by_value(self):
        """Scalars go in by value; everything else by constant reference."""
        return not self.sequence and self.kind in CPP_BY_WIRE and self.kind != "String"

    def descriptor_kind(self):
        return self.kind.replace("yg::", "")

    def text(self):
        """The value as a result column names it."""
        if self.kind == HANDLE:
            element = f"handle of {self.name}"
        elif self.kind == ENUM:
            element = f"UInt32 {self.name}"
        elif self.kind == RECORD:
            element = self.name
        else:
            element = self.kind
        return f"sequence of {element}" if self.sequence else element


class TypeCatalog:
    """The names a description may use: interfaces, enumerations and records of every folder."""

    def __init__(self, interfaces, enums, records):
        self.interfaces = interfaces
        self.enums = enums
        self.records = records

    def named(self, name, allow_record, fail):
        if name in GEOMETRY_CODES or (allow_record and name in GEOMETRY_RESULTS):
            return ValueType(name)
        if name in self.enums:
            return ValueType(ENUM, name)
        if name in self.interfaces:
            return ValueType(HANDLE, name)
        if allow_record and name in self.records:
            return ValueType(RECORD, name)
        fail(f"unknown type name '{name}': not an interface, enumeration, record or geometry value")

    def code(self, code, fail):
        """The type of a selector's type code (after its direction letter)."""
        sequence = code.startswith("Q")
        body = code[1:] if sequence else code
        if body in SCALAR_BY_CODE:
            value = ValueType(SCALAR_BY_CODE[body])
        elif body.startswith("R") and len(body) > 1:
            value = self.named(body[1:], False, fail)
        else:
            fail(f"unknown type code '{code}'")
        return ValueType(value.kind, value.name, sequence)

    def result(self, text, fail):
        """The type of a result column, or None for "none"."""
        if text == "none":
            return None
        sequence = text.startswith("sequence of ")
        element = self._element(text[len("sequence of "):] if sequence else text, fail)
        return ValueType(element.kind, element.name, sequence)

    def _element(self, text, fail):
        if text.startswith("handle of "):
            name = text[len("handle of "):]
            if name not in self.interfaces:
                fail(f"'{name}' is not a described interface")
            return ValueType(HANDLE, name)
        if text.startswith("UInt32 "):
            name = text[len("UInt32 "):]
            if name not in self.enums:
                fail(f"'{name}' is not a described enumeration")
            return ValueType(ENUM, name)
        if text in CPP_BY_WIRE:
            return ValueType(text)
        if text in self.interfaces:
            fail(f"result '{text}' names an interface: write 'handle of {text}'")
        return self.named(text, True, fail)
