#!/usr/bin/env python3
"""Plays the solution of every station of a stations file through the driver.

Each station has a recipe below: the drags and taps a player makes to solve it, named by
what they grab (a piece by its label and where it stands, a seam of the newest
construction, a tray key by its symbol, a bay) and never by an id or a pixel, so that a
change of the data files cannot leave a recipe pointing at something else. One driver
per world plays its stations in map order from a fresh start, entering the first from the
map and each next one by the next button, and checks that each goal is met and each station solved. A station without a recipe, or
whose recipe no longer solves it, fails with the station's state.

The exchange of each world can be written down as a scenario for run_scenario.py (--out);
the screenshot tour replays those.

Usage: station_solutions.py TABRILO STATIONS_JSON [--out DIR] [WORLD ...]
(worlds by their number on the map, from 1; all of them when none is named)
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_scenario import matches  # noqa: E402

MACHINE = {"table": [-1.0, -1.35]}  # the middle of the machine's area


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
        self.station = {}
        self.world = []

    def ask(self, command):
        self.proc.stdin.write((json.dumps(command) + "\n").encode())
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise Unsolved(f"the driver ended at {command}")
        return json.loads(line)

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

    def finish(self, path=None):
        self.steps.append({"send": {"do": "quit"}})
        self.proc.stdin.write(b'{"do": "quit"}\n')
        self.proc.stdin.flush()
        self.proc.wait(timeout=60)
        if path:
            with open(path, "w", encoding="utf-8") as f:
                for step in self.steps:
                    f.write(json.dumps(step, ensure_ascii=False) + "\n")


# ---- targets: what a gesture grabs, by what it is ----------------------------------

def loose(label, nth=0, closed=None):
    """The nth root standing in no bay that shows `label`."""
    selector = {"label": label, "loose": True}
    if nth:
        selector["nth"] = nth
    if closed is not None:
        selector["closed"] = closed
    return {"root": selector}


NEWEST = {"root": {"nth": -1}}
OPEN_LOOSE = {"root": {"loose": True, "closed": False}}


def open_loose(nth=0):
    return {"root": {"loose": True, "closed": False, "nth": nth}}


def seam_of(root, nth=-1):
    return {"body": {"root": root["root"], "seam": True, "nth": nth}}


def first_body(root):
    return {"body": {"root": root["root"]}}


def in_bay(k):
    return {"root": {"bay": k}}


def key(symbol):
    return {"key": {"symbol": symbol}}


def key_kind(kind, nth=0):
    return {"key": {"kind": kind, "nth": nth}} if nth else {"key": {"kind": kind}}


VARIABLE = {"key": {"kind": "variable"}}


def body(root, **fields):
    return {"body": dict(fields, root=root["root"])}


def seam_showing(root, symbol, by=None):
    """A seam of the root by its symbol; `by` moves the point off it (table units)."""
    target = body(root, symbol=symbol)
    if by:
        target["by"] = by
    return target


def earned_key(p, sid):
    """The tray key earned in station `sid` of this world: earned keys that are groups (a
    function or a generator) follow in the order their stations were solved."""
    groups = [s["id"] for s in p.world if s.get("tool", {}).get("kind") in ("function", "generator")]
    return key_kind("group", groups.index(sid))


def mark(p, symbol):
    """The tray key of a mark symbol ("●", "■"): marks follow the station's order."""
    marks = [k for k in p.station.get("keys", []) if k in ("●", "■")]
    return key_kind("mark", marks.index(symbol))


# ---- reading the state -------------------------------------------------------------

def roots(p):
    return p.state()["roots"]


def found(p, root):
    """The root a root target names now, read as the driver reads it."""
    state = p.state()
    selector, goals = root["root"], state["goals"]

    def at_bay(r, k):
        x, y = r["table"]
        gx, gy = goals[k]["table"]
        return k in r["bays"] or (abs(x - gx) < 0.3 and abs(y - gy) < 0.3)

    def fits(r):
        bay = selector.get("bay")
        if bay is not None and bay < 0:
            bay += len(goals)
        return (all(r[f] == selector[f] for f in ("label", "closed", "moving") if f in selector)
                and ("loose" not in selector or
                     selector["loose"] != any(at_bay(r, k) for k in range(len(goals))))
                and (bay is None or (0 <= bay < len(goals) and at_bay(r, bay))))

    matching = [r for r in state["roots"] if fits(r)]
    nth = selector.get("nth", 0)
    if not -len(matching) <= nth < len(matching):
        raise Unsolved(f"no root matches {selector}")
    return matching[nth]


def newest_root(p):
    return roots(p)[-1]


def goal_ready(p):
    return p.state()["goal_ready"]


# ---- gestures ----------------------------------------------------------------------

def join(p, a, b):
    """Piece `a` dropped on piece `b`: the two joined by "+"."""
    p.drag(loose(a), loose(b, 1 if a == b else 0))
    return NEWEST


def apply(p, symbol, a, b):
    """The operator key dropped on piece `a`, then piece `b` on its free seam."""
    p.drag(key(symbol), loose(a))
    p.drag(loose(b), seam_of(NEWEST))
    return NEWEST


def to_bay(p, root, k):
    """A whole construction into bay k; an open group is carried by its result square
    (a drawn shape has none, and goes by a block)."""
    command = {"do": "drag", "from": {"result": root["root"]}, "to": {"bay": k}, "steps": 8}
    if not found(p, root)["closed"] and p.ask(command).get("ok") is True:
        p.steps.append({"send": command})
        return
    p.drag(root, {"bay": k})


def shape_to_bay(p, root, k):
    """A drawn shape carried by its first block so that the whole shape lands on bay k."""
    p.drag(first_body(root), {"bay": k, "carrying": first_body(root)["body"]})


def cut_to_bay(p, root, k):
    """The first block of an open group cut off into bay k."""
    p.drag(first_body(root), {"bay": k})


def unfold(p, root):
    p.tap(root)
    return root


def fold(p, root):
    p.tap(seam_of(root, 0))


def record(p, root):
    """The record key on a construction, then a drag of it that becomes its motion."""
    p.drag(mark(p, "●"), root)
    p.drag(root, dict(root, by=[0.8, 0]), steps=10)


def into_machine(p, *tokens):
    """Each token dropped in the machine: a tray key target, or the piece of that label."""
    for t in tokens:
        p.drag(loose(t) if isinstance(t, str) else t, MACHINE)


def changed_in_bay(p, symbol, k, b):
    """The operator on the carriage in bay k, piece `b` on its seam, and the result folded
    and put back when it was moved off the track."""
    p.drag(key(symbol), in_bay(k))
    p.drag(loose(b), seam_of(NEWEST))
    if not goal_ready(p):
        fold(p, NEWEST)
        to_bay(p, NEWEST, k)


# ---- the recipes, by station id ----------------------------------------------------
# Bays are numbered left to right as the goals list them: the last car first, the
# engine last.

def loaded(p):
    p.drag(loose("3"), in_bay(1))
    p.drag(loose("1"), in_bay(0))


def ladder(p):
    shape_to_bay(p, loose("3", closed=False), 1)
    to_bay(p, join(p, "2", "3"), 0)


def ones(p):
    unfold(p, loose("3"))
    for k in range(3):
        cut_to_bay(p, {"root": {"loose": True}}, k)


def spare(p):
    unfold(p, in_bay(1))  # the open carriage stands clear of the track
    cut_to_bay(p, OPEN_LOOSE, 0)
    fold(p, loose("4"))
    to_bay(p, loose("4"), 1)


def raised(p, lower, upper, *symbols):
    """`lower` joined ahead of `upper` ("lower + upper"), opened, and each key in turn
    dropped on its seam: "+" on "+" gives ×, × on + gives ^."""
    p.drag(loose(upper), loose(lower))
    unfold(p, NEWEST)
    for symbol in symbols:
        p.drag(key(symbol), seam_of(NEWEST, 0))
    return NEWEST


def joined_after(p, piece, root):
    """A piece set beside the right end of a construction: joined to the whole of it by "+"
    (dropped on one of its terms, it would join that term alone)."""
    p.drag(loose(piece), dict(body(root, most="right"), by=[1.0, 0]))
    return NEWEST


# An equation: the variable key set beside a piece, "=" at its right end, the other side
# dropped beside the "=", then copies of the variable, which stand for what it solved.
def equation(p, left_piece, right_piece, law=None, divisor=None):
    if law:
        # "? law divisor": the variable first, the operator key on it, the divisor after.
        p.drag(VARIABLE, dict(loose(left_piece), by=[-1.0, 1.6]))
        p.drag(key(law), NEWEST)
        p.drag(loose(divisor), seam_showing(NEWEST, law, [0.3, 0]))
    else:
        p.drag(VARIABLE, dict(loose(left_piece), by=[-1.0, 0]))
    p.drag(key("="), body(NEWEST, most="right"))
    p.drag(loose(right_piece), seam_showing(NEWEST, "=", [0.3, 0]))


def again(p):
    """90 − 20, then a second "−" at its right end and 10 on that seam."""
    apply(p, "−", "90", "20")
    p.drag(key("−"), body(NEWEST, most="right"))
    p.drag(loose("10"), dict(body(NEWEST, symbol="−", most="right"), by=[0.3, 0]))
    to_bay(p, NEWEST, 0)


def unknowns_to_bays(p, *bays):
    for k in bays:
        p.drag(VARIABLE, {"bay": k})


def same(p):
    p.drag(key("="), loose("3"))
    p.drag(VARIABLE, seam_showing(NEWEST, "=", [0.67, 0]))
    unknowns_to_bays(p, 0, 1)


def twice(p):
    p.drag(VARIABLE, dict(loose("6"), by=[0, 1.6]))
    p.drag(VARIABLE, dict(NEWEST, by=[1.0, 0]))
    p.drag(key("="), body(NEWEST, most="right"))
    p.drag(loose("6"), seam_showing(NEWEST, "=", [0.3, 0]))
    unknowns_to_bays(p, 0, 1, 2)


def product(p):
    p.drag(key("×"), loose("2"))
    p.drag(VARIABLE, seam_showing(NEWEST, "×", [0.67, 0]))
    p.drag(key("="), body(NEWEST, most="right"))
    p.drag(loose("8"), seam_showing(NEWEST, "=", [0.3, 0]))
    unknowns_to_bays(p, 0, 1, 2)


def reuse(p):
    """The tool earned in "double" (? × ?) on both pieces: 3 makes 9 and 2 makes 4."""
    p.drag(earned_key(p, "double"), loose("3"))
    p.drag(earned_key(p, "double"), loose("2"))
    to_bay(p, {"root": {"label": "9"}}, 1)
    to_bay(p, {"root": {"label": "4"}}, 0)


def sway(p):
    record(p, OPEN_LOOSE)
    into_machine(p, key_kind("motion"))


def parade(p):
    to_bay(p, loose("2", closed=True), 0)
    record(p, open_loose(0))
    record(p, open_loose(1))


RECIPES = {
    # Joining.
    "train": lambda p: to_bay(p, join(p, "1", "1"), 0),
    "pairs": lambda p: to_bay(p, join(p, "1", "2"), 0),
    "corner": lambda p: to_bay(p, OPEN_LOOSE, 0),
    "loaded": loaded,
    "three": lambda p: (to_bay(p, join(p, "1", "2"), 2), to_bay(p, join(p, "1", "1"), 1)),
    "ladder": ladder,
    # Cutting apart.
    "snap": lambda p: (cut_to_bay(p, OPEN_LOOSE, 0), to_bay(p, loose("2"), 1)),
    "apart": lambda p: (cut_to_bay(p, OPEN_LOOSE, 0), to_bay(p, loose("2"), 1)),
    "crumb": lambda p: cut_to_bay(p, unfold(p, loose("2")), 0),
    "halves": lambda p: (cut_to_bay(p, unfold(p, loose("3")), 0), to_bay(p, loose("2"), 1)),
    "ones": ones,
    "spare": spare,
    # Taking away.
    "minus": lambda p: to_bay(p, apply(p, "−", "70", "10"), 0),
    "less": lambda p: to_bay(p, apply(p, "−", "70", "30"), 0),
    "back": lambda p: (to_bay(p, apply(p, "−", "80", "30"), 1),
                       to_bay(p, apply(p, "−", "90", "70"), 0)),
    "again": again,
    "unload": lambda p: changed_in_bay(p, "−", 0, "30"),
    "both": lambda p: to_bay(p, joined_after(p, "10", apply(p, "−", "70", "30")), 0),
    # Products.
    "times": lambda p: to_bay(p, apply(p, "×", "2", "3"), 0),
    "rows": lambda p: to_bay(p, apply(p, "×", "4", "2"), 0),
    "square": lambda p: to_bay(p, apply(p, "×", "3", "3"), 0),
    "loads": lambda p: (to_bay(p, apply(p, "×", "5", "2"), 1), to_bay(p, apply(p, "×", "3", "2"), 0)),
    "grow": lambda p: changed_in_bay(p, "×", 0, "3"),
    "mixed": lambda p: to_bay(p, joined_after(p, "3", apply(p, "×", "2", "5")), 0),
    # Sharing out: a division dragged to the train deals its rows into every free bay.
    "twins": lambda p: to_bay(p, apply(p, "÷", "6", "2"), 0),
    "trio": lambda p: to_bay(p, apply(p, "÷", "6", "3"), 0),
    "share": lambda p: to_bay(p, apply(p, "÷", "12", "3"), 1),
    "fours": lambda p: to_bay(p, apply(p, "÷", "12", "3"), 1),
    "left": lambda p: to_bay(p, apply(p, "÷", "5", "2"), 1),
    "half": lambda p: to_bay(p, apply(p, "÷", "80", "2"), 0),
    # Motion.
    "upright": lambda p: (p.drag(key_kind("transform"), OPEN_LOOSE), shape_to_bay(p, NEWEST, 0)),
    "hop": lambda p: (to_bay(p, loose("1"), 0), record(p, OPEN_LOOSE)),
    "wiggle": lambda p: (record(p, loose("1")), into_machine(p, "1")),
    "sway": sway,
    "parade": parade,
    # The machine: the variable key follows the station's symbol keys in the tray.
    "quarter": lambda p: into_machine(p, key_kind("transform")),
    "flip": lambda p: into_machine(p, key_kind("transform"), key_kind("transform")),
    "more": lambda p: into_machine(p, VARIABLE, key("+"), "3"),
    "double": lambda p: into_machine(p, VARIABLE, key("×"), VARIABLE),
    "copies": lambda p: into_machine(p, "1", key("×"), VARIABLE),
    "fleet": lambda p: into_machine(p, "1", key("×"), VARIABLE, key("+"), "1"),
    "reuse": reuse,
    # Raised laws.
    "lift": lambda p: to_bay(p, raised(p, "2", "3", "+"), 0),
    "power": lambda p: to_bay(p, raised(p, "2", "3", "×"), 0),
    "squares": lambda p: to_bay(p, raised(p, "3", "2", "×"), 0),
    "cubes": lambda p: to_bay(p, apply(p, "^", "3", "3"), 0),
    "tower": lambda p: to_bay(p, raised(p, "2", "3", "+", "+"), 0),
    "peaks": lambda p: (to_bay(p, raised(p, "2", "3", "×"), 1),
                        to_bay(p, raised(p, "3", "2", "×"), 0)),
    # Below zero.
    "zero": lambda p: to_bay(p, apply(p, "−", "3", "3"), 0),
    "below": lambda p: to_bay(p, apply(p, "−", "2", "3"), 0),
    "owe": lambda p: to_bay(p, join(p, "2", "-3"), 0),
    "even": lambda p: to_bay(p, join(p, "2", "-2"), 0),
    "debt": lambda p: to_bay(p, apply(p, "−", "2", "-3"), 0),
    "under": lambda p: into_machine(p, VARIABLE, key("−"), "5"),
    # Equations.
    "same": same,
    "unknown": lambda p: (equation(p, "2", "5"), unknowns_to_bays(p, 0, 1, 2)),
    "twice": twice,
    "sink": lambda p: (equation(p, "5", "2"), unknowns_to_bays(p, 0)),
    "product": product,
    "shares": lambda p: (equation(p, "2", "3", "÷", "2"), unknowns_to_bays(p, 0, 1)),
}


def play_world(binary, assets, stations, path):
    p = Player(binary, assets)
    p.world = stations
    try:
        p.tap({"button": "challenges"})
        p.tap({"button": stations[0]["id"]})
        for i, station in enumerate(stations):
            sid = station["id"]
            p.station = station
            if sid not in RECIPES:
                raise Unsolved(f"{sid} has no recipe in station_solutions.py")
            if i:
                p.tap({"button": "next"})
            p.check({"mode": sid, "goal_ready": False})
            try:
                RECIPES[sid](p)
            except Unsolved as e:
                raise Unsolved(f"{sid}: {e}")
            state = p.state()
            if not state["goal_ready"]:
                raise Unsolved(f"{sid} is not solved: {json.dumps(state['roots'])[:3000]}")
            expect = {"mode": sid, "goal_ready": True, "solved": state["solved"]}
            if state["machine"] is not None:
                expect["machine"] = {"ok": True}
            p.check(expect)
            if sid not in state["solved"]:
                raise Unsolved(f"{sid} met its goal but is not counted solved")
    finally:
        p.finish(path)


def main():
    args = sys.argv[1:]
    out = None
    if "--out" in args:
        i = args.index("--out")
        out = args[i + 1]
        del args[i:i + 2]
    binary, stations_path, wanted = os.path.abspath(args[0]), args[1], [int(w) for w in args[2:]]
    assets = os.path.dirname(os.path.abspath(stations_path))
    with open(stations_path, encoding="utf-8") as f:
        worlds = json.load(f)["worlds"]
    failures = []
    for number, world in enumerate(worlds, 1):
        if wanted and number not in wanted:
            continue
        if out:
            os.makedirs(out, exist_ok=True)
        path = os.path.join(out, f"station_world{number}.jsonl") if out else None
        try:
            play_world(binary, assets, world["stations"], path)
            print(f"world {number}: {len(world['stations'])} stations solved")
        except Unsolved as e:
            failures.append(f"world {number}: {e}")
    for w in wanted:
        if not 1 <= w <= len(worlds):
            failures.append(f"there is no world {w} (the map has {len(worlds)})")
    if failures:
        print("FAIL: " + "\n".join(failures), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
