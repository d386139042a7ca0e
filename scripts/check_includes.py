#!/usr/bin/env python3
"""Fails when the folders under src/ include each other in a cycle.

Every `#include "folder/file.h"` in a header or source under SRC (default: the repository's
src/) is an edge from the including file's folder to the named folder. The folders must form
layers: a folder may use the ones below it, never one that (through others) uses it back.
On a cycle the script prints each cycle with one include per edge that makes it, and exits 1.

    python3 scripts/check_includes.py [SRC]
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"(([^"/]+)/[^"]+)"', re.MULTILINE)


def includes(src):
    """Every `#include "folder/..."` under SRC naming one of its folders, in file order, as
    (file, line number, included path, the include as written)."""
    folders = {p.name for p in src.iterdir() if p.is_dir()}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for m in INCLUDE.finditer(text):
            if m.group(2) in folders:
                line = text.count("\n", 0, m.start()) + 1
                yield path, line, m.group(1), m.group(0).strip()


def folder_edges(src):
    """{(from, to): 'file:line: #include ...'} for every include between two folders."""
    edges = {}
    for path, line, included, written in includes(src):
        source, target = path.relative_to(src).parts[0], included.split("/")[0]
        if target != source:
            edges.setdefault((source, target), f"{path.relative_to(src.parent)}:{line}: {written}")
    return edges


def cycles(edges):
    """The strongly connected groups of two or more folders, each as a list of folders."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return groups


def source_folder(argv, check):
    """The SRC a check reads (the first argument, else the repository's src/), or None after a
    line naming the missing folder."""
    src = pathlib.Path(argv[1] if len(argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    if src.is_dir():
        return src
    print(f"{check}: no folder {src}", file=sys.stderr)
    return None


def main(argv):
    src = source_folder(argv, "check_includes")
    if src is None:
        return 2
    edges = folder_edges(src)
    found = cycles(edges)
    for group in found:
        print(f"check_includes: folders in a cycle: {', '.join(group)}", file=sys.stderr)
        members = set(group)
        for (a, b), where in sorted(edges.items()):
            if a in members and b in members:
                print(f"  {a} -> {b}  ({where})", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
