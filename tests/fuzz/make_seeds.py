#!/usr/bin/env python3
"""Writes the fuzzers' seed files from what the game itself writes.

Plays `tabrilo --headless` through the automation driver and keeps its files:
  corpus/adopt/     progress files: every station solved (the recipes of
                    tests/e2e/station_solutions.py played one world after another, then
                    the world and "1 + 1"), a full sandbox (a
                    board of pieces and sums, the eight saved slots filled) and a full
                    undo history (the decode fuzzer takes these too); beside them,
                    full_history_whole.save keeps a history of whole states, as
                    earlier builds wrote it, and is not rewritten
  corpus/decode_key/ the share code of the sandbox's largest construction
  corpus/driver/    the commands of every driver scenario in tests/e2e
Usage: tests/fuzz/make_seeds.py BUILD/src/app/tabrilo   (rerun when the file format, the
stations or the scenarios change; the output is committed).
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(HERE, "..", "e2e")
CORPUS = os.path.join(HERE, "corpus")
SAVE = "kalvenor-v2.save"


class Driver:
    def __init__(self, exe, data_dir):
        self.p = subprocess.Popen([exe, "--headless", "--data-dir", data_dir],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(self, command):
        self.p.stdin.write(json.dumps(command) + "\n")
        self.p.stdin.flush()
        return json.loads(self.p.stdout.readline())

    def close(self):
        self.send({"do": "quit"})
        self.p.wait()


def scenario_commands(name, folder=E2E):
    out = []
    with open(os.path.join(folder, name)) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            step = json.loads(line)
            if "send" in step:
                out.append(step["send"])
    return out


def play_scenario(d, name, folder=E2E):
    for c in scenario_commands(name, folder):
        if c.get("do") not in ("quit", "reopen", "screenshot"):
            d.send(c)


def drop_grid(d, rows, cols, first_slot=2):
    for row in range(rows):
        for col in range(cols):
            d.send({"do": "drag", "from": {"slot": first_slot + (row * cols + col) % 8},
                    "to": {"table": [-5 + col * 1.9, -1.5 + row * 1.5]}})


def longest_share_code(d):
    """The longest share code of the saved keys (slots 21 to 28), dropped on the share key."""
    d.send({"do": "tap", "at": {"button": "page:2"}})
    longest = ""
    for slot in range(21, 29):
        d.send({"do": "clipboard", "text": ""})
        d.send({"do": "drag", "from": {"slot": slot}, "to": {"slot": 33}})
        text = d.send({"do": "clipboard"}).get("text", "")
        if text.startswith("TABRILO1:") and len(text) > len(longest):
            longest = text
    d.send({"do": "tap", "at": {"button": "page:0"}})
    return longest


def fill_sandbox(d):
    """A board of pieces, sums of them, and the eight saved slots filled."""
    d.send({"do": "tap", "at": {"button": "home"}})
    d.send({"do": "tap", "at": {"button": "sandbox"}})
    drop_grid(d, 2, 6)
    roots = [r["id"] for r in d.send({"do": "state"})["roots"]]
    for a, b in zip(roots[0::2], roots[1::2]):
        d.send({"do": "drag", "from": {"root": a}, "to": {"root": b}})
    d.send({"do": "tap", "at": {"button": "page:2"}})
    for i, r in enumerate(d.send({"do": "state"})["roots"][:8]):
        d.send({"do": "drag", "from": {"root": r["id"]}, "to": {"slot": 21 + i}})
    d.send({"do": "tap", "at": {"button": "page:0"}})
    drop_grid(d, 2, 6)
    return d.send({"do": "state"}), longest_share_code(d)


def fill_history(d):
    """A few pieces moved back and forth until the undo history is full."""
    d.send({"do": "tap", "at": {"button": "sandbox"}})
    drop_grid(d, 1, 3)
    last = d.send({"do": "state"})["roots"][-1]
    x, y = last["table"]
    for i in range(60):
        d.send({"do": "drag", "from": {"root": last["id"]},
                "to": {"table": [x, y + (0.6 if i % 2 == 0 else 0.0)]}})
    return d.send({"do": "state"})


def keep(data_dir, name):
    with open(os.path.join(data_dir, SAVE), "rb") as f:
        data = f.read()
    os.makedirs(os.path.join(CORPUS, "adopt"), exist_ok=True)
    with open(os.path.join(CORPUS, "adopt", name), "wb") as f:
        f.write(data)
    return len(data)


def main():
    exe = sys.argv[1]
    tmp = tempfile.mkdtemp()
    try:
        # The station recipes, written down as one scenario per world.
        recipes = os.path.join(tmp, "recipes")
        subprocess.run([sys.executable, os.path.join(E2E, "station_solutions.py"), exe,
                        os.path.join(HERE, "..", "..", "assets", "stations.json"),
                        "--out", recipes], check=True, stdout=subprocess.DEVNULL)
        every = os.path.join(tmp, "every")
        d = Driver(exe, every)
        worlds = sorted(os.listdir(recipes), key=lambda n: int("".join(filter(str.isdigit, n))))
        for name in worlds:
            play_scenario(d, name, recipes)
        d.send({"do": "tap", "at": {"button": "home"}})
        play_scenario(d, "world_creature.jsonl")
        d.send({"do": "tap", "at": {"button": "home"}})
        play_scenario(d, "view_join.jsonl")
        st = d.send({"do": "state"})
        d.close()
        print("every_station.save", keep(every, "every_station.save"), len(st["solved"]),
              "solved")

        sandbox = os.path.join(tmp, "sandbox")
        d = Driver(exe, sandbox)
        st, code = fill_sandbox(d)
        d.close()
        print("full_sandbox.save", keep(sandbox, "full_sandbox.save"), "history", st["history"])
        if code:
            os.makedirs(os.path.join(CORPUS, "decode_key"), exist_ok=True)
            with open(os.path.join(CORPUS, "decode_key", "sandbox.code"), "w") as f:
                f.write(code)
            print("sandbox.code", len(code))

        history = os.path.join(tmp, "history")
        d = Driver(exe, history)
        st = fill_history(d)
        d.close()
        print("full_history.save", keep(history, "full_history.save"), "history", st["history"])

        # The driver's seeds are all made here: the old ones go first.
        shutil.rmtree(os.path.join(CORPUS, "driver"), ignore_errors=True)
        os.makedirs(os.path.join(CORPUS, "driver"), exist_ok=True)
        for name in sorted(os.listdir(E2E)):
            if name.endswith(".jsonl"):
                lines = [json.dumps(c, ensure_ascii=False) for c in scenario_commands(name)
                         if c.get("do") != "screenshot"]
                with open(os.path.join(CORPUS, "driver", name), "w") as f:
                    f.write("\n".join(lines) + "\n")
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
