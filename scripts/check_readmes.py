#!/usr/bin/env python3
"""Fails when a folder README under src/ names other folders than its code includes.

Every folder directly under SRC (default: the repository's src/) that holds code has a
README.md, and so may a folder deeper down (src/engine/services/). A README says what its
folder uses in one paragraph that starts with "Uses:" and runs to the next blank line, list item
or heading. Every backticked path there that starts with a folder of SRC (`board/`,
`pieces/match.h`) names that folder; paths inside the README's own folder name nothing. The
folders named must be exactly the ones the code under the README's folder includes from
(`#include "folder/..."`, as scripts/check_includes.py reads them; a folder deeper down with
a README of its own counts in both). Each difference is one line naming the README, the folder
and what is wrong; the exit code is then 1.

    python3 scripts/check_readmes.py [SRC]
"""

import re
import sys

from check_includes import includes, source_folder

USES = re.compile(r"^(?:- )?Uses:")
NAMED = re.compile(r"`([A-Za-z0-9_.-]+)/[^`]*`")


def uses_paragraph(text):
    """The "Uses:" paragraph of a README, or None when it has none."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if USES.match(line):
            paragraph = [line]
            for more in lines[i + 1 :]:
                if not more.strip() or more.startswith(("- ", "#")):
                    break
                paragraph.append(more)
            return " ".join(paragraph)
    return None


def inside(path, folder):
    """Whether the path (relative to SRC, with / between parts) lies in the folder."""
    return path == folder or path.startswith(folder + "/")


def problems(src):
    """One line per README that is missing, has no "Uses:" paragraph or names other folders
    than its code includes."""
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    found = []
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        has_code = any(p.suffix in (".h", ".cpp") for p in folder.rglob("*"))
        if has_code and not (folder / "README.md").is_file():
            found.append(f"src/{folder.name}/: holds code but no README.md")

    edges = [(path.relative_to(src).as_posix(), line, included, written)
             for path, line, included, written in includes(src)]
    for readme in sorted(src.rglob("README.md")):
        unit = readme.parent.relative_to(src).as_posix()
        name = f"{src.name}/{unit}/README.md"
        paragraph = uses_paragraph(readme.read_text(encoding="utf-8", errors="replace"))
        if paragraph is None:
            found.append(f"{name}: no 'Uses:' paragraph naming the folders its code includes")
            continue
        named = {m.group(0).strip("`").split("/")[0] for m in NAMED.finditer(paragraph)
                 if m.group(1) in folders and not inside(m.group(0).strip("`"), unit)}
        used = {}
        for path, line, included, written in edges:
            if inside(path, unit) and not inside(included, unit):
                used.setdefault(included.split("/")[0], f"{src.name}/{path}:{line}: {written}")
        for target in sorted(named - used.keys()):
            found.append(f"{name}: names `{target}/`, but no code under {src.name}/{unit}/ "
                         f"includes from it")
        for target in sorted(used.keys() - named):
            found.append(f"{name}: does not name `{target}/`, which its code includes "
                         f"({used[target]})")
    return found


def main(argv):
    src = source_folder(argv, "check_readmes")
    if src is None:
        return 2
    found = problems(src)
    for line in found:
        print(f"check_readmes: {line}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
