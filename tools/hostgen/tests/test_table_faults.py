"""Faults in the host tables are refused with their exact place: `file:line: message`, or
`file: message` for what belongs to no one line."""

import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

from tests.fixture_set import ROOT, fixture_output  # noqa: E402  (sets the path)
from idlgen.errors import DescriptionError  # noqa: E402

REPORTS = "session/include/session/viewer_reports.reports"
CALLBACKS = "host/api/callbacks.slots"
RELAYS = "host/facade/relays.forward"
MANAGER = "session/include/session/viewer_manager.operations"
PAD_MANAGER = "session/include/session/pad_manager.operations"
PAD = "host/api/pad.api"
EVENTS = "session/servants/viewer_handler.events"
VIEWER_IF = "interfaces/fix_viewer_if.iface"
COMMANDS = "host/facade/commands.commands"
FUNCTIONS = "host/api/ctrl.api"

# (label, file of the fixture root, its text, the text that replaces it, the message). "{root}"
# in a message stands for the copied root.
CASES = [
    ("command of no operation", COMMANDS, "Refresh       | -", "Reload        | -",
     f"{COMMANDS}:6: 'Reload' is not an operation of fix::Manager"),
    ("command default of another type", COMMANDS, "GetSheetCount | -1", "GetSheetCount | empty",
     f"{COMMANDS}:7: 'empty' is not a default of a long"),
    ("command without its default", COMMANDS, "GetItemName   | empty", "GetItemName   | -    ",
     f"{COMMANDS}:8: a method without a result has the default '-', one with a result names "
     "its default"),
    ("forwarded command with its own parameters", COMMANDS, "GetSize       | -     | forward",
     "GetSize       | -     | forward | out double width",
     f"{COMMANDS}:9: a forward takes the parameters of its operation"),
    ("commands naming no manager of the run", COMMANDS, "manager fix::Manager",
     "manager fix::Other", f"{COMMANDS}:4: fix::Other is the interface of no manager table of "
     "the run"),
    ("commands not naming their manager", COMMANDS, "manager fix::Manager\n", "",
     f"{COMMANDS}: the run has several manager tables: a 'manager <ns>::<Interface>' line names "
     "this table's"),
    ("command twice", COMMANDS, "IsReady       | false | hand",
     "GetSheetCount | false | hand", f"{COMMANDS}:10: GetSheetCount stands twice"),

    ("unknown type word", REPORTS, "double fraction", "real fraction",
     f"{REPORTS}:6: 'real' is not a parameter type"),
    ("result word as a parameter", REPORTS, "long depth", "none",
     f"{REPORTS}:13: 'none' is not a parameter type"),
    ("out-value in a report", REPORTS, "long depth", "out on-true long depth",
     f"{REPORTS}:13: 'out on-true long' is not a parameter type"),
    ("nullable text in a report", REPORTS, "text instanceId, bool", "text? instanceId, bool",
     f"{REPORTS}:8: 'text?' is not a parameter type"),
    ("words before the type out of order", REPORTS, "long depth", "on-true out long depth",
     f"{REPORTS}:13: 'on-true out long depth': the words before the type stand in the order "
     "owned, copy, ref, out, on-true"),
    ("modifier without a type", REPORTS, "long depth", "out",
     f"{REPORTS}:13: 'out' names no parameter type"),
    ("two names", REPORTS, "long depth", "long depth level",
     f"{REPORTS}:13: 'depth level' is not a parameter name"),
    ("slot out of order", REPORTS, "3  | OnProgress", "4  | OnProgress",
     f"{REPORTS}:6: slot 4 where slot 3 comes next"),
    ("report twice", REPORTS, "2  | OnSelect ", "2  | OnLoaded ",
     f"{REPORTS}:5: OnLoaded stands twice"),
    ("fourth column", REPORTS, "bool ok | default", "bool ok | virtual",
     f"{REPORTS}:9: the fourth column may only say 'default', not 'virtual'"),
    ("parameters sharing a name", REPORTS, "text url, text target", "text url, text url",
     f"{REPORTS}:10: two parameters share a name"),
    ("report interface in a namespace", REPORTS, "interface LmPluginActions",
     "interface fix::LmPluginActions", f"{REPORTS}:2: 'fix::LmPluginActions' is not a class name"),
    ("no rows line", REPORTS, "rows\n", "", f"{REPORTS}:3: a row before the 'rows' line"),
    ("file ends in a continued line", REPORTS, "text path\n", "text path \\\n",
     f"{{root}}/{REPORTS}:14: the file ends inside a continued line"),

    ("callback with an unknown word", CALLBACKS, "int, double", "int, float",
     f"{CALLBACKS}:7: 'float' is not a callback parameter type"),
    ("callback with a C++ word", CALLBACKS, "short, unsigned", "short, uint32",
     f"{CALLBACKS}:12: 'uint32' is not a callback parameter type"),
    ("callback array without its count", CALLBACKS, "count count, texts[count]\n",
     "count count, texts[n]\n", f"{CALLBACKS}:8: 'n' is not a count parameter of the row"),
    ("setter name", CALLBACKS, "ctrlLoadedCB  ", "ctrlLoaded    ",
     f"{CALLBACKS}:5: 'ctrlLoaded' is not a setter name ctrl<Kind>CB"),
    ("setter result", CALLBACKS, "ctrlLoadedCB   | bool false", "ctrlLoadedCB   | int       ",
     f"{CALLBACKS}:5: a setter gives 'bool false', 'bool true' (its result for NULL) or 'none', "
     "not 'int'"),
    ("setter result without its value for NULL", CALLBACKS, "ctrlLoadedCB   | bool false",
     "ctrlLoadedCB   | bool      ", f"{CALLBACKS}:5: a setter gives 'bool false', 'bool true' "
     "(its result for NULL) or 'none', not 'bool'"),
    ("setter twice", CALLBACKS, "ctrlSelectCB   | bool false | text",
     "ctrlLoadedCB   | bool false | text", f"{CALLBACKS}:6: ctrlLoadedCB stands twice"),
    ("callback row short of a column", CALLBACKS, "ctrlLoadedCB   | bool false | -",
     "ctrlLoadedCB   | bool false", f"{CALLBACKS}:5: a row has 3 to 4 columns, not 2"),
    ("callbacks without a rows line", CALLBACKS, "rows\n", "",
     f"{CALLBACKS}:4: a row before the 'rows' line"),

    ("relay row missing", RELAYS, "OnStatus     | ctrlStatusCB(code, id)\n", "",
     f"{RELAYS}: no row for the report OnStatus"),
    ("relay of a missing report", RELAYS, "OnStatus     |", "OnState      |",
     f"{RELAYS}:13: OnState is not a report of {REPORTS}"),
    ("relay twice", RELAYS, "OnStatus     | ctrlStatusCB(code, id)",
     "OnMark       | ctrlMarkerCB(1, depth)",
     f"{RELAYS}:14: OnMark stands twice"),
    ("relay row of three columns", RELAYS, "OnLoaded     | ctrlLoadedCB",
     "1 | OnLoaded  | ctrlLoadedCB", f"{RELAYS}:5: a row has 2 columns, not 3"),
    ("unknown callback", RELAYS, "| ctrlLoadedCB", "| ctrlLoadCB  ",
     f"{RELAYS}:5: 'ctrlLoadCB' is not a callback of {CALLBACKS}"),
    ("too few values", RELAYS, "ctrlLinkCB(url, target, flags)", "ctrlLinkCB(url, target)",
     f"{RELAYS}:11: ctrlLinkCB takes 3 values, not 2"),
    ("too many values of the report", RELAYS, "| ctrlSelectCB", "| ctrlLoadedCB",
     f"{RELAYS}:6: ctrlLoadedCB takes 0 values, not 1"),
    ("empty value", RELAYS, "ctrlLinkCB(url, target, flags)", "ctrlLinkCB(url, , flags)",
     f"{RELAYS}:11: an empty value in the call of ctrlLinkCB"),
    ("value not of the report", RELAYS, "ctrlLinkCB(url, target, flags)",
     "ctrlLinkCB(url, title, flags)",
     f"{RELAYS}:11: 'title' is neither a parameter of OnLink nor a number"),
    ("text where a number", RELAYS, "ctrlLinkCB(url, target, flags)",
     "ctrlLinkCB(url, flags, target)", f"{RELAYS}:11: 'flags' (long) cannot be passed as a text"),
    ("double where an int", RELAYS, "| ctrlProgressCB", "| ctrlMarkerCB  ",
     f"{RELAYS}:7: 'fraction' (double) cannot be passed as a int"),
    ("number where a double", RELAYS, "ctrlMarkerCB(1, depth)", "ctrlProgressCB(1, 0)",
     f"{RELAYS}:14: the number 0 cannot stand for a double"),
    ("list for a text", RELAYS, "| ctrlFoundCB", "| ctrlSelectCB",
     f"{RELAYS}:8: 'instanceIds' (texts) cannot be passed as a text"),
    ("numbers without a list of texts", RELAYS, "| ctrlFoundCB", "| ctrlValuesCB",
     f"{RELAYS}:8: ctrlValuesCB takes 3 values, not 1"),
    ("not a call", RELAYS, "ctrlLinkCB(url, target, flags)", "ctrlLinkCB url target flags",
     f"{RELAYS}:11: 'ctrlLinkCB url target flags' is not a callback of {CALLBACKS}"),
    ("default of a report without one", RELAYS, "ctrlStatusCB(code, id)", "default",
     f"{RELAYS}:13: OnStatus has no default body to keep"),
    ("hand file missing", RELAYS, "hand host/facade/control.cpp", "hand host/facade/gone.cpp",
     f"{RELAYS}:15: host/facade/gone.cpp does not exist"),
    ("hand file without the relay", RELAYS, "ctrlMarkerCB(1, depth)",
     "hand host/facade/control.cpp",
     f"{RELAYS}:14: host/facade/control.cpp does not define Control::OnMark"),
    ("relay class without namespace", RELAYS, "class lib::Control", "class Control",
     f"{RELAYS}:2: 'Control' is not a name <ns>::<Name>"),
    ("relays without class", RELAYS, "class lib::Control\n", "", f"{RELAYS}: no 'class' line"),

    ("forward to a missing method", MANAGER, "forward screen Refresh", "forward screen Redraw",
     f"{MANAGER}:10: fix::Screen has no method Redraw"),
    ("forward of other parameter types", MANAGER, "out double width, out double height",
     "out double width, double height    ",
     f'{MANAGER}:15: GetSize (out double, double -> none) matches none of "GetSize__Od__Od" '
     "-> none"),
    ("forward of another result", MANAGER, "GetItemName   | text ", "GetItemName   | texts",
     f'{MANAGER}:14: GetItemName (unsigned-long -> texts) matches none of "GetItemName__Iul" '
     "-> String"),
    ("forward matching no overload", MANAGER, "| double factor", "| text factor  ",
     f'{MANAGER}:13: ZoomBy (text -> none) matches none of "Zoom__Il" -> none, "Zoom__Id" -> none'),
    ("forward of a result no call gives", MANAGER,
     "null  | hand session/manager/connection.cpp", "null  | forward screen Refresh",
     f"{MANAGER}:9: a result 'embedded' cannot come from a remote call"),
    ("forward of a local type", MANAGER, "| text title ", "| params title",
     f'{MANAGER}:18: SetTitle (params -> none) matches none of "SetTitle__IS" -> none'),
    ("forward to an unknown target", MANAGER, "forward document GetTitle",
     "forward page GetTitle",
     f"{MANAGER}:17: a forward is 'forward <screen|document> <Method> [true|false]...'"),
    ("target of an unknown interface", MANAGER, "GetDocument() fix::Document",
     "GetDocument() fix::Page", f"{MANAGER}:6: fix::Page is not a described interface"),
    ("target without its member", MANAGER, "GetDocument() fix::Document", "fix::Document",
     f"{MANAGER}:6: a target is 'target <name> <member or Lookup()> <ns>::<Interface>'"),
    ("target twice", MANAGER, "target document GetDocument() fix::Document\n",
     "target document GetDocument() fix::Document\ntarget document m_document fix::Document\n",
     f"{MANAGER}:7: a second target 'document'"),
    ("empty value of no result", MANAGER, "| text title                            | -  ",
     "| text title                            | 0  ",
     f"{MANAGER}:18: an operation without a result has the empty value '-', one with a result "
     "names its value"),
    ("no empty value of a result", MANAGER, "IsBusy        | bool     | -                    "
     "                 | false", "IsBusy        | bool     | -                                "
     "     | -    ",
     f"{MANAGER}:21: an operation without a result has the empty value '-', one with a result "
     "names its value"),
    ("unknown empty value", MANAGER, "| -                                     | false | forward "
     "screen IsReady", "| -                                     | no    | forward screen IsReady",
     f"{MANAGER}:16: 'no' is not an empty value (false, 0, -1, 0.0, empty, null)"),
    ("true as the empty bool", MANAGER, "| -                                     | false | "
     "forward screen IsReady", "| -                                     | -1    | forward "
     "screen IsReady", f"{MANAGER}:16: '-1' is not an empty value of a bool"),
    ("number as the empty text", MANAGER, "| empty | forward document",
     "| 0     | forward document",
     f"{MANAGER}:17: '0' is not an empty value of a text"),
    ("unknown body", MANAGER, "| false | hand session/manager/connection.cpp\nGetNames",
     "| false | later\nGetNames",
     f"{MANAGER}:21: the body is 'hand <file>' or 'forward <target> <Method>', not 'later'"),
    ("pending body", MANAGER, "| false | hand session/manager/connection.cpp\nGetNames",
     "| false | pending\nGetNames",
     f"{MANAGER}:21: the body is 'hand <file>' or 'forward <target> <Method>', not 'pending'"),
    ("manager hand file missing", MANAGER, "null  | hand session/manager/connection.cpp",
     "null  | hand session/manager/commands.cpp",
     f"{MANAGER}:9: session/manager/commands.cpp does not exist"),
    ("manager hand file relative to another root", MANAGER,
     "null  | hand session/manager/connection.cpp", "null  | hand manager/connection.cpp",
     f"{MANAGER}:9: manager/connection.cpp does not exist"),
    ("hand file without the operation", MANAGER, "| -                                     | "
     "false | forward screen IsReady", "| -                                     | false | hand "
     "session/manager/connection.cpp",
     f"{MANAGER}:16: session/manager/connection.cpp does not define ManagerImpl::IsReady"),
    ("unknown parameter word", MANAGER, "unsigned-long index", "ulong index",
     f"{MANAGER}:14: 'ulong' is not a parameter type"),
    ("nullable text in an operation", MANAGER, "| text title ", "| text? title",
     f"{MANAGER}:18: 'text?' is not a parameter type"),
    ("parameter word as a result", MANAGER, "GetNames      | texts", "GetNames      | ints ",
     f"{MANAGER}:22: 'ints' is not a result type"),
    ("operation twice", MANAGER, "IsBusy   ", "IsReady  ", f"{MANAGER}:21: IsReady stands twice"),
    ("parameter name", MANAGER, "| text title ", "| text 1title",
     f"{MANAGER}:18: '1title' is not a parameter name"),
    ("manager interface without namespace", MANAGER, "interface fix::Manager",
     "interface Manager", f"{MANAGER}:2: 'Manager' is not a name <ns>::<Name>"),

    ("fixed value not a flag", PAD_MANAGER, "forward pad Count true", "forward pad Count 1",
     f"{PAD_MANAGER}:7: '1' is not a fixed value (true, false)"),
    ("fixed value the method does not take", PAD_MANAGER, "forward pad SetScale",
     "forward pad SetScale true",
     f'{PAD_MANAGER}:11: SetScale (true, float -> bool) matches none of "SetScale__If" -> '
     "Boolean"),
    ("on-true out-value without a bool result", PAD_MANAGER,
     "CountAll   | bool | out on-true long count                                            | "
     "false", "CountAll   | long | out on-true long count                                      "
     "      | 0    ",
     f"{PAD_MANAGER}:7: a forward with an on-true out-value has a bool result, which says "
     "whether the value is written"),
    ("long out-value written as the reply gives it", PAD_MANAGER, "out on-true long flags",
     "out long flags        ", f"{PAD_MANAGER}:9: 'out long' is not a parameter type"),
    ("out-value of another type", PAD_MANAGER, "out bool shown, out short level",
     "out bool shown, ref short level",
     f'{PAD_MANAGER}:10: GetState (out bool, ref short, out float, out double -> bool) matches '
     'none of "GetState__Ob__Os__Of__Od" -> Boolean'),
    ("forward parameter named as its target", PAD_MANAGER, "out text label",
     "out text target", f"{PAD_MANAGER}:9: 'target' names the forward's remote object, not a "
     "parameter"),
    ("second manager table of an interface", PAD_MANAGER, "interface fix::PadManager",
     "interface fix::Manager", f"{PAD_MANAGER}:2: a second manager table of fix::Manager"),

    ("group out-value in a facade's function", FUNCTIONS, "handle, out double, out double",
     "handle, out bool, out double  ",
     f"{FUNCTIONS}:19: only a manager's group passes a 'out bool' on"),
    ("group of no manager", PAD, "class fix::PadManager", "class fix::Pad",
     f"{PAD}:2: the commands table is of lib::Control, and no manager table of the run is of "
     "fix::Pad"),
    ("group function of no operation", PAD, "| CountShown", "| CountNone ",
     f"{PAD}:14: 'CountNone' is not an operation of fix::PadManager"),
    ("group function with a fixed result", PAD, "| none       | handle, short             "
     "                         | Print", "| bool false | handle, short                         "
     "             | Print -> true",
     f"{PAD}:18: a manager's group calls its operation once and gives its result"),
    ("group out-text written as the reply gives it", PAD, "long, out on-true text,",
     "long, out text,", f"{PAD}:15: 'out text' is not a C parameter type"),
    ("group long out-value of an operation that writes it always", PAD,
     "out bool, out short, out float", "out on-true long, out short, out float",
     f"{PAD}:16: value 1 of GetState is a out bool, not 'out on-true long value2'"),

    ("events tag off", EVENTS, "1 | 3 | OnSelect", "2 | 3 | OnSelect",
     f"{EVENTS}:9: tag 2 where tag 1 (Selected__IS) comes next"),
    ("events row missing", EVENTS, "2 | 2 | OnProgress\n", "",
     f"{EVENTS}:10: tag 3 where tag 2 (Progress__Il__Id) comes next"),
    ("last events row missing", EVENTS, "5 | 5 | none\n", "",
     f"{EVENTS}: no row for tag 5 (Ping__Il)"),
    ("events row beyond the methods", EVENTS, "5 | 5 | none\n", "5 | 5 | none\n6 | 7 | none\n",
     f"{EVENTS}:14: a row beyond the 6 methods of fix::ViewerIf"),
    ("events slot twice", EVENTS, "4 | 6 | hand", "4 | 5 | hand",
     f"{EVENTS}:13: events slot 5 stands twice"),
    ("events slot beyond", EVENTS, "4 | 6 | hand", "4 | 7 | hand",
     f"{EVENTS}:12: '7' is not an events slot from 1 to 6"),
    ("events slot not a number", EVENTS, "4 | 6 | hand", "4 | x | hand",
     f"{EVENTS}:12: 'x' is not an events slot from 1 to 6"),
    ("event of a missing report", EVENTS, "OnProgress", "OnProgres",
     f"{EVENTS}:10: OnProgres is not a report of {REPORTS}"),
    ("event of a report of other values", EVENTS, "1 | 3 | OnSelect", "1 | 3 | OnProgress",
     f"{EVENTS}:9: Selected__IS does not carry the parameters of OnProgress"),
    ("events hand file missing", EVENTS, "hand session/servants/viewer_handler.cpp",
     "hand session/servants/other.cpp",
     f"{EVENTS}:12: session/servants/other.cpp does not exist"),
    ("hand file without the event", EVENTS, "5 | 5 | none",
     "5 | 5 | hand session/servants/viewer_handler.cpp",
     f"{EVENTS}:13: session/servants/viewer_handler.cpp does not define LmViewerEvents::Ping"),
    ("events of an unknown interface", EVENTS, "interface fix::ViewerIf", "interface fix::ViewIf",
     f"{EVENTS}:2: fix::ViewIf is not a described interface"),
    ("events without handler", EVENTS, "handler fix::ViewerHandler\n", "",
     f"{EVENTS}: no 'handler' line"),
    ("events header twice", EVENTS, "handler fix::ViewerHandler\n",
     "handler fix::ViewerHandler\nhandler fix::Other\n", f"{EVENTS}:7: a second 'handler' line"),
    ("unknown events header", EVENTS, "handler fix::ViewerHandler\n",
     "handler fix::ViewerHandler\nowner fix::Other\n",
     f"{EVENTS}:7: unknown header line 'owner fix::Other'"),

    ("flat function name", FUNCTIONS, "ctrlRefresh  ", "Refresh      ",
     f"{FUNCTIONS}:15: 'Refresh' is not a function name ctrl<Name>"),
    ("flat function twice", FUNCTIONS, "ctrlFindItemName ", "ctrlGetItemName  ",
     f"{FUNCTIONS}:18: ctrlGetItemName stands twice"),
    ("flat functions of another class", FUNCTIONS, "class lib::Control", "class lib::Other",
     f"{FUNCTIONS}:2: the commands table is of lib::Control, and no manager table of the run "
     "is of lib::Other"),
    ("unknown C parameter word", FUNCTIONS, "out double, out double", "out double, out real  ",
     f"{FUNCTIONS}:19: 'out real' is not a C parameter type"),
    ("C++ word in a flat function", FUNCTIONS, "handle, unsigned-long                     "
     "| GetItemName\nctrlFind", "handle, uint32                            | GetItemName\n"
     "ctrlFind", f"{FUNCTIONS}:17: 'uint32' is not a C parameter type"),
    ("array of no count", FUNCTIONS, "texts[n], count n, int", "texts[m], count n, int",
     f"{FUNCTIONS}:24: 'm' is not a count parameter of the row"),
    ("count of no array", FUNCTIONS, "count n, texts[n] formats", "count n, text formats    ",
     f"{FUNCTIONS}:23: the count 'n' belongs to no array"),
    ("unknown result word", FUNCTIONS, "| text? null |", "| string null|",
     f"{FUNCTIONS}:18: 'string' is not a result word (none, bool, int, long, double, text, "
     "text?, handle)"),
    ("null-handle value of another type", FUNCTIONS, "long -1  ", "long null",
     f"{FUNCTIONS}:16: 'null' is not the null-handle value of a result 'long'"),
    ("result without its null-handle value", FUNCTIONS, "bool false | handle   ",
     "bool       | handle   ", f"{FUNCTIONS}:20: a result 'bool' names its null-handle value"),
    ("method of another result", FUNCTIONS, "long -1    | handle",
     "double -1.0 | handle", f"{FUNCTIONS}:16: GetSheetCount gives a long, not a double"),
    ("fixed result of a method with its own", FUNCTIONS, "| IsReady\n", "| IsReady -> true\n",
     f"{FUNCTIONS}:20: IsReady gives a bool of its own"),
    ("fixed result of a text", FUNCTIONS, "| GetItemName\nctrlFind",
     "| GetItemName -> true\nctrlFind", f"{FUNCTIONS}:17: a fixed result is a bool"),
    ("value of another type", FUNCTIONS, "Select(ids, 1, -1)", "Select(ids, true, -1)",
     f"{FUNCTIONS}:25: value 2 of Select is a int, not 'true'"),
    ("array for a number", FUNCTIONS, "Select(ids, 1, -1)", "Select(1, ids, -1)",
     f"{FUNCTIONS}:25: value 1 of Select is a texts, not '1'"),
    ("value missing", FUNCTIONS, "Select(ids, 1, -1)", "Select(ids, 1)",
     f"{FUNCTIONS}:25: Select takes 3 values, the call passes 2"),
    ("parameter not passed", FUNCTIONS, "Select(ids, 1, -1)", "Select(1, 1, -1)",
     f"{FUNCTIONS}:25: the call does not pass 'ids'"),
    ("unknown value", FUNCTIONS, "Select(ids, 1, -1)", "Select(ids, mode, -1)",
     f"{FUNCTIONS}:25: 'mode' is neither a parameter passed on nor a fixed value"),
    ("unknown call form", FUNCTIONS, "each Capture", "every Capture",
     f"{FUNCTIONS}:23: the call is 'Method', 'Method(value, ...)', either with '-> true|false', "
     "'each Method', 'hand <file>' or 'alias <function>', not 'every Capture'"),
    ("each of a method of other values", FUNCTIONS, "each Capture", "each Select",
     f"{FUNCTIONS}:23: Select does not take one text per array"),
    ("handle not first", FUNCTIONS, "handle, ignored, text ",
     "ignored, handle, text ",
     f"{FUNCTIONS}:22: a function that calls the facade takes the handle first, once"),
    ("hand-written word in a call", FUNCTIONS, "handle                                    | Refresh",
     "handle, pointer data                      | Refresh",
     f"{FUNCTIONS}:15: only a hand-written body takes a 'pointer'"),
    ("second name with a signature", FUNCTIONS, "ctrlIsReady2      | -          | -",
     "ctrlIsReady2      | bool false | -",
     f"{FUNCTIONS}:21: a second name has the signature of its function: '-' and '-'"),
    ("second name of no function", FUNCTIONS, "alias ctrlIsReady", "alias ctrlIsBusy",
     f"{FUNCTIONS}:21: 'alias ctrlIsBusy' does not name a function of an earlier row"),
    ("flat hand file without the function", FUNCTIONS, "ctrlStopped       |",
     "ctrlStop          |", f"{FUNCTIONS}:12: host/api/session.cpp does not define ctrlStop"),

    ("event of a handle", VIEWER_IF, '"Ping__Il"         | one-way',
     '"Ping__IRfix::Screen" | one-way',
     f"{EVENTS}:13: Ping__IRfix::Screen carries a handle of fix::Screen, which an event cannot"),
    ("event with an output", VIEWER_IF, '"Ping__Il"         | one-way',
     '"Ping__Ol"         | two-way',
     f"{EVENTS}:13: Ping__Ol answers a value, which an event cannot"),
    ("event with a result", VIEWER_IF, '"Loaded"           | one-way | none',
     '"Loaded"           | two-way | Boolean',
     f"{EVENTS}:8: Loaded answers a value, which an event cannot"),
]


def fault_of(file, old, new):
    """The message of the generator's run over the fixture with one text of one file replaced."""
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder) / "root"
        shutil.copytree(ROOT, root)
        path = root / file
        text = path.read_text(encoding="utf-8")
        if text.count(old) != 1:
            raise AssertionError(f"'{old}' does not stand once in {file}")
        path.write_text(text.replace(old, new), encoding="utf-8")
        try:
            fixture_output(root)
        except DescriptionError as error:
            return str(error).replace(str(root), "{root}")
        return None


class TableFaultTest(unittest.TestCase):
    def test_faults_are_refused_with_their_place(self):
        for label, file, old, new, message in CASES:
            with self.subTest(label):
                self.assertEqual(fault_of(file, old, new), message)


if __name__ == "__main__":
    unittest.main()
