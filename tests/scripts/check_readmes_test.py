#!/usr/bin/env python3
"""The README check: a folder README under src/ names exactly the folders its code includes."""

import pathlib
import shutil
import tempfile
import unittest

from checks import ROOT, run as run_check, write


def run(src):
    return run_check("check_readmes.py", src)


class CheckReadmes(unittest.TestCase):
    def test_claims_against_includes(self):
        low = {"a/x.h": "", "a/README.md": "# a\n\nUses: the standard library only.\n"}
        # (files besides `low`, expected exit code, lines the message must hold)
        cases = [
            # the paragraph may wrap and quote files; own-folder and non-src paths name nothing
            ({"b/y.cpp": '#include "a/x.h"\n#include "b/z.h"\n',
              "b/README.md": "# b\n- Uses: `a/x.h` (the x),\n  `b/z.h`, `docs/b.md`.\n- more\n"},
             0, []),
            # a claim the code lacks
            ({"b/y.cpp": "", "b/README.md": "Uses: `a/`.\n"}, 1,
             ["src/b/README.md: names `a/`, but no code under src/b/ includes from it"]),
            # an include the README does not name; a backticked path outside the paragraph
            # does not count
            ({"b/y.cpp": '\n#include "a/x.h"\n', "b/README.md": "Lives beside `a/`.\n\nUses: none.\n"},
             1, ['src/b/README.md: does not name `a/`, which its code includes '
                 '(src/b/y.cpp:2: #include "a/x.h")']),
            # a folder with code and no README, a README without the paragraph
            ({"b/y.cpp": "", "c/README.md": "Uses `a/`.\n"}, 1,
             ["src/b/: holds code but no README.md",
              "src/c/README.md: no 'Uses:' paragraph naming the folders its code includes"]),
            # a deeper README speaks for its own folder: its includes of the folder around it
            # count, and the outer README does not name its own subfolder
            ({"b/y.cpp": '#include "b/s/t.h"\n', "b/README.md": "Uses: nothing.\n",
              "b/s/t.cpp": '#include "b/y.h"\n#include "a/x.h"\n',
              "b/s/README.md": "Uses: `b/y.h`.\n"}, 1,
             ["src/b/README.md: does not name `a/`, which its code includes "
              '(src/b/s/t.cpp:2: #include "a/x.h")',
              "src/b/s/README.md: does not name `a/`, which its code includes"]),
        ]
        for files, code, lines in cases:
            with self.subTest(files=sorted(files)), tempfile.TemporaryDirectory() as tmp:
                src = pathlib.Path(tmp) / "src"
                for rel, text in {**low, **files}.items():
                    write(src, rel, text)
                result = run(src)
                self.assertEqual(result.returncode, code, result.stderr)
                for line in lines:
                    self.assertIn(line, result.stderr)

    def test_the_tree_passes_and_a_new_include_fails(self):
        self.assertEqual(run(ROOT / "src").returncode, 0, run(ROOT / "src").stderr)
        with tempfile.TemporaryDirectory() as tmp:
            src = pathlib.Path(tmp) / "src"
            shutil.copytree(ROOT / "src", src)
            planted = src / "prototypes" / "matchstick.cpp"
            planted.write_text(planted.read_text() + '#include "board/palette.h"\n')
            result = run(src)
            self.assertEqual(result.returncode, 1)
            self.assertIn("src/prototypes/README.md: does not name `board/`", result.stderr)


if __name__ == "__main__":
    unittest.main()
