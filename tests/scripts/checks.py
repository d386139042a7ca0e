"""What the tests of the repository checks in scripts/ share: running one on a folder and
writing a small tree of files to run it on."""

import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]


def run(check, src):
    """Runs scripts/CHECK on the folder SRC; the finished process, its output as text."""
    script = ROOT / "scripts" / check
    return subprocess.run([sys.executable, str(script), str(src)], capture_output=True, text=True)


def write(src, rel, text):
    path = src / rel
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
