"""Resolved interfaces: every method with its tag, parameter types, mode and result, checked."""

from dataclasses import dataclass, field

from .descriptions import IDENTIFIER, file_stem
from .errors import DescriptionError
from .wire_types import HANDLE, TypeCatalog, ValueType

# Names the machinery and the messaging library give to operations of every proxy.
RESERVED_NAMES = {
    "GetBaseClassOffset", "InterfaceName", "BaseClassOffsetByName", "GetBaseClassCount",
    "GetBaseClassParent", "GetBaseClass", "GetObjectClass", "HandleMessage",
    "HandleTimeoutEvent", "HandleOnIdleEvent", "OnManage", "GetDebugClassName", "Call",
}


@dataclass(frozen=True)
class Param:
    out: bool
    type: ValueType


@dataclass
class Method:
    tag: int
    selector: str
    name: str
    params: list
    two_way: bool
    result: ValueType = None
    comment: str = ""  # copied above the operation

    def shifted(self, offset):
        return Method(self.tag + offset, self.selector, self.name, self.params, self.two_way,
                      self.result, self.comment)

    def value_types(self):
        types = [param.type for param in self.params]
        return types + [self.result] if self.result else types


@dataclass
class Enum:
    name: str
    values: list


@dataclass
class Record:
    name: str
    fields: list  # (field name, ValueType)


@dataclass
class Interface:
    name: str
    source: str  # the description's file name
    bases: list = field(default_factory=list)  # Interface
    served: bool = False
    register_first: bool = False
    count: int = 0
    own_methods: list = field(default_factory=list)  # tag order
    virtual_order: list = field(default_factory=list)  # own methods, overloads grouped

    @property
    def namespace(self):
        return self.name.split("::")[0]

    @property
    def class_name(self):
        return self.name.split("::")[1]

    @property
    def stem(self):
        return file_stem(self.name)

    @property
    def proxy_name(self):
        return f"{self.namespace}_{self.class_name}_proxy"

    def tag_span(self):
        """How many tags the interface takes, gaps included: where a following base's tags begin."""
        methods = self.all_methods()
        return methods[-1].tag + 1 if methods else 0

    def all_methods(self):
        """Every method in tag order: the first base's, then the second's, then its own."""
        methods, offset = [], 0
        for base in self.bases:
            methods.extend(method.shifted(offset) for method in base.own_methods)
            offset += base.tag_span()
        return methods + self.own_methods

    def base_views(self):
        """(base, its methods with this interface's tags) for each base, in order."""
        views, offset = [], 0
        for base in self.bases:
            views.append((base, [method.shifted(offset) for method in base.virtual_order]))
            offset += base.tag_span()
        return views

    def sorted_methods(self):
        return sorted(self.all_methods(), key=lambda method: method.selector.encode())

    def referenced_types(self):
        return {value for method in self.all_methods() for value in method.value_types()}

    def handle_interfaces(self):
        return sorted({value.name for value in self.referenced_types() if value.kind == HANDLE})


def build_model(interface_descriptions, enum_descriptions, record_descriptions):
    """Resolves every description against all others; returns (interfaces, enums, records)."""
    _check_unique(interface_descriptions + enum_descriptions + record_descriptions)
    catalog = TypeCatalog({d.name for d in interface_descriptions},
                          {d.name for d in enum_descriptions},
                          {d.name for d in record_descriptions})
    enums = [Enum(d.name, d.values) for d in enum_descriptions]
    records = [_record(d, catalog) for d in record_descriptions]
    by_name = {d.name: d for d in interface_descriptions}
    interfaces = {}
    for description in interface_descriptions:
        _interface(description, by_name, catalog, interfaces)
    return sorted(interfaces.values(), key=lambda i: i.name), enums, records


def _check_unique(descriptions):
    seen = {}
    for description in descriptions:
        if description.name in seen:
            raise DescriptionError(description.path, getattr(description, "line", 0),
                                   f"{description.name} is also described in {seen[description.name]}")
        seen[description.name] = description.path


def _record(description, catalog):
    fields = []
    for line, type_text, name in description.fields:
        def fail(message, line=line):
            raise DescriptionError(description.path, line, message)
        value = catalog.result(type_text, fail)
        if value is None or value.sequence or value.kind == HANDLE:
            fail(f"a record field cannot be '{type_text}'")
        fields.append((name, value))
    if not fields:
        raise DescriptionError(description.path, description.line, "a record needs a field")
    return Record(description.name, fields)


def _interface(description, by_name, catalog, done):
    if description.name in done:
        return done[description.name]
    interface = Interface(description.name, description.path.name, served=description.served,
                          register_first=description.register_first, count=description.count)
    for line, base_name in description.bases:
        if base_name not in by_name or base_name == description.name:
            description.fail(line, f"the base {base_name} is not a described interface")
        if by_name[base_name].bases:
            description.fail(line, f"the base {base_name} has bases of its own")
        interface.bases.append(_interface(by_name[base_name], by_name, catalog, done))
    if description.served and description.bases:
        description.fail(0, "a served interface cannot have base interfaces")
    first_tag = sum(base.tag_span() for base in interface.bases)
    interface.own_methods = [_method(description, row, catalog) for row in description.rows]
    _check_tags(description, interface.own_methods, first_tag)
    _check_methods(description, interface)
    interface.virtual_order = _virtual_order(description, interface.own_methods)
    done[description.name] = interface
    return interface


def _method(description, row, catalog):
    def fail(message):
        description.fail(row.line, message)

    name, *codes = row.selector.split("__")
    if not IDENTIFIER.match(name) or name in RESERVED_NAMES:
        fail(f"'{name}' cannot be an operation name")
    params = []
    for code in codes:
        if code[:1] not in ("I", "O"):
            fail(f"parameter '{code}' of {row.selector} lacks its direction letter I or O")
        params.append(Param(code[0] == "O", catalog.code(code[1:], fail)))
    result = catalog.result(row.result, fail)
    method = Method(row.tag, row.selector, name, params, row.two_way, result, row.comment)
    if (result or any(param.out for param in params)) and not row.two_way:
        fail(f"{row.selector} returns values and so must be two-way")
    return method


def _check_tags(description, methods, first_tag):
    unused = set(description.unused)
    if any(tag < first_tag for tag in unused):
        description.fail(0, f"an unused tag lies below {first_tag}, among the bases' tags")
    expected = first_tag
    for method, row in zip(methods, description.rows):
        while expected in unused:
            expected += 1
        if method.tag != expected:
            description.fail(row.line, f"tag {method.tag} where tag {expected} comes next"
                             " (rows in tag order, the bases' tags first, gaps named by 'unused')")
        expected += 1
    if any(tag >= expected for tag in unused):
        description.fail(0, "an unused tag lies beyond the last row")


def _check_methods(description, interface):
    methods = interface.all_methods()
    if len(methods) != description.count:
        description.fail(0, f"count {description.count}, but the interface has {len(methods)}"
                         " methods (its bases' included)")
    selectors = {}
    for method in methods:
        if method.selector in selectors:
            description.fail(0, f"the selector {method.selector} stands twice")
        selectors[method.selector] = method
    base_names = {m.name for base in interface.bases for m in base.own_methods}
    for method, row in zip(interface.own_methods, description.rows):
        if method.name in base_names:
            description.fail(row.line, f"{method.name} would hide a base interface's operation")


def _virtual_order(description, methods):
    by_tag = {method.tag: method for method in methods}
    grouped = {}
    for line, tags in description.overloads:
        _check_group(description, line, tags, by_tag, grouped)
        for tag in tags:
            grouped[tag] = tags
    names = {}
    for method in methods:
        names.setdefault(method.name, []).append(method.tag)
    for name, tags in names.items():
        if len(tags) > 1 and any(tag not in grouped for tag in tags):
            description.fail(0, f"the overloads of {name} (tags {tags}) need an 'overload' line")
    order = []
    for method in methods:
        if method.tag not in grouped:
            order.append(method)
        elif method.tag == min(grouped[method.tag]):
            order.extend(by_tag[tag] for tag in grouped[method.tag])
    return order


def _check_group(description, line, tags, by_tag, grouped):
    if any(tag not in by_tag for tag in tags):
        description.fail(line, f"an overload tag of {tags} is not one of the interface's own rows")
    if any(tag in grouped for tag in tags) or len(set(tags)) != len(tags):
        description.fail(line, f"a tag of {tags} stands in more than one overload group")
    if len({by_tag[tag].name for tag in tags}) != 1:
        description.fail(line, f"the tags {tags} do not share one operation name")
    if tags != sorted(tags, reverse=True):
        description.fail(line, f"an overload group lists the last declared first: "
                         f"{sorted(tags, reverse=True)}")
