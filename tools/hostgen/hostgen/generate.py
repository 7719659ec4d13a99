"""Reads the host tables and the interface descriptions and writes every file generated from them.

Generated files are named after their table: a report or operations table
`<folder>/include/<path>/<name>.<ext>` gives `include/<path>/<name>.h`; any other table
`<path>/<name>.<ext>` gives `include/<path>/...` and `src/<path>/...`.
"""

from pathlib import Path, PurePosixPath

from idlgen.formatting import format_cpp
from idlgen.generate import read_set
from idlgen.model import build_model

from . import actions, callbacks, commands, events, functions, manager, relays


def generated_files(table_paths, description_paths, source_root, version):
    """{relative output path: text} for every table; version: the library's, "major.minor.patch",
    for the public header."""
    model = {interface.name: interface for interface in _model(description_paths)}
    shown = {path: _shown(path, source_root) for path in table_paths}
    by_kind = _classify(table_paths, shown)
    files = {}
    reports = None
    for path in by_kind["reports"]:
        reports = actions.read_reports(path, shown[path])
        folder = _include_folder(shown[path])
        reports_header = f"{folder}/{shown[path].stem}.h"
        files[f"include/{reports_header}"] = actions.interface_header(reports)
        files[f"include/{folder}/recording_{shown[path].stem}.h"] = \
            actions.recording_header(reports, reports_header)
    found_callbacks = None
    for path in by_kind["callbacks"]:
        found_callbacks = callbacks.read_callbacks(path, shown[path])
        callbacks_header = f"{shown[path].with_suffix('')}.h"
        files[f"include/{callbacks_header}"] = \
            callbacks.slots_header(found_callbacks, functions.PUBLIC_HEADER)
        files[f"src/{shown[path].with_suffix('')}.cpp"] = \
            callbacks.slots_source(found_callbacks, callbacks_header)
        files[f"include/{shown[path].parent}/recording_{shown[path].stem}.h"] = \
            callbacks.recording_header(found_callbacks, callbacks_header)
        printing_header = f"{shown[path].parent}/printing_{shown[path].stem}.h"
        files[f"include/{printing_header}"] = \
            callbacks.printing_header(found_callbacks, functions.PUBLIC_HEADER)
        files[f"src/{shown[path].parent}/printing_{shown[path].stem}.c"] = \
            callbacks.printing_source(found_callbacks, printing_header)
    for path in by_kind["relays"]:
        _needs(path, reports=reports, callbacks=found_callbacks)
        table = relays.read_relays(path, shown[path], reports, found_callbacks, source_root)
        stem = shown[path].with_suffix("")
        files[f"include/{stem}.inc"] = relays.declarations(table)
        files[f"src/{stem}.cpp"] = relays.definitions(table, callbacks_header)
    managers = {}
    for path in by_kind["manager"]:
        table = manager.read_manager(path, shown[path], model, source_root)
        if table.interface in managers:
            table.table.fail(table.table.header_line("interface"),
                             f"a second manager table of {table.interface}")
        managers[table.interface] = table
        folder, stem = _include_folder(shown[path]), shown[path].stem
        files[f"include/{folder}/{stem}.h"] = manager.interface_header(table)
        files[f"include/{folder}/{stem}_operations.inc"] = manager.operations_include(table)
        files[f"src/{folder}/{stem}_forwards.cpp"] = manager.forwards_source(table)
        files[f"include/{folder}/recording_{stem}.h"] = \
            manager.recording_header(table, f"{folder}/{stem}.h")
    found_commands = None
    for path in by_kind["commands"]:
        _needs(path, manager=managers or None)
        table = found_commands = commands.read_commands(path, shown[path], managers, source_root)
        stem = shown[path].with_suffix("")
        files[f"include/{stem}.inc"] = commands.declarations(table)
        files[f"src/{stem}.cpp"] = commands.definitions(table)
    function_tables = []
    for path in by_kind["functions"]:
        _needs(path, commands=found_commands, callbacks=found_callbacks)
        table = functions.read_functions(path, shown[path], found_commands, managers,
                                         source_root)
        function_tables.append(table)
        files[f"src/{shown[path].with_suffix('')}.cpp"] = functions.wrappers_source(table)
    if found_callbacks is not None:
        files[f"include/{functions.PUBLIC_HEADER}"] = \
            functions.public_header(function_tables, found_callbacks, version)
        files[f"src/{functions.DEFINITION_FILE}"] = \
            functions.definition_file(function_tables, found_callbacks)
    for path in by_kind["events"]:
        _needs(path, reports=reports)
        channel = events.read_channel(path, shown[path], model, reports, source_root)
        stem = shown[path].with_suffix("")
        header = f"{stem}_events.h"
        files[f"include/{header}"] = events.channel_header(channel)
        files[f"src/{stem}_events.cpp"] = events.channel_source(channel, header, reports_header)
    return files


# The suffix of each kind of table.
KINDS = {".reports": "reports", ".operations": "manager", ".slots": "callbacks",
         ".api": "functions", ".forward": "relays", ".commands": "commands", ".events": "events"}


def _classify(table_paths, shown):
    by_kind = {kind: [] for kind in KINDS.values()}
    for path in table_paths:
        kind = KINDS.get(Path(path).suffix)
        if kind is None:
            raise SystemExit(f"{shown[path]}: a host table ends in {', '.join(KINDS)}")
        by_kind[kind].append(path)
    if len(by_kind["reports"]) > 1 or len(by_kind["callbacks"]) > 1:
        raise SystemExit("hostgen: one report table and one callback table at the most")
    return by_kind


def _needs(path, **tables):
    for kind, table in tables.items():
        if table is None:
            raise SystemExit(f"{path}: needs the {kind} table in the same run")


def _model(description_paths):
    interfaces, enums, records = read_set(description_paths)
    return build_model(interfaces, enums, records)[0]


def _include_folder(shown):
    parts = shown.parts
    if "include" not in parts[:-1]:
        raise SystemExit(f"{shown}: a report or operations table stands below an include "
                         "folder")
    return PurePosixPath(*parts[parts.index("include") + 1:-1]).as_posix()


def _shown(path, source_root):
    path = Path(path).resolve()
    try:
        return PurePosixPath(path.relative_to(Path(source_root).resolve()).as_posix())
    except ValueError:
        return PurePosixPath(path.as_posix())


def formatted(files, clang_format, style_file):
    """files with every C and C++ text run through clang-format, the class-body fragments (.inc)
    and C sources as headers."""
    as_headers = {f"{name}.h" if name.endswith((".inc", ".c")) else name: text
                  for name, text in files.items()}
    result = format_cpp(as_headers, clang_format, style_file)
    return {name[: -len(".h")] if name.endswith((".inc.h", ".c.h")) else name: text
            for name, text in result.items()}
