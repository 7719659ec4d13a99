"""Reads a set of descriptions and writes every file generated from them."""

from pathlib import Path

from . import descriptions
from .cpp_text import header_path, source_name
from .emit_descriptors import descriptor_source, registry_header, registry_header_path
from .emit_interface import interface_header, interface_source
from .emit_types import enum_header, record_header
from .model import build_model


def read_set(paths):
    interfaces, enums, records = [], [], []
    for path in paths:
        path = Path(path)
        if path.suffix == ".iface":
            interfaces.append(descriptions.read_interface(path))
        elif path.suffix == ".types":
            more_enums, more_records = descriptions.read_types(path)
            enums += more_enums
            records += more_records
        else:
            raise SystemExit(f"{path}: a description ends in .iface or .types")
    return interfaces, enums, records


def generated_files(set_name, paths, source_root):
    """{relative output path: text} for every file of the set."""
    interface_descriptions, enum_descriptions, record_descriptions = read_set(paths)
    for description in interface_descriptions:
        description.path = _shown(description.path, source_root)
    interfaces, enums, records = build_model(interface_descriptions, enum_descriptions,
                                             record_descriptions)
    sources = {d.name: _shown(d.path, source_root) for d in enum_descriptions + record_descriptions}
    files = {}
    for interface in interfaces:
        interface.source = str(description_path(interface_descriptions, interface.name))
        files[f"include/{header_path(interface.name)}"] = interface_header(interface)
        files[f"src/{source_name(interface.name)}"] = interface_source(interface)
    for enum in enums:
        files[f"include/{header_path(enum.name)}"] = enum_header(enum, sources[enum.name])
    for record in records:
        files[f"include/{header_path(record.name)}"] = record_header(record, sources[record.name])
    files[f"include/{registry_header_path(set_name)}"] = registry_header(set_name)
    files[f"src/{set_name}_descriptors.cpp"] = descriptor_source(set_name, interfaces, records)
    return files


def description_path(interface_descriptions, name):
    return next(d.path for d in interface_descriptions if d.name == name)


def _shown(path, source_root):
    path = Path(path).resolve()
    try:
        return path.relative_to(Path(source_root).resolve()) if source_root else path
    except ValueError:
        return path


def write_files(files, output_dir):
    """Writes each file whose text changed, so that unchanged outputs keep their time stamps."""
    for relative, text in files.items():
        target = Path(output_dir) / relative
        if target.exists() and target.read_text(encoding="utf-8") == text:
            continue
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(text, encoding="utf-8")
