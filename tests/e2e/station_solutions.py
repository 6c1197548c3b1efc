#!/usr/bin/env python3
"""Writes the station_*.jsonl scenarios by playing every station's solution once.

Each station has a recipe below: the drags and taps a player makes to solve it, found
from what the driver's state shows (labels, bays, seams, tray slots). One driver per
world plays its stations in map order from a fresh start, entering the first from the map
and each next one by the next button, and the exchange is written down as a scenario for
run_scenario.py with fixed ids, checking that each goal is met and each station solved.
Run it again after the curriculum changes; a recipe that no longer solves its station
stops it with the station's state.

Usage: station_solutions.py TABRILO STATIONS_JSON OUT_DIR [WORLD ...]
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_scenario import matches  # noqa: E402

# Scenario names of the worlds, by icon.
WORLD_NAMES = {"join": "join", "split": "split", "+−": "minus", "cargo": "cargo",
               "cars": "cars", "live": "live", "?": "tools"}
ENGINE = 2                           # the engine is the first item built in every station
MACHINE = {"table": [-1.0, -1.35]}   # the middle of the machine's area


class Unsolved(Exception):
    pass


class Player:
    """A driver whose commands are written down as scenario steps."""

    def __init__(self, binary, assets):
        self.tmp = tempfile.TemporaryDirectory(prefix="tabrilo-solutions-")
        env = dict(os.environ, TABRILO_ASSETS=assets)
        self.proc = subprocess.Popen(
            [binary, "--headless", "--data-dir", os.path.join(self.tmp.name, "data")],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=self.tmp.name, env=env)
        self.steps = []

    def ask(self, command):
        self.proc.stdin.write((json.dumps(command) + "\n").encode())
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def send(self, command):
        answer = self.ask(command)
        if answer.get("ok") is not True:
            raise Unsolved(f"{command} answered {answer}")
        self.steps.append({"send": command})

    def state(self):
        return self.ask({"do": "state"})

    def check(self, expect):
        problem = matches(self.state(), expect)
        if problem:
            raise Unsolved(problem)
        self.steps.append({"send": {"do": "state"}, "expect": expect})

    def tap(self, at):
        self.send({"do": "tap", "at": at})

    def drag(self, start, to, steps=8):
        self.send({"do": "drag", "from": start, "to": to, "steps": steps})

    def finish(self, path):
        self.steps.append({"send": {"do": "quit"}})
        self.proc.stdin.write(b'{"do": "quit"}\n')
        self.proc.stdin.flush()
        self.proc.wait(timeout=60)
        with open(path, "w", encoding="utf-8") as f:
            for step in self.steps:
                f.write(json.dumps(step, ensure_ascii=False) + "\n")


# ---- finding things in the state ---------------------------------------------------

def roots(p):
    return p.state()["roots"]


def root_of(p, rid):
    return next(r for r in roots(p) if r["id"] == rid)


def loose(p, label, nth=0, closed=None):
    """The id of the nth root outside the bays showing `label`."""
    found = [r["id"] for r in roots(p) if r["label"] == label and not r["bays"] and
             r["id"] != ENGINE and (closed is None or r["closed"] == closed)]
    return found[nth]


def newest(p):
    return roots(p)[-1]["id"]


def seams(p, rid):
    return [b["id"] for b in root_of(p, rid)["bodies"] if b["seam"]]


def first_body(p, rid):
    return root_of(p, rid)["bodies"][0]["id"]


def open_roots(p):
    return [r["id"] for r in roots(p) if not r["closed"] and not r["bays"]]


def bay(p, k):
    return {"table": p.state()["goals"][k]["table"]}


def in_bay(p, k):
    """The root standing in bay k (a carriage given there need not fill it yet)."""
    state = p.state()
    x = state["goals"][k]["table"][0]
    return next(r["id"] for r in state["roots"] if k in r["bays"] or (
        r["id"] != ENGINE and abs(r["table"][0] - x) < 0.3 and abs(r["table"][1] + 1.4) < 0.3))


# ---- gestures ----------------------------------------------------------------------

def join(p, a, b):
    """Piece `a` dropped on piece `b`: the two joined by "+"."""
    p.drag({"root": loose(p, a)}, {"root": loose(p, b, 1 if a == b else 0)})
    return newest(p)


def apply(p, slot, a, b):
    """The operator key in `slot` dropped on piece `a`, then piece `b` on its free seam."""
    p.drag({"slot": slot}, {"root": loose(p, a)})
    group = newest(p)
    p.drag({"root": loose(p, b)}, {"body": seams(p, group)[-1]})
    return newest(p)


def to_bay(p, rid, k):
    """A whole construction into bay k; an open group is carried by its result square."""
    if not root_of(p, rid)["closed"]:
        try:
            return p.drag({"result": rid}, bay(p, k))
        except Unsolved:
            pass  # a drawn shape has no result square: carry it by a block
    p.drag({"root": rid}, bay(p, k))


def shape_to_bay(p, rid, k):
    """A drawn shape carried by its first block so that the whole shape lands on bay k."""
    state = p.state()
    engine = root_of(p, ENGINE)["bodies"][0]["rect"]
    scale = state["scale_px"]
    goal = state["goals"][k]["table"]
    gx = engine[0] + engine[2] / 2 + (goal[0] - 2.4) * scale
    gy = engine[1] + engine[3] / 2 + (goal[1] + 1.4) * scale
    bodies = root_of(p, rid)["bodies"]
    xs = [b["rect"][0] for b in bodies] + [b["rect"][0] + b["rect"][2] for b in bodies]
    ys = [b["rect"][1] for b in bodies] + [b["rect"][1] + b["rect"][3] for b in bodies]
    first = bodies[0]["rect"]
    p.drag({"body": bodies[0]["id"]},
           [gx + first[0] + first[2] / 2 - (min(xs) + max(xs)) / 2,
            gy + first[1] + first[3] / 2 - (min(ys) + max(ys)) / 2])


def cut_to_bay(p, rid, k):
    """The first block of an open group cut off into bay k."""
    p.drag({"body": first_body(p, rid)}, bay(p, k))


def unfold(p, rid):
    p.tap({"root": rid})
    return rid


def fold(p, rid):
    p.tap({"body": seams(p, rid)[0]})


def record(p, rid, slot=0):
    """The record key on a construction, then a drag of it that becomes its motion."""
    p.drag({"slot": slot}, {"root": rid})
    rect = root_of(p, rid)["bodies"][0]["rect"]
    x, y = rect[0] + rect[2] / 2, rect[1] + rect[3] / 2
    p.drag({"root": rid}, [x + 0.8 * p.state()["scale_px"], y], steps=10)


def into_machine(p, *tokens):
    """Each token dropped in the machine: a tray slot, or the piece showing that label."""
    for t in tokens:
        p.drag({"slot": t} if isinstance(t, int) else {"root": loose(p, t)}, MACHINE)


def changed_in_bay(p, slot, k, b):
    """The operator in `slot` on the carriage in bay k, piece `b` on its seam, and the
    result folded and put back when it was moved off the track."""
    p.drag({"slot": slot}, {"root": in_bay(p, k)})
    group = newest(p)
    p.drag({"root": loose(p, b)}, {"body": seams(p, group)[-1]})
    group = newest(p)
    if not p.state()["goal_ready"]:
        fold(p, group)
        to_bay(p, group, k)


# ---- the recipes, by station id ----------------------------------------------------
# Bays are numbered left to right as the goals list them: the last car first, the
# engine last.

def loaded(p):
    p.drag({"root": loose(p, "3")}, {"root": in_bay(p, 1)})
    p.drag({"root": loose(p, "1")}, {"root": in_bay(p, 0)})


def ladder(p):
    shape_to_bay(p, loose(p, "3", closed=False), 1)
    to_bay(p, join(p, "2", "3"), 0)


def ones(p):
    unfold(p, loose(p, "3"))
    for k in range(3):
        rest = next(r["id"] for r in roots(p) if not r["bays"] and r["id"] != ENGINE)
        cut_to_bay(p, rest, k)


def spare(p):
    carriage = unfold(p, in_bay(p, 1))
    cut_to_bay(p, carriage, 0)
    rest = loose(p, "4")
    fold(p, rest)
    to_bay(p, rest, 1)


def sway(p):
    record(p, open_roots(p)[0])
    keys = p.state()["keys"]
    into_machine(p, int(next(s for s, k in keys.items() if k["kind"] == "motion")))


def parade(p):
    to_bay(p, loose(p, "2", closed=True), 0)
    record(p, open_roots(p)[0])
    record(p, open_roots(p)[1])


RECIPES = {
    "train": lambda p: to_bay(p, join(p, "1", "1"), 0),
    "pairs": lambda p: to_bay(p, join(p, "1", "2"), 0),
    "loaded": loaded,
    "corner": lambda p: to_bay(p, open_roots(p)[0], 0),
    "three": lambda p: (to_bay(p, join(p, "1", "2"), 2), to_bay(p, join(p, "1", "1"), 1)),
    "ladder": ladder,
    "crumb": lambda p: cut_to_bay(p, unfold(p, loose(p, "2")), 0),
    "snap": lambda p: (cut_to_bay(p, open_roots(p)[0], 0), to_bay(p, loose(p, "2"), 1)),
    "apart": lambda p: (cut_to_bay(p, open_roots(p)[0], 0), to_bay(p, loose(p, "2"), 1)),
    "ones": ones,
    "halves": lambda p: (cut_to_bay(p, unfold(p, loose(p, "3")), 0),
                         to_bay(p, loose(p, "2"), 1)),
    "spare": spare,
    "minus": lambda p: to_bay(p, apply(p, 0, "7", "3"), 0),
    "less": lambda p: to_bay(p, apply(p, 0, "5", "3"), 0),
    "back": lambda p: (to_bay(p, apply(p, 0, "6", "5"), 1), to_bay(p, apply(p, 0, "4", "1"), 0)),
    "unload": lambda p: changed_in_bay(p, 0, 0, "3"),
    "both": lambda p: (p.drag({"root": loose(p, "3")}, {"root": apply(p, 1, "4", "2")}),
                       to_bay(p, newest(p), 0)),
    "times": lambda p: to_bay(p, apply(p, 0, "2", "3"), 0),
    "rows": lambda p: to_bay(p, apply(p, 0, "4", "2"), 0),
    "square": lambda p: to_bay(p, apply(p, 0, "3", "3"), 0),
    "loads": lambda p: (to_bay(p, apply(p, 0, "5", "2"), 1), to_bay(p, apply(p, 0, "3", "2"), 0)),
    "grow": lambda p: changed_in_bay(p, 0, 0, "3"),
    "mixed": lambda p: (to_bay(p, apply(p, 1, "4", "2"), 0), to_bay(p, apply(p, 0, "3", "2"), 1)),
    # A division dragged to the train deals its rows out into every free bay at once.
    "share": lambda p: to_bay(p, apply(p, 0, "12", "3"), 1),
    "twins": lambda p: to_bay(p, apply(p, 0, "6", "2"), 0),
    "fours": lambda p: to_bay(p, apply(p, 0, "9", "3"), 1),
    "half": lambda p: to_bay(p, apply(p, 0, "10", "2"), 0),
    "trio": lambda p: to_bay(p, apply(p, 0, "6", "3"), 0),
    "upright": lambda p: (p.drag({"slot": 0}, {"root": open_roots(p)[0]}),
                          shape_to_bay(p, newest(p), 0)),
    "hop": lambda p: (to_bay(p, loose(p, "1"), 0), record(p, open_roots(p)[0])),
    "wiggle": lambda p: (record(p, loose(p, "1")), into_machine(p, "1")),
    "sway": sway,
    "parade": parade,
    # Tool stations: the variable key follows the station's symbol keys in the tray.
    "double": lambda p: into_machine(p, 1, 0, "2"),
    "more": lambda p: into_machine(p, 1, 0, "3"),
    "step": lambda p: into_machine(p, 2, 1, "2", 0, "1"),
    "copies": lambda p: into_machine(p, "1", 0, 1),
    "fleet": lambda p: into_machine(p, "1", 0, 2, 1, "1"),
    "quarter": lambda p: into_machine(p, 0),
    "flip": lambda p: into_machine(p, 0, 0),
    "reuse": lambda p: (to_bay(p, join(p, "3", "3"), 1), to_bay(p, join(p, "2", "2"), 0)),
}


def play_world(binary, assets, ids, path):
    p = Player(binary, assets)
    p.tap({"button": "challenges"})
    p.tap({"button": ids[0]})
    for i, sid in enumerate(ids):
        p.check({"mode": sid, "goal_ready": False})
        try:
            RECIPES[sid](p)
        except (Unsolved, StopIteration, IndexError) as e:
            raise Unsolved(f"{sid}: {e}")
        state = p.state()
        if not state["goal_ready"]:
            raise Unsolved(f"{sid} is not solved: {json.dumps(state['roots'])[:2000]}")
        expect = {"mode": sid, "goal_ready": True, "outcome": {"completed": True},
                  "solved": state["solved"]}
        if state["machine"] is not None:
            expect["machine"] = {"ok": True}
        p.check(expect)
        if i + 1 < len(ids):
            p.tap({"button": "next"})
    p.finish(path)


def main():
    binary, stations, out = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    wanted = sys.argv[4:]
    assets = os.path.dirname(os.path.abspath(stations))
    with open(stations, encoding="utf-8") as f:
        worlds = json.load(f)["worlds"]
    for world in worlds:
        name = WORLD_NAMES[world["icon"]]
        if wanted and name not in wanted:
            continue
        path = os.path.join(out, f"station_{name}.jsonl")
        play_world(binary, assets, [s["id"] for s in world["stations"]], path)
        print(f"{path}: written")


if __name__ == "__main__":
    main()
