"""The generator over the repository's own tables and descriptions, run as the build runs it."""

import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

from tests.fixture_set import rows_not_named  # noqa: E402

SOURCE_ROOT = Path(__file__).resolve().parents[3]
HOSTGEN = SOURCE_ROOT / "tools/hostgen/hostgen.py"
DESCRIPTION_FOLDERS = ["remoting/idl", "interfaces/model", "interfaces/scene"]
EXPECTED = [
    "include/host/api/callbacks.h",
    "include/host/api/printing_callbacks.h",
    "include/host/api/recording_callbacks.h",
    "include/host/facade/commands.inc",
    "include/host/facade/relays.inc",
    "include/quarnif.h",
    "include/session/plugin_actions.h",
    "include/session/plugin_manager.h",
    "include/session/plugin_manager_operations.inc",
    "include/session/recording_plugin_actions.h",
    "include/session/recording_plugin_manager.h",
    "include/session/recording_zd_plugin_manager.h",
    "include/session/servants/plugin_handler_events.h",
    "include/session/zd_plugin_manager.h",
    "include/session/zd_plugin_manager_operations.inc",
    "src/host/api/callbacks.cpp",
    "src/host/api/ctrl.cpp",
    "src/host/api/printing_callbacks.c",
    "src/host/api/zd.cpp",
    "src/host/dll/libquarnif.def",
    "src/host/facade/commands.cpp",
    "src/host/facade/relays.cpp",
    "src/session/plugin_manager_forwards.cpp",
    "src/session/servants/plugin_handler_events.cpp",
    "src/session/zd_plugin_manager_forwards.cpp",
]
# The generated files that are also committed, for hosts to read: (generated, committed).
COMMITTED = [("include/quarnif.h", "include/quarnif.h"),
             ("src/host/dll/libquarnif.def", "host/dll/libquarnif.def")]


def build_tables():
    """The tables that the top-level CMakeLists.txt hands to quarn_generate_host_tables."""
    text = (SOURCE_ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    call = re.search(r"quarn_generate_host_tables\(TABLES([^)]*)\)", text)
    return [SOURCE_ROOT / table for table in call.group(1).split()]


def project_version():
    """The version that the top-level CMakeLists.txt gives the project."""
    text = (SOURCE_ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"^project\(\S+ VERSION (\d+\.\d+\.\d+)", text, re.MULTILINE).group(1)


def descriptions():
    """The descriptions of the quarn set, as the folders' CMakeLists.txt glob them."""
    paths = [path for folder in DESCRIPTION_FOLDERS for path in (SOURCE_ROOT / folder).iterdir()]
    return sorted(path for path in paths if path.suffix in (".iface", ".types"))


def run_hostgen(output, *options):
    command = [sys.executable, str(HOSTGEN), "--output", str(output), "--source-root",
               str(SOURCE_ROOT), "--clang-format", shutil.which("clang-format") or "clang-format",
               "--style", str(SOURCE_ROOT / ".clang-format"), "--version", project_version(),
               "--descriptions", *map(str, descriptions()), "--tables", *map(str, build_tables()),
               *options]
    return subprocess.run(command, capture_output=True, text=True, check=False)


class RepositoryTablesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.output = Path(cls.folder.name)
        cls.listed = run_hostgen(cls.output, "--list")
        cls.written = run_hostgen(cls.output, "--stamp", str(cls.output / "generated.stamp"))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_listing_names_the_expected_files(self):
        self.assertEqual((self.listed.returncode, self.listed.stderr), (0, ""))
        self.assertEqual(self.listed.stdout.strip().split(";"), EXPECTED)

    def test_run_writes_the_listed_files_and_the_stamp(self):
        self.assertEqual((self.written.returncode, self.written.stderr), (0, ""))
        written = sorted(str(path.relative_to(self.output)) for path in self.output.rglob("*")
                         if path.is_file())
        self.assertEqual(written, sorted(EXPECTED + ["generated.stamp"]))

    def test_committed_public_files_equal_their_tables(self):
        for generated, committed in COMMITTED:
            with self.subTest(file=committed):
                produced = (self.output / generated).read_text(encoding="utf-8")
                kept = (SOURCE_ROOT / committed).read_text(encoding="utf-8")
                self.assertTrue(produced == kept, f"{committed} differs from what its tables "
                                f"give: copy build/<preset>/generated/host/{generated} over it")

    def test_every_generated_definition_names_its_row(self):
        files = {name: (self.output / name).read_text(encoding="utf-8") for name in EXPECTED
                 if (self.output / name).is_file()}
        self.assertEqual(sorted(files), EXPECTED)
        self.assertEqual(rows_not_named(files, SOURCE_ROOT), [])


if __name__ == "__main__":
    unittest.main()
