"""The host callback slots: one process-wide slot per report kind, its setter and its caller."""

import re
from dataclasses import dataclass

from . import cpp
from .tables import manual_blocks, read_table
from .words import parse_params

# Callback parameter spelling: (C type, C++ type of the library's caller, the report spellings
# whose values it takes).
WORDS = {
    "bool": ("ctrlBool", "bool", {"bool"}),
    "short": ("short", "short", {"short"}),
    "int": ("int", "int", {"int", "long"}),
    "unsigned": ("unsigned int", "unsigned int", {"unsigned"}),
    "double": ("double", "double", {"double"}),
    "text": ("const char*", "const char*", {"text"}),
    "text?": ("const char*", "const char*", {"text"}),
    "count": ("int", "int", set()),
    "texts[]": ("const char**", "const char**", {"texts"}),
    "ints[]": ("int**", "int**", {"ints"}),
}
# A setter's result and what it gives for NULL.
RESULTS = {"bool false", "bool true", "none"}
SETTER = re.compile(r"^ctrl([A-Za-z0-9]+)CB$")


@dataclass
class Callback:
    setter: str
    kind: str  # the setter's name without ctrl and CB
    result: str  # "bool false", "bool true" or "none"
    params: list
    place: str
    line: int
    meaning: str  # when the host's function is called, for the public header

    @property
    def type_name(self):
        return f"ctrl{self.kind}Callback"

    @property
    def slot_name(self):
        return f"g_{self.kind[0].lower()}{self.kind[1:]}"

    def cpp_params(self):
        """The parameters as the library's callers take them (a flag as a C++ bool)."""
        return [f"{WORDS[p.word][1]} {p.name}" for p in self.params]

    def c_params(self):
        """The parameters as the host's function takes them."""
        return [f"{WORDS[p.word][0]} {p.name}" for p in self.params]

    @property
    def setter_result(self):
        return "void" if self.result == "none" else "ctrlBool"


@dataclass
class Callbacks:
    table: object
    callbacks: list
    blocks: list  # the manual's blocks: [(line, [texts])]

    def find(self, setter):
        return next((callback for callback in self.callbacks if callback.setter == setter), None)

    def public_declarations(self):
        """The manual's blocks, and for each kind its meaning, the type of the host's function
        and its setter, as the public header declares them (C)."""
        lines, waiting = [], list(self.blocks)
        for callback in self.callbacks:
            while waiting and waiting[0][0] < callback.line:
                lines += ["", *cpp.block_comment(waiting.pop(0)[1])]
            lines += ["", *(cpp.comment(callback.meaning) if callback.meaning else [])]
            lines += cpp.wrap(f"typedef void(QUARNIF_CALL* {callback.type_name})",
                              ["void* cookie", *callback.c_params()], ";")
            if callback.result == "bool true":
                lines.append("/* True also for NULL, which keeps the earlier function. */")
            lines += cpp.wrap(f"QUARNIF_API {callback.setter_result} QUARNIF_CALL "
                              f"{callback.setter}", [f"{callback.type_name} callback"], ";")
        for _, block in waiting:
            lines += ["", *cpp.block_comment(block)]
        return lines


def read_callbacks(path, shown):
    table = read_table(path, shown, set(), (3, 4))
    callbacks = []
    for row in table.rows:
        setter, result, params = row.columns[:3]
        match = SETTER.match(setter)
        if not match:
            table.fail(row.line, f"'{setter}' is not a setter name ctrl<Kind>CB")
        if " ".join(result.split()) not in RESULTS:
            table.fail(row.line, f"a setter gives 'bool false', 'bool true' (its result for "
                       f"NULL) or 'none', not '{result}'")
        if any(callback.setter == setter for callback in callbacks):
            table.fail(row.line, f"{setter} stands twice")
        callbacks.append(Callback(setter, match.group(1), " ".join(result.split()),
                                  parse_params(table, row, params, WORDS, "callback parameter"),
                                  table.place(row), row.line,
                                  row.columns[3] if len(row.columns) == 4 else ""))
    return Callbacks(table, callbacks, manual_blocks(path))


def slots_header(callbacks, public_header):
    """The library's callers of the host's functions; the functions' types and their setters
    stand in the public header."""
    lines = [cpp.notice(callbacks.table.path.as_posix()), "#pragma once", "",
             *cpp.includes([public_header]), "", "namespace host::callbacks {", "",
             "// Each calls the host's function for its kind when one is set, else does nothing."]
    for callback in callbacks.callbacks:
        lines += cpp.wrap(f"void {callback.kind}", ["void* cookie", *callback.cpp_params()], ";")
    return cpp.text(lines + ["", "}  // namespace host::callbacks"])


def slots_source(callbacks, header):
    lines = [cpp.notice(callbacks.table.path.as_posix()), "",
             *cpp.includes([header, "host/api/callback_slot.h"]), "",
             "namespace {", ""]
    for callback in callbacks.callbacks:
        lines.append(f"host::CallbackSlot<{callback.type_name}> {callback.slot_name};")
    lines += ["", "}  // namespace"]
    for callback in callbacks.callbacks:
        lines += ["", f"// {callback.place}"]
        lines += cpp.wrap(f"{callback.setter_result} QUARNIF_CALL {callback.setter}",
                          [f"{callback.type_name} callback"], " {")
        store = f"{callback.slot_name}.Store(callback)"
        lines += {"bool false": [f"    return {store};"],
                  "bool true": [f"    {store};", "    return true;"],
                  "none": [f"    {store};"]}[callback.result]
        lines.append("}")
    lines += ["", "namespace host::callbacks {"]
    for callback in callbacks.callbacks:
        names = ["cookie"] + [param.name for param in callback.params]
        lines += ["", f"// {callback.place}"]
        lines += cpp.wrap(f"void {callback.kind}", ["void* cookie", *callback.cpp_params()], " {")
        lines += cpp.wrap(f"{callback.slot_name}.Call", names, ";", cpp.INDENT)
        lines.append("}")
    return cpp.text(lines + ["", "}  // namespace host::callbacks"])


def recording_header(callbacks, header):
    """A recording host for tests: a function for every kind that writes one line (the kind, the
    cookie and the values) to a sink, and one call that registers them all."""
    lines = [cpp.notice(callbacks.table.path.as_posix()), "#pragma once", "",
             *cpp.includes([header, "support/callback_line.h"], ["string"]), "",
             "namespace support {", "",
             "// Where the recording host's lines go.",
             "using CallbackSink = void (*)(const std::string& line);",
             "inline CallbackSink& RecordingSink() {",
             "    static CallbackSink sink = nullptr;", "    return sink;", "}", "",
             "namespace recording {"]
    for callback in callbacks.callbacks:
        lines += ["", *cpp.wrap(f"inline void QUARNIF_CALL {callback.kind}",
                                ["void* cookie", *callback.c_params()], " {")]
        lines += cpp.wrap("RecordingSink()(CallbackLine",
                          [f'"{callback.kind}"', "cookie", *_recorded_values(callback)], ");",
                          cpp.INDENT)
        lines.append("}")
    lines += ["", "}  // namespace recording", "",
              "// Registers the recording function of every kind; its lines go to sink.",
              "inline void InstallRecordingCallbacks(CallbackSink sink) {",
              "    RecordingSink() = sink;"]
    for callback in callbacks.callbacks:
        lines.append(f"    {callback.setter}(&recording::{callback.kind});")
    return cpp.text(lines + ["}", "", "}  // namespace support"])


def _recorded_values(callback):
    """The values as CallbackLine takes them: an array together with its count, which also
    stands on its own."""
    values = []
    for param in callback.params:
        if param.word == "texts[]":
            values.append(f"TextList{{{param.count}, {param.name}}}")
        elif param.word == "ints[]":
            values.append(f"NumberList{{{param.count}, {param.name}}}")
        elif param.word == "text?":
            values.append(f"RawText{{{param.name}}}")
        elif param.word == "bool":
            values.append(f"{param.name} != 0")
        else:
            values.append(param.name)
    return values


def printing_header(callbacks, public_header):
    """A printing host in C, for the demo: one function for every kind."""
    return cpp.text([
        f"/* {cpp.notice(callbacks.table.path.as_posix())[3:]} */", "#ifndef PRINTING_CALLBACKS_H",
        "#define PRINTING_CALLBACKS_H", "", "#include <stdio.h>", "", f'#include "{public_header}"',
        "", "/* Told of each callback once its line is printed. */",
        "typedef void (*PrintedCallback)(void* cookie, const char* kind);", "",
        "/* Registers a function for every callback kind that prints one line to out as the "
        "callback arrives: the kind, the cookie as a number and the values (texts in double "
        "quotes with \\\" \\\\ and \\xHH escapes, lists as [a b]); then it tells printed, "
        "when that is not NULL. */",
        "void InstallPrintingCallbacks(FILE* out, PrintedCallback printed);", "", "#endif"])


def printing_source(callbacks, header):
    lines = [f"/* {cpp.notice(callbacks.table.path.as_posix())[3:]} */", "",
             f'#include "{header}"', "", *PRINTING_HELPERS]
    for callback in callbacks.callbacks:
        lines += ["", f"/* {callback.place} */",
                  *cpp.wrap(f"static void QUARNIF_CALL Print{callback.kind}",
                            ["void* cookie", *callback.c_params()], " {"),
                  f'{cpp.INDENT}PrintKind("{callback.kind}", cookie);',
                  *[f"{cpp.INDENT}{statement}" for statement in _printed_values(callback)],
                  f'{cpp.INDENT}PrintEnd("{callback.kind}", cookie);', "}"]
    lines += ["", "void InstallPrintingCallbacks(FILE* out, PrintedCallback printed) {",
              "    g_out = out;", "    g_printed = printed;"]
    for callback in callbacks.callbacks:
        lines.append(f"    {callback.setter}(&Print{callback.kind});")
    return cpp.text(lines + ["}"])


def _printed_values(callback):
    """The print of each value; a count is printed with its array."""
    statements = []
    for param in callback.params:
        if param.word == "count":
            continue
        statements.append({
            "bool": "PrintFlag({});",
            "short": "PrintNumber({});",
            "int": "PrintNumber({});",
            "unsigned": "PrintUnsigned({});",
            "double": "PrintReal({});",
            "text": "PrintText({});",
            "text?": "PrintRawText({});",
            "texts[]": "PrintTexts({count}, {});",
            "ints[]": "PrintNumbers({count}, {});",
        }[param.word].format(param.name, count=param.count))
    return statements


PRINTING_HELPERS = [
    "static FILE* g_out = NULL;",
    "static PrintedCallback g_printed = NULL;",
    "",
    "static void PrintKind(const char* kind, void* cookie) {",
    '    fprintf(g_out, "%s %lu", kind, (unsigned long)(size_t)cookie);',
    "}",
    "",
    "static void PrintEnd(const char* kind, void* cookie) {",
    "    fputc('\\n', g_out);",
    "    fflush(g_out);",
    "    if (g_printed != NULL) {",
    "        g_printed(cookie, kind);",
    "    }",
    "}",
    "",
    "static void PrintFlag(ctrlBool value) {",
    '    fputs(value ? " true" : " false", g_out);',
    "}",
    "",
    "static void PrintNumber(int value) {",
    '    fprintf(g_out, " %d", value);',
    "}",
    "",
    "static void PrintUnsigned(unsigned int value) {",
    '    fprintf(g_out, " %u", value);',
    "}",
    "",
    "static void PrintReal(double value) {",
    '    fprintf(g_out, " %.17g", value);',
    "}",
    "",
    "/* A text from the viewer is printed escaped, so that it cannot drive the terminal. */",
    "static void PrintQuoted(const char* text) {",
    "    const unsigned char* c;",
    "    fputc('\"', g_out);",
    "    for (c = (const unsigned char*)text; *c != 0; ++c) {",
    "        if (*c == '\"' || *c == '\\\\') {",
    '            fprintf(g_out, "\\\\%c", *c);',
    "        } else if (*c < 0x20 || *c >= 0x7f) {",
    '            fprintf(g_out, "\\\\x%02X", *c);',
    "        } else {",
    "            fputc(*c, g_out);",
    "        }",
    "    }",
    "    fputc('\"', g_out);",
    "}",
    "",
    "static void PrintText(const char* text) {",
    "    fputc(' ', g_out);",
    '    PrintQuoted(text != NULL ? text : "");',
    "}",
    "",
    "static void PrintRawText(const char* text) {",
    "    if (text == NULL) {",
    '        fputs(" null", g_out);',
    "    } else {",
    "        PrintText(text);",
    "    }",
    "}",
    "",
    "static void PrintTexts(int count, const char** texts) {",
    "    int i;",
    '    fputs(" [", g_out);',
    "    for (i = 0; i < count; ++i) {",
    '        fputs(i > 0 ? " " : "", g_out);',
    '        PrintQuoted(texts[i] != NULL ? texts[i] : "");',
    "    }",
    "    fputc(']', g_out);",
    "}",
    "",
    "static void PrintNumbers(int count, int** numbers) {",
    "    int i;",
    '    fputs(" [", g_out);',
    "    for (i = 0; i < count; ++i) {",
    '        fprintf(g_out, i > 0 ? " %d" : "%d", *numbers[i]);',
    "    }",
    "    fputc(']', g_out);",
    "}",
]
