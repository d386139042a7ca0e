#!/usr/bin/env python3
"""Writes the long seeded random-play scenarios whose runner outputs scripts/golden.sh records.

For every level scene of a build list it writes two scenarios: "play" loads the level scene
directly and plays hundreds of random taps, presses, releases and pauses with a dump every few
steps, moving on or retrying with the panel buttons now and then; "boot" starts from the service scene with the level stored, slower burns and a short
hint time, and mixes in button clicks, wiring calls and debug keys. The same build list gives
the same files, byte for byte: the choices come from a small generator of our own, seeded from
the level's scene number, so nothing depends on the Python version.

Usage: tools/golden_scenarios.py BUILD_LIST OUT_DIR
"""

import json
import os
import sys

BUTTONS = ["settingsBtn", "privacyBtn", "vibrationBtn", "soundBtn", "nextBtn", "rtBtn",
           "resetBtn", "settingsCloseBtn"]
CALLS = ["Manager.HintActive", "UIManager._CallCompleteEvent", "TutorialManager.CloseHand",
         "AnimationEvent._OnUpdateValue", "GridController.SettingsButton",
         "GridController.PositionControl", "BannerUI.CloseBannerUI"]
SCREEN = (1080, 1920)


class Draws:
    """A 64-bit xorshift generator: the same seed gives the same draws everywhere."""

    def __init__(self, seed):
        self.s = (seed * 0x9E3779B97F4A7C15 + 0x2545F4914F6CDD1D) & (2**64 - 1) or 1

    def below(self, n):
        s = self.s
        s ^= (s << 13) & (2**64 - 1)
        s ^= s >> 7
        s ^= (s << 17) & (2**64 - 1)
        self.s = s
        return s % n

    def pick(self, weighted):
        total = sum(w for w, _ in weighted)
        r = self.below(total)
        for w, v in weighted:
            if r < w:
                return v
            r -= w
        return weighted[-1][1]


def play_steps(d, cells, count, dump_every, extras):
    """count random steps over cells 0..cells-1, a dump every dump_every steps."""
    kinds = [(40, "tap"), (10, "press"), (4, "release"), (3, "pressScreen"), (22, "frames"),
             (5, "until")]
    if extras:
        kinds += [(4, "click"), (3, "call"), (2, "key"), (1, "holdKey")]
    else:
        # A won or lost level waits for a button: move on or retry now and then.
        kinds += [(2, "next")]
    steps = [{"frames": 2}]
    for i in range(count):
        k = d.pick(kinds)
        if k == "tap":
            steps.append({"tap": d.below(cells)})
            steps.append({"frames": d.below(12)})
        elif k == "press":
            steps.append({"press": d.below(cells)})
            steps.append({"frames": d.below(20)})
            steps.append({"release": True})
        elif k == "release":
            steps.append({"release": True})
        elif k == "pressScreen":
            steps.append({"pressScreen": [d.below(SCREEN[0]), d.below(SCREEN[1])]})
        elif k == "frames":
            steps.append({"frames": 1 + d.below(40)})
        elif k == "until":
            steps.append({"until": "settled", "maxFrames": 300})
        elif k == "click":
            steps.append({"click": BUTTONS[d.below(len(BUTTONS))]})
        elif k == "next":
            steps.append({"click": d.pick([(2, "nextBtn"), (1, "rtBtn")])})
        elif k == "call":
            steps.append({"call": CALLS[d.below(len(CALLS))]})
        elif k == "key":
            # K wins at once; keep it rare so most of the play is real play.
            steps.append({"key": d.pick([(1, "K"), (3, "Q"), (3, "Up")])})
        elif k == "holdKey":
            steps.append({"holdKey": "Q", "frames": 1 + d.below(5)})
        if (i + 1) % dump_every == 0:
            steps.append({"dump": "step %d" % (i + 1)})
    return steps


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: golden_scenarios.py BUILD_LIST OUT_DIR")
    build_list = os.path.abspath(sys.argv[1])
    out_dir = sys.argv[2]
    with open(build_list) as f:
        names = json.load(f)["levels"]
    base = os.path.dirname(build_list)
    rows = []
    for n in names:
        with open(os.path.join(base, n)) as f:
            rows.append(json.load(f)["rows"])
    # A tap must name a cell of whatever level is running; play moves on to other levels.
    cells = 8 * min(rows)
    os.makedirs(out_dir, exist_ok=True)
    for i in range(len(names)):
        scene = i + 2
        play = {
            "seed": scene,
            "levels": build_list,
            "start": scene,
            "steps": play_steps(Draws(scene), cells, 800, 25, False),
        }
        boot = {
            "seed": 1000 + scene,
            "levels": build_list,
            "start": 0,
            "store": {"int": {"LevelIndex": scene}},
            "remote": {"float": {"BurnedSpeed": 0.03, "BurnedDestroyedTime": 0.05,
                                 "HintTime": 3}},
            "steps": play_steps(Draws(1000 + scene), cells, 500, 25, True),
        }
        for tag, sc in (("play", play), ("boot", boot)):
            path = os.path.join(out_dir, "scene%02d_%s.json" % (scene, tag))
            with open(path, "w") as f:
                json.dump(sc, f, separators=(",", ":"))
                f.write("\n")


if __name__ == "__main__":
    main()
