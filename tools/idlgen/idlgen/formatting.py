"""Runs the generated C++ through clang-format with the project's style, so that it reads as the
hand-written code does."""

import subprocess
import tempfile
from pathlib import Path

CPP_SUFFIXES = (".h", ".cpp")


def format_cpp(files, clang_format, style_file):
    """files with every C++ text formatted: one clang-format run over all of them."""
    cpp = [name for name in files if name.endswith(CPP_SUFFIXES)]
    if not cpp:
        return dict(files)
    with tempfile.TemporaryDirectory() as folder:
        paths = [Path(folder) / name for name in cpp]
        for name, path in zip(cpp, paths):
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(files[name], encoding="utf-8")
        subprocess.run([str(clang_format), f"--style=file:{style_file}", "-i", *map(str, paths)],
                       check=True)
        formatted = {name: path.read_text(encoding="utf-8") for name, path in zip(cpp, paths)}
    return {**files, **formatted}
