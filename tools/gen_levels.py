#!/usr/bin/env python3
"""Generates the shipped level files, build list and level table of Matchfire.

Touch model of the starting board: two same-coloured matches side by side in a row touch unless
both lie vertical (90/270); two in a column touch unless both lie horizontal (0/180). A group of
three or more touching same-coloured matches burns. Each board is drawn from a fixed seed, then
repaired until no group can burn at the start, and kept only if several single turns would
burn a group and several cells pass the move test that decides shuffles.

Usage: tools/gen_levels.py [LEVELS_DIR]   (default: levels/ beside this script's folder)
"""

import json
import os
import random
import sys

COLS = 8

# level number -> (rows, colours, moves, goals [(colour, count)], min one-turn moves)
PLAN = [
    (8, 3, 20, [(0, 10)], 10),
    (8, 3, 22, [(0, 12), (1, 10)], 9),
    (8, 3, 22, [(1, 14), (2, 12)], 8),
    (9, 4, 24, [(0, 15), (3, 12)], 7),
    (9, 4, 25, [(0, 12), (1, 12), (2, 12)], 7),
    (9, 4, 25, [(1, 18), (3, 15)], 6),
    (10, 4, 26, [(0, 15), (2, 15), (3, 15)], 6),
    (10, 5, 27, [(4, 20), (1, 16)], 5),
    (10, 5, 28, [(0, 18), (2, 18), (4, 18)], 5),
    (10, 5, 30, [(1, 22), (3, 22), (4, 20)], 5),
]


def horizontal(angle):
    return angle in (0, 180)


def touches(board, a, b):
    """Whether the matches in cells a and b (direct neighbours) touch and share a colour."""
    (ca, aa), (cb, ab) = board[a], board[b]
    if ca != cb:
        return False
    if b - a in (1, -1):
        return horizontal(aa) or horizontal(ab)
    return not horizontal(aa) or not horizontal(ab)


def neighbours(g, n):
    out = []
    if g % COLS != COLS - 1:
        out.append(g + 1)
    if g % COLS != 0:
        out.append(g - 1)
    if g >= COLS:
        out.append(g - COLS)
    if g + COLS < n:
        out.append(g + COLS)
    return out


def group(board, g):
    n = len(board)
    seen, todo = {g}, [g]
    while todo:
        x = todo.pop()
        for y in neighbours(x, n):
            if y not in seen and touches(board, x, y):
                seen.add(y)
                todo.append(y)
    return seen


def burnable_groups(board):
    seen, groups = set(), []
    for g in range(len(board)):
        if g in seen:
            continue
        grp = group(board, g)
        seen |= grp
        if len(grp) >= 3:
            groups.append(grp)
    return groups


def turned(board, g):
    b = list(board)
    c, a = b[g]
    b[g] = (c, (a + 90) % 360)
    return b


def one_turn_moves(board):
    """Cells whose quarter turn leaves them in a burnable group, with that group."""
    moves = []
    for g in range(len(board)):
        grp = group(turned(board, g), g)
        if len(grp) >= 3:
            moves.append((g, grp))
    return moves


def move_test_cells(board):
    """Cells that pass the colour-only move test of the periodic stalemate check."""
    n = len(board)
    passing = []
    for g, (c, _) in enumerate(board):
        slots = []
        if g + 1 < n and g % COLS != COLS - 1 and board[g + 1][0] == c:
            slots.append(0)
        if g >= COLS and board[g - COLS][0] == c:
            slots.append(1)
        if g + COLS < n and g % COLS != 0 and board[g - 1][0] == c:
            slots.append(2)
        if g >= COLS and g + COLS < n and board[g + COLS][0] == c:
            slots.append(3)
        if len(slots) >= 2 and (slots != [1, 3] or g % COLS != COLS - 1):
            passing.append(g)
    return passing


def draw_board(rng, rows, colours):
    n = rows * COLS
    board = []
    for g in range(n):
        # Lean towards the colour above or to the left so that pairs, and so moves, form.
        c = rng.randrange(colours)
        if g % COLS and rng.random() < 0.3:
            c = board[g - 1][0]
        elif g >= COLS and rng.random() < 0.3:
            c = board[g - COLS][0]
        board.append((c, rng.choice((0, 90, 180, 270))))
    for _ in range(10000):
        groups = burnable_groups(board)
        if not groups:
            return board
        g = rng.choice(sorted(groups[0]))
        c, a = board[g]
        if rng.random() < 0.6:
            board[g] = (c, (a + 90) % 360)
        else:
            board[g] = (rng.randrange(colours), a)
    return None


def make_level(index, rows, colours, min_moves):
    rng = random.Random(1000 + index)
    while True:
        board = draw_board(rng, rows, colours)
        if board is None:
            continue
        if {c for c, _ in board} != set(range(colours)):
            continue
        moves = one_turn_moves(board)
        if len(moves) >= min_moves and len(move_test_cells(board)) >= 3:
            return board, moves


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "levels")
    os.makedirs(out, exist_ok=True)
    names, rows_out = [], []
    for i, (rows, colours, moves, goals, min_moves) in enumerate(PLAN):
        board, turns = make_level(i, rows, colours, min_moves)
        name = "%03d.json" % (i + 1)
        mission = {
            "moveCount": moves,
            "colorCount": colours,
            "donat": False,
            "matchGoals": [{"colorNumber": c, "goal": n} for c, n in goals],
        }
        level = {"rows": rows, "cells": [[c, a] for c, a in board], "missions": [mission]}
        if i == 0:
            level["ui"] = {"hand": True}
        if i == 1:
            # The tutorial points at the turn that joins the largest group: the cell to turn
            # first, then the matches it joins.
            g, grp = max(turns, key=lambda t: (len(t[1]), -t[0]))
            level["tutorial"] = {
                "tutorialNumber": 0,
                "steps": [{"gridNumberList": [g] + sorted(grp - {g})}],
            }
        with open(os.path.join(out, name), "w") as f:
            f.write(format_level(level))
        names.append(name)
        rows_out.append({
            "level": i + 1,
            "moveCount": moves,
            "colorCount": colours,
            "matchTargets": [{"colorNumber": c, "goal": n} for c, n in goals],
        })
        print("%s: %d rows, %d colours, %d one-turn moves, %d move-test cells" %
              (name, rows, colours, len(turns), len(move_test_cells(board))))
    with open(os.path.join(out, "build.json"), "w") as f:
        f.write(json.dumps({"levels": names}) + "\n")
    with open(os.path.join(out, "table.json"), "w") as f:
        rows_text = ",\n".join("    " + json.dumps(r) for r in rows_out)
        f.write('{\n  "levelDatas": [\n' + rows_text + "\n  ]\n}\n")


def format_level(level):
    """JSON with one board row of cells per line, so a level reads like its board."""
    lines = ["{", '  "rows": %d,' % level["rows"], '  "cells": [']
    cells = level["cells"]
    for r in range(level["rows"]):
        row = cells[r * COLS:(r + 1) * COLS]
        end = "," if r < level["rows"] - 1 else ""
        lines.append("    " + ", ".join(json.dumps(c) for c in row) + end)
    lines.append("  ],")
    rest = [(k, v) for k, v in level.items() if k not in ("rows", "cells")]
    for j, (k, v) in enumerate(rest):
        end = "," if j < len(rest) - 1 else ""
        lines.append("  %s: %s%s" % (json.dumps(k), json.dumps(v), end))
    lines.append("}")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    main()
