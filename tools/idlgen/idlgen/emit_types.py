"""The header of one enumeration or record."""

from .cpp_text import GENERATED_NOTICE, includes, namespace_blocks, type_headers


def enum_header(enum, source):
    namespace, name = enum.name.split("::")
    values = [f"    {value_name} = {value}u," for value_name, value in enum.values]
    body = [f"enum class {name} : std::uint32_t {{", *values, "};"]
    return "\n".join([
        GENERATED_NOTICE.format(source=source),
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        *namespace_blocks(namespace, body),
        "",
    ])


def record_header(record, source):
    namespace, name = record.name.split("::")
    types = [value for _, value in record.fields]
    members = [f"    {value.cpp()} {field_name}{{}};" for field_name, value in record.fields]
    tied = ", ".join(f"record.{field_name}" for field_name, _ in record.fields)
    codec = [
        "// The fields in the order in which they travel.",
        "template <>",
        f"struct RecordFields<{record.name}> {{",
        "    template <class Record>",
        f"    static auto Tie(Record& record) {{ return std::tie({tied}); }}",
        "};",
    ]
    return "\n".join([
        GENERATED_NOTICE.format(source=source),
        "#pragma once",
        "",
        *includes({"remoting/record_fields.h"} | type_headers(types)),
        "",
        *namespace_blocks(namespace, [f"struct {name} {{", *members, "};"]),
        "",
        *namespace_blocks("remoting", codec),
        "",
    ])
