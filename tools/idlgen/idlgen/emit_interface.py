"""The header and the source file of one interface."""

from .cpp_text import (GENERATED_NOTICE, c_string, forward_declarations, function_type,
                       header_path, includes, mode, namespace_blocks, parameter_list, result_cpp,
                       type_headers)


def interface_header(interface):
    own_types = {value for method in interface.own_methods for value in method.value_types()}
    headers = {"remoting/interface.h"} | type_headers(own_types)
    headers |= {header_path(base.name) for base in interface.bases}
    if interface.served:
        headers.add("yom/message.h")
    known = {interface.name} | {base.name for base in interface.bases}
    handles = {v.name for v in own_types if v.is_handle()} - known
    body = _class_declaration(interface)
    if interface.served:
        body += ["", *_dispatch_declaration(interface)]
    return "\n".join([
        GENERATED_NOTICE.format(source=interface.source),
        "#pragma once",
        "",
        *includes(headers),
        "",
        *([*forward_declarations(handles), ""] if handles else []),
        *namespace_blocks(interface.namespace, body),
        "",
        f"extern template class remoting::HandleCodec<{interface.name}>;",
        "",
    ])


def _class_declaration(interface):
    name = interface.class_name
    if interface.bases:
        bases = [f"public virtual remoting::BaseView<{base.name}, {index}>"
                 for index, base in enumerate(interface.bases, start=1)]
        bases.append("public virtual remoting::OwnView")
        offset = ["    using remoting::OwnView::GetBaseClassOffset;"]
    else:
        bases = ["public virtual yu::RefCounted"]
        offset = ["    // The view answers: 0 here, the base's number where an interface extends it.",
                  "    virtual std::int16_t GetBaseClassOffset(int) { return 0; }"]
    operations = []
    for method in interface.virtual_order:
        if method.comment:
            operations.append(f"    // {method.comment}")
        operations.append(
            f"    virtual {result_cpp(method)} {method.name}({parameter_list(method, False)}) = 0;")
    return [
        f"class {name} : {', '.join(bases)} {{",
        "public:",
        *offset,
        *operations,
        "",
        "    static yu::Symbol InterfaceName();",
        f"    ~{name}() override;",
        "};",
    ]


def _dispatch_declaration(interface):
    name = interface.class_name
    return [
        f"// Incoming calls for a servant of {interface.name}.",
        f"class {name}LocalImpl {{",
        "public:",
        f"    static void HandleMessage({name}& servant, const yom::MessagePtr& message);",
        f"    static void DispatchIncoming(const yom::MessagePtr& message, {name}& servant);",
        "};",
    ]


def interface_source(interface):
    headers = {header_path(interface.name), "remoting/proxy.h", "remoting/handle_codec_impl.h"}
    headers |= {header_path(name) for name in interface.handle_interfaces()}
    headers |= type_headers(interface.referenced_types())
    if interface.served:
        headers |= {"remoting/incoming_call.h", "yp/tracer.h"}
    selectors = [f"const yu::Symbol kSelector{m.tag}({c_string(m.selector)});"
                 for m in interface.all_methods()]
    if interface.register_first:
        before = ["// The factory registers before the selectors exist.",
                  *[f"extern const yu::Symbol kSelector{m.tag};" for m in interface.all_methods()]]
        after = ["", *selectors]
    else:
        before, after = selectors, []
    lines = [
        GENERATED_NOTICE.format(source=interface.source),
        *includes(headers),
        "",
        *namespace_blocks(interface.namespace, _interface_members(interface)),
        "",
        f"template class remoting::HandleCodec<{interface.name}>;",
        "",
        "namespace {",
        "",
        *before,
        "",
        *_method_table(interface),
        "",
        *_proxy(interface),
        "",
        f"class {interface.proxy_name}_Factory final "
        f": public remoting::ProxyFactoryOf<{interface.proxy_name}, kInfo> {{}};",
        "",
        f"const remoting::ProxyFactoryRegistrar<{interface.proxy_name}_Factory> kRegistrar;",
        *after,
        "",
        "}  // namespace",
    ]
    if interface.served:
        lines += ["", *namespace_blocks(interface.namespace, _dispatch(interface))]
    return "\n".join(lines) + "\n"


def _interface_members(interface):
    name = interface.class_name
    return [
        f"yu::Symbol {name}::InterfaceName() {{ return yu::Symbol({c_string(interface.name)}); }}",
        "",
        f"{name}::~{name}() = default;",
    ]


def _method_table(interface):
    entries = [f"    {{&kSelector{m.tag}, {m.tag}}}," for m in interface.sorted_methods()]
    names = [c_string(interface.name)] + [c_string(base.name) for base in interface.bases]
    return [
        "// The selectors in byte order, each with its tag.",
        f"constexpr remoting::MethodEntry kMethods[] = {{",
        *entries,
        "};",
        f"constexpr const char* kClassNames[] = {{{', '.join(names)}}};",
        f"constexpr remoting::InterfaceInfo kInfo{{{c_string(interface.proxy_name)}, kClassNames, "
        f"{len(names)}, kMethods, {len(entries)}}};",
    ]


def _proxy(interface):
    lines = [
        f"class {interface.proxy_name} final : public remoting::Proxy<{interface.name}, kInfo> {{",
        "public:",
        "    using Proxy::Proxy;",
    ]
    for method in interface.virtual_order:
        lines += _proxy_method(method)
    for base, methods in interface.base_views():
        lines += ["", f"    // {base.name}, with this interface's tags."]
        for method in methods:
            lines += _proxy_method(method)
    return lines + ["};"]


def _proxy_method(method):
    arguments = "".join(f", p{index}" for index in range(len(method.params)))
    call = f"Call<{result_cpp(method)}>({method.tag}, {mode(method)}{arguments});"
    body = f"return {call}" if method.result else call
    return [
        f"    {result_cpp(method)} {method.name}({parameter_list(method, True)}) override {{",
        f"        {body}",
        "    }",
    ]


def _dispatch(interface):
    name = interface.class_name
    local = f"{name}LocalImpl"
    cases = []
    for method in interface.all_methods():
        cases += [
            f"    case {method.tag}:",
            f"        return call.Serve<{function_type(method)}>(servant, &{name}::{method.name}, "
            f"{mode(method)});",
        ]
    return [
        "namespace {",
        f"const yp::LMTracer kTracer(\"<generated code>\", {c_string(name)});",
        f"const remoting::DispatchInfo kDispatch{{kTracer, {c_string(interface.name + 'LocalImpl')}}};",
        "}  // namespace",
        "",
        f"void {local}::HandleMessage({name}& servant, const yom::MessagePtr& message) {{",
        "    remoting::HandleIncoming(kDispatch, servant, message, &DispatchIncoming);",
        "}",
        "",
        f"void {local}::DispatchIncoming(const yom::MessagePtr& message, {name}& servant) {{",
        "    remoting::IncomingCall call(kDispatch, message, servant);",
        "    switch (call.Tag()) {",
        *cases,
        "    default:",
        "        return call.RejectTag();",
        "    }",
        "}",
    ]
