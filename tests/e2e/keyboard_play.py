#!/usr/bin/env python3
"""Plays from the keyboard alone, through the driver: no pointer command is ever sent.

From the home screen, the keys reach the station map and the "1 + 1" playground, whose
first discovery (join the two blocks, keep the two) is made; then the first station of
every world of assets/stations.json is entered from the map and solved. What to do is
read from the hint (the game's own guidance): a hint to tap becomes the focus moved onto
that thing and Enter; a hint to drag becomes the focus, Space, the arrow keys carrying
the thing there (a block at a time, then a fifth of one with Shift) and Enter. The
equations' first station is played by a recipe instead, which carries the unknown into
each car by Tab over the drop targets. Every
focusable thing of every screen visited must be reachable by Tab and the arrow keys.
Usage: keyboard_play.py TABRILO STATIONS_JSON
"""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hint_curriculum import Driver  # noqa: E402

MOVES = 25
STUCK = 20.0
FINE = 0.2


class Keys(Driver):
    """The driver, refusing every command but keys, state, wait and quit."""

    def send(self, command):
        assert command["do"] in ("key", "state", "wait", "quit"), command
        return super().send(command)

    def key(self, name, shift=False):
        return self.send({"do": "key", "key": name, "shift": shift})

    def state(self):
        return self.send({"do": "state"})


def holds(rect, p):
    return rect[0] <= p[0] <= rect[0] + rect[2] and rect[1] <= p[1] <= rect[1] + rect[3]


def every_focus(keys):
    """Each focusable thing of the screen, visited by Tab and ArrowRight: {id: rect}."""
    seen = {}
    keys.key("Tab")
    for _ in range(8):  # a few rounds over the regions
        first = keys.state()["focus"]
        if first is None:
            return seen
        while True:
            focus = keys.state()["focus"]
            if focus["id"] in seen and focus["id"] != first["id"]:
                break
            seen[focus["id"]] = focus["rect"]
            keys.key("ArrowRight")
            if keys.state()["focus"]["id"] == first["id"]:
                break
        keys.key("Tab")
    return seen


def unreached(keys):
    """What the screen shows to press (its buttons, slots and bodies) that the keys miss."""
    reached = {i.split("#")[0] for i in every_focus(keys)}
    state = keys.state()
    shown = set()
    for name in state["buttons"]:
        shown.add(name if name.startswith("panel:") or name == "equality" else f"button:{name}")
    shown |= {f"slot:{k}" for k in state["slots"]}
    shown |= {f"body:{b['id']}" for r in state["roots"] for b in r["bodies"]}
    return sorted(shown - reached)


def walk_to(keys, target):
    """Focus the target, walking each region with the arrows before tabbing on."""
    for _ in range(12):
        start = keys.state()["focus"]
        if start is None:
            keys.key("Tab")
            continue
        ids = []
        while True:
            focus = keys.state()["focus"]
            if focus["id"] == target:
                return focus
            if focus["id"] in ids:
                break
            ids.append(focus["id"])
            keys.key("ArrowRight")
        keys.key("Tab")
    raise RuntimeError(f"could not reach {target}")


def target_at(keys, point):
    things = every_focus(keys)
    holding = [(r[2] * r[3], i) for i, r in things.items() if holds(r, point)]
    if not holding:
        raise RuntimeError(f"nothing focusable at {point} among {sorted(things)}")
    return min(holding)[1]


def tap(keys, point):
    walk_to(keys, target_at(keys, point))
    keys.key("Enter")


def drag(keys, start, to):
    focus = walk_to(keys, target_at(keys, start))
    rect = focus["rect"]
    hand = [rect[0] + rect[2] / 2, rect[1] + rect[3] / 2]
    keys.key(" ")
    if not keys.state()["carrying"]:
        raise RuntimeError(f"Space did not pick up {focus['id']}")
    unit = keys.state()["scale_px"]
    for axis, plus, minus in ((0, "ArrowRight", "ArrowLeft"), (1, "ArrowDown", "ArrowUp")):
        whole = round((to[axis] - hand[axis]) / unit)
        fine = round((to[axis] - hand[axis] - whole * unit) / (FINE * unit))
        for count, shift in ((whole, False), (fine, True)):
            for _ in range(abs(count)):
                keys.key(plus if count > 0 else minus, shift)
    keys.key("Enter")


def centre(rect):
    return [rect[0] + rect[2] / 2, rect[1] + rect[3] / 2]


def slot_of(state, test):
    return next(state["slots"][k] for k, v in state["keys"].items()
                if k in state["slots"] and test(v))


def to_bay(keys, start, bay):
    """The thing at `start` picked up, Tab-jumped over the drop targets until the words say
    it is over bay number `bay`, then dropped."""
    walk_to(keys, target_at(keys, start))
    keys.key(" ")
    seen = 0
    for _ in range(40):
        keys.key("Tab")
        if keys.state()["spoken"].startswith("carriage wanting"):
            if seen == bay:
                break
            seen += 1
    keys.key("Enter")


def same_by_keys(keys):
    """The equations' first station by hand: "=" on the 3, the unknown beside the "=",
    then the unknown, solved as 3, carried into each car by Tab over the drop targets."""
    s = keys.state()
    equals = centre(slot_of(s, lambda k: k["symbol"] == "="))
    unknown = centre(slot_of(s, lambda k: k["kind"] == "variable"))
    three = next(r for r in s["roots"] if r["label"] == "3")
    drag(keys, equals, centre(three["bodies"][0]["rect"]))
    s = keys.state()
    seam = next(b for r in s["roots"] for b in r["bodies"] if b["symbol"] == "=")
    at = centre(seam["rect"])
    drag(keys, unknown, [at[0] + 0.67 * s["scale_px"], at[1]])
    for bay in range(len(keys.state()["goals"])):
        to_bay(keys, unknown, bay)


# Stations played by a recipe of their own instead of the hints: the recipe carries a key
# onto each car by jumping over the drop targets with Tab, which following the hints (the
# arrows) never does.
RECIPES = {"same": same_by_keys}


def hint_now(keys):
    state = keys.state()
    if state["goal_ready"] or state["hint"]:
        return state
    keys.send({"do": "wait", "seconds": STUCK + 0.2})
    return keys.state()


def follow(keys, done):
    for _ in range(MOVES):
        state = hint_now(keys)
        if done(state):
            return None
        points = state["hint"]
        if len(points) == 2:
            drag(keys, points[0], points[1])
        elif len(points) == 1:
            tap(keys, points[0])
        else:
            return f"no hint (roots {[r['label'] for r in state['roots']]})"
    return None if done(keys.state()) else f"not done after {MOVES} moves"


def main():
    exe, stations_path = sys.argv[1], sys.argv[2]
    with open(stations_path, encoding="utf-8") as f:
        worlds = json.load(f)["worlds"]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        keys = Keys(exe, tmp)
        try:
            screens = {}
            screens["home"] = unreached(keys)
            walk_to(keys, "button:challenges")
            keys.key("Enter")
            screens["map"] = unreached(keys)
            walk_to(keys, "button:addition")
            keys.key("Enter")
            screens["addition"] = unreached(keys)
            first = follow(keys, lambda s: "2" in s["discoveries"])
            print(f"playground: {first or 'the first discovery was made'}")
            if first:
                failures.append(f"playground: {first}")
            for world in worlds:
                sid = world["stations"][0]["id"]
                walk_to(keys, "button:challenges")
                keys.key("Enter")
                walk_to(keys, f"button:{sid}")
                keys.key("Enter")
                if keys.state()["mode"] != sid:
                    failures.append(f"{sid}: could not enter it")
                    continue
                screens[sid] = unreached(keys)
                if sid in RECIPES:
                    RECIPES[sid](keys)
                    problem = None if keys.state()["goal_ready"] else "its recipe did not solve it"
                else:
                    problem = follow(keys, lambda s: s["goal_ready"])
                print(f"{sid}: {problem or 'solved from the keyboard'}")
                if problem:
                    failures.append(f"{sid}: {problem}")
            for screen, missed in screens.items():
                if missed:
                    failures.append(f"{screen}: not reached by the keys: {missed}")
        finally:
            keys.close()
    if failures:
        print("FAIL: " + "; ".join(failures), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
