"""The descriptor tables of a set of interfaces and records, and the registry that finds them."""

from .cpp_text import GENERATED_NOTICE, c_string, namespace_blocks


def registry_function(set_name):
    return "".join(word.capitalize() for word in set_name.split("_")) + "Descriptors"


def registry_header_path(set_name):
    return f"remoting/{set_name}_descriptors.h"


def registry_header(set_name):
    return "\n".join([
        GENERATED_NOTICE.format(source=f"the {set_name} descriptions"),
        "#pragma once",
        "",
        '#include "remoting/descriptor.h"',
        "",
        *namespace_blocks("remoting", [
            f"// Every interface and record of the {set_name} descriptions.",
            f"const DescriptorRegistry& {registry_function(set_name)}();",
        ]),
        "",
    ])


def _value(value):
    if value is None:
        return "{remoting::ValueKind::None, false, nullptr}"
    name = c_string(value.name) if value.name and not value.name.startswith("yg::") else "nullptr"
    sequence = "true" if value.sequence else "false"
    return f"{{remoting::ValueKind::{value.descriptor_kind()}, {sequence}, {name}}}"


def _symbol(name):
    return name.replace("::", "_")


def _interface_table(interface):
    prefix = _symbol(interface.name)
    lines = []
    rows = []
    for method in interface.all_methods():
        params = "nullptr"
        if method.params:
            params = f"k{prefix}Params{method.tag}"
            entries = ", ".join(f"{{{'true' if p.out else 'false'}, {_value(p.type)}}}"
                                for p in method.params)
            lines.append(f"constexpr remoting::ParamDescriptor {params}[] = {{{entries}}};")
        rows.append(f"    {{{method.tag}, {c_string(method.selector)}, "
                    f"{'true' if method.two_way else 'false'}, {_value(method.result)}, "
                    f"{params}, {len(method.params)}}},")
    bases = "nullptr"
    if interface.bases:
        bases = f"k{prefix}Bases"
        names = ", ".join(c_string(base.name) for base in interface.bases)
        lines.append(f"constexpr const char* {bases}[] = {{{names}}};")
    methods = "nullptr"
    if rows:
        methods = f"k{prefix}Methods"
        lines += [f"constexpr remoting::MethodDescriptor {methods}[] = {{", *rows, "};"]
    lines += [
        f"constexpr remoting::InterfaceDescriptor k{prefix}{{{c_string(interface.name)}, {bases}, "
        f"{len(interface.bases)}, {'true' if interface.served else 'false'},",
        f"    {methods}, {len(rows)}}};",
    ]
    return lines


def _record_table(record):
    prefix = _symbol(record.name)
    fields = ", ".join(f"{{{c_string(name)}, {_value(value)}}}" for name, value in record.fields)
    return [
        f"constexpr remoting::FieldDescriptor k{prefix}Fields[] = {{{fields}}};",
        f"constexpr remoting::RecordDescriptor k{prefix}{{{c_string(record.name)}, "
        f"k{prefix}Fields, {len(record.fields)}}};",
    ]


def descriptor_source(set_name, interfaces, records):
    tables = []
    for interface in interfaces:
        tables += _interface_table(interface) + [""]
    for record in records:
        tables += _record_table(record) + [""]
    interface_list = [f"    &k{_symbol(i.name)}," for i in sorted(interfaces, key=lambda i: i.name)]
    record_list = [f"    &k{_symbol(r.name)}," for r in sorted(records, key=lambda r: r.name)]
    lists = [
        "// Sorted by name.",
        "constexpr const remoting::InterfaceDescriptor* kInterfaces[] = {",
        *(interface_list or ["    nullptr,"]),
        "};",
        "constexpr const remoting::RecordDescriptor* kRecords[] = {",
        *(record_list or ["    nullptr,"]),
        "};",
    ]
    function = registry_function(set_name)
    accessor = [
        f"const DescriptorRegistry& {function}() {{",
        f"    static const DescriptorRegistry registry(kInterfaces, {len(interface_list)}, kRecords,",
        f"                                             {len(record_list)});",
        "    return registry;",
        "}",
    ]
    return "\n".join([
        GENERATED_NOTICE.format(source=f"the {set_name} descriptions"),
        f'#include "{registry_header_path(set_name)}"',
        "",
        "namespace {",
        "",
        *tables,
        *lists,
        "",
        "}  // namespace",
        "",
        *namespace_blocks("remoting", accessor),
        "",
    ])
