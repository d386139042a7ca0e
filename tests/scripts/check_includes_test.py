#!/usr/bin/env python3
"""The include-cycle check: passes on layered folders, fails on a cycle planted in a copy of src/."""

import pathlib
import shutil
import tempfile
import unittest

from checks import ROOT, run as run_check, write


def run(src):
    return run_check("check_includes.py", src)


class CheckIncludes(unittest.TestCase):
    def test_layers_pass_and_cycles_fail(self):
        # (files, expected exit code, folders the message must name)
        cases = [
            ({"a/x.h": "", "b/y.cpp": '#include "a/x.h"\n', "c/z.cpp": '#include "b/y.h"\n'}, 0, []),
            # a cycle made only by a source file counts: sources are what a folder uses too
            ({"a/x.cpp": '#include "b/y.h"\n', "b/y.cpp": '#include "a/x.h"\n'}, 1, ["a", "b"]),
            # three folders round; the folder outside the cycle is not named
            ({"a/x.cpp": '#include "b/y.h"\n', "b/y.cpp": '#include "c/z.h"\n',
              "c/z.h": '  #  include "a/x.h"\n', "d/w.cpp": '#include "a/x.h"\n'}, 1, ["a", "b", "c"]),
            # includes of the same folder, of system headers and of unknown folders are no edges
            ({"a/x.cpp": '#include "a/y.h"\n#include <vector>\n#include "gtest/gtest.h"\n'}, 0, []),
        ]
        for files, code, named in cases:
            with self.subTest(files=sorted(files)), tempfile.TemporaryDirectory() as tmp:
                src = pathlib.Path(tmp) / "src"
                for rel, text in files.items():
                    write(src, rel, text)
                result = run(src)
                self.assertEqual(result.returncode, code, result.stderr)
                if named:
                    self.assertIn("folders in a cycle: " + ", ".join(named), result.stderr)

    def test_the_tree_passes_and_a_planted_cycle_fails(self):
        self.assertEqual(run(ROOT / "src").returncode, 0, run(ROOT / "src").stderr)
        with tempfile.TemporaryDirectory() as tmp:
            src = pathlib.Path(tmp) / "src"
            shutil.copytree(ROOT / "src", src)
            planted = src / "board" / "level_file.cpp"
            text = planted.read_text() + '\n#include "scenes/game.h"\n'
            planted.write_text(text)
            line = text.count("\n")  # the last line, after a blank one
            result = run(src)
            self.assertEqual(result.returncode, 1)
            self.assertIn(f"board -> scenes  (src/board/level_file.cpp:{line}: ", result.stderr)


if __name__ == "__main__":
    unittest.main()
