#!/usr/bin/env python3
"""Follows the hint alone through the "1 + 1" playground and every station, through the driver.

From a fresh start of the playground and of each station of assets/stations.json: up to
twenty-five times read the hint (waiting out the twenty-second pause where the screen makes
the player wait), drag from its first point to its second or tap its one point, until the
playground is solved or the station's goal is met (its machine passed, for a tool station).
A station with `carry` shows no move hints at all: there the test checks that its fresh
start shows none. In the world, twenty hints followed in a row must each be taken by the
world and change it, until no suggestion is left. Usage: hint_curriculum.py TABRILO STATIONS_JSON
"""
import json
import subprocess
import sys
import tempfile

MOVES = 25
STUCK = 20.0


class Driver:
    def __init__(self, exe, data_dir):
        self.proc = subprocess.Popen([exe, "--headless", "--data-dir", data_dir],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(self, command):
        self.proc.stdin.write(json.dumps(command) + "\n")
        self.proc.stdin.flush()
        answer = json.loads(self.proc.stdout.readline())
        if not answer.get("ok"):
            raise RuntimeError(f"{command} answered {answer}")
        return answer

    def close(self):
        self.proc.stdin.write(json.dumps({"do": "quit"}) + "\n")
        self.proc.stdin.flush()
        if self.proc.wait(timeout=60) != 0:
            raise RuntimeError(f"the driver ended with status {self.proc.returncode}")


def hint_now(driver):
    state = driver.send({"do": "state"})
    if state["goal_ready"] or state["hint"]:
        return state
    driver.send({"do": "wait", "seconds": STUCK + 0.2})
    return driver.send({"do": "state"})


def reached(state, mode):
    if mode == "addition":
        return "addition" in state["solved"]
    return state["goal_ready"]


def follow(driver, station):
    """None when the hint reached the goal, else what went wrong."""
    mode = station["id"]
    driver.send({"do": "tap", "at": {"button": "challenges"}})
    driver.send({"do": "tap", "at": {"button": mode}})
    state = driver.send({"do": "state"})
    if state["mode"] != mode:
        return f"could not enter it (mode {state['mode']})"
    if station.get("carry"):
        # The player carries what they made elsewhere: the hints leave such a station alone.
        state = hint_now(driver)
        return f"a carry station showed the hint {state['hint']}" if state["hint"] else None
    for move in range(MOVES + 1):
        state = hint_now(driver)
        if reached(state, mode):
            return None
        if move == MOVES:
            break
        points = state["hint"]
        if len(points) == 2:
            driver.send({"do": "drag", "from": points[0], "to": points[1], "steps": 8})
        elif len(points) == 1:
            driver.send({"do": "tap", "at": points[0]})
        else:
            return f"no hint after {move} moves (roots {[r['label'] for r in state['roots']]})"
    return f"goal not met after {MOVES} moves"


def follow_world(driver):
    """None when every world hint followed was taken, else what went wrong."""
    driver.send({"do": "tap", "at": {"button": "challenges"}})
    driver.send({"do": "tap", "at": {"button": "home"}})
    driver.send({"do": "tap", "at": {"button": "world"}})
    followed = 0
    for _ in range(20):
        # The creatures walk on while the child reads the hint.
        driver.send({"do": "wait", "seconds": 0.7})
        points = driver.send({"do": "state"})["hint"]
        if not points:
            break
        if len(points) == 2:
            driver.send({"do": "drag", "from": points[0], "to": points[1], "steps": 8})
        else:
            driver.send({"do": "tap", "at": points[0]})
        outcome = driver.send({"do": "state"})["outcome"]
        if not outcome or not outcome["changed"]:
            return f"hint {followed + 1} ({points}) was not taken: {outcome}"
        followed += 1
    return None if followed else "the world showed no hint"


def main():
    exe, stations_path = sys.argv[1], sys.argv[2]
    with open(stations_path, encoding="utf-8") as f:
        worlds = json.load(f)["worlds"]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        driver = Driver(exe, tmp)
        try:
            playground = {"id": "addition"}
            for station in [playground] + [s for w in worlds for s in w["stations"]]:
                problem = follow(driver, station)
                print(f"{station['id']}: {problem or 'reached the goal'}")
                if problem:
                    failures.append(f"{station['id']}: {problem}")
            problem = follow_world(driver)
            print(f"world: {problem or 'every hint was taken'}")
            if problem:
                failures.append(f"world: {problem}")
        finally:
            driver.close()
    if failures:
        print("FAIL: " + "; ".join(failures), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
