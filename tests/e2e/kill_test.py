#!/usr/bin/env python3
"""Kills the game at random moments of a long scripted session and checks what it keeps.

    kill_test.py TABRILO [--kills N] [--full-disk-kills M] [--seed S]

One long session through `tabrilo --headless` over one data directory: a stretch of
random gestures is streamed to the game, which is killed with SIGKILL at a random moment
(mid-gesture, mid-save or idle), then started again over the same directory, N times.
Each start must find a readable file (no damage reported) and exactly the progress of
the last gesture the game answered (its save completes before the answer), or of the
one it was busy with when it died.

What each gesture should leave is known from a witness: a second game started over a
copy of the directory as the first one starts, fed the same stretch one command at a
time and never killed. Both start from the same files, so the witness shows, after each
command, the progress the killed game had reached.

Then the same on a full disk (a small tmpfs filled up, or where mounting is not allowed,
a file size limit of zero bytes, which fails every write the same way): the game plays
until a save is reported failed (once the room its journal had laid out is used up), and each of M kills then finds the progress of the last
save that found room; once there is room again, the next change is saved and found.

The count of kills defaults to $TABRILO_KILLS, else 200.
"""
import argparse
import json
import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SAVE_WARNING = "Could not save Tabrilo progress"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


class Game:
    """One run of the driver over `data`; `limit` caps the size of every file it writes."""

    def __init__(self, binary, data, limit=None):
        def cap():
            if limit is not None:
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        self.p = subprocess.Popen([binary, "--headless", "--data-dir", data],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True, preexec_fn=cap)
        self.answers = []
        self.errors = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.err_reader = threading.Thread(target=self._read_errors, daemon=True)
        self.err_reader.start()
        self.cond = threading.Condition()

    def _read(self):
        for line in self.p.stdout:
            with self.cond:
                self.answers.append(json.loads(line))
                self.cond.notify_all()
        with self.cond:
            self.cond.notify_all()

    def _read_errors(self):
        for line in self.p.stderr:
            self.errors.append(line.rstrip("\n"))

    def stream(self, commands):
        self.p.stdin.write("".join(json.dumps(c) + "\n" for c in commands))
        self.p.stdin.flush()

    def send(self, command):
        """Sends one command and waits for its answer."""
        with self.cond:
            wanted = len(self.answers) + 1
        self.stream([command])
        with self.cond:
            while len(self.answers) < wanted and self.p.poll() is None:
                self.cond.wait(1.0)
            if len(self.answers) < wanted:
                fail(f"the game ended without answering {json.dumps(command)}: "
                     + " | ".join(self.errors[-5:]))
            return self.answers[wanted - 1]

    def kill(self):
        self.p.kill()
        self.p.wait()
        self.reader.join()
        self.err_reader.join()

    def quit(self):
        self.send({"do": "quit"})
        self.p.stdin.close()
        self.p.wait()
        self.reader.join()
        self.err_reader.join()


def progress(state):
    """What a save keeps of a state answer. Off the boards (home, the map) the last board
    stays in memory unshown, and is not what the file holds."""
    kept = {"mode": state["mode"], "page": state["page"], "music": state["music_on"],
            "solved": state["solved"], "earned": state["earned"]}
    if not state["playable"]:
        return kept
    roots = []
    for r in state["roots"]:
        entry = [r["id"], r["label"], r["measure"], r["closed"]]
        if not r["moving"]:
            entry.append([round(v, 6) for v in r["table"]])
        roots.append(entry)
    keys = {slot: [k["kind"], k["label"]] for slot, k in state["keys"].items()}
    return dict(kept, history=state["history"], roots=roots, keys=keys)


SAVED_SLOTS = set(range(21, 29)) | {33, 34}  # collections and the clipboard stay out


def gesture(rng, state):
    """A random command for the screen `state` shows; the living world stays out."""
    buttons = [b for b in state["buttons"] if b != "world"]
    if not state["playable"]:
        return {"do": "tap", "at": {"button": rng.choice(buttons)}}
    roots = [r["id"] for r in state["roots"]]
    slots = [int(s) for s in state["slots"] if int(s) not in SAVED_SLOTS]
    table = {"table": [round(rng.uniform(-3, 3), 2), round(rng.uniform(-2, 3), 2)]}
    steps = rng.randint(1, 4)
    pick = rng.random()
    if pick < 0.40 and slots:
        return {"do": "drag", "from": {"slot": rng.choice(slots)}, "to": table, "steps": steps}
    if pick < 0.60 and roots:
        to = {"root": rng.choice(roots)} if rng.random() < 0.4 else table
        return {"do": "drag", "from": {"root": rng.choice(roots)}, "to": to, "steps": steps}
    if pick < 0.65 and roots and slots:
        return {"do": "drag", "from": {"root": rng.choice(roots)},
                "to": {"slot": rng.choice(slots)}, "steps": steps}
    if pick < 0.72 and roots:
        return {"do": "tap", "at": {"root": rng.choice(roots)}}
    if pick < 0.84 and "undo" in buttons:
        return {"do": "tap", "at": {"button": "undo"}}
    if pick < 0.90 and "redo" in buttons:
        return {"do": "tap", "at": {"button": "redo"}}
    return {"do": "tap", "at": {"button": rng.choice(buttons)}}


def started(game, what):
    state = game.send({"do": "state"})
    if not state.get("ok"):
        fail(f"{what}: no state: {state}")
    if state["progress_damaged"]:
        fail(f"{what}: the progress file was found damaged: " + " | ".join(game.errors))
    return state


def kill_run(binary, root, kills, rng):
    data = os.path.join(root, "data")
    witness_dir = os.path.join(root, "witness")
    game = Game(binary, data)
    started(game, "first start")
    # The first stretch opens the sandbox, so that the first kills already meet saves.
    game.send({"do": "tap", "at": {"button": "sandbox"}})
    game.kill()
    expected, answered, longest = None, 0, 0
    hits = {"idle": 0, "busy": 0}
    for n in range(kills + 1):
        # The game and its witness start together over copies of the same files.
        shutil.rmtree(witness_dir, ignore_errors=True)
        shutil.copytree(data, witness_dir)
        game = Game(binary, data)
        witness = Game(binary, witness_dir)
        state = started(game, f"start {n}")
        if expected is not None:
            found = progress(state)
            allowed = expected[answered:answered + 2]
            if found not in allowed:
                fail(f"kill {n}: after {answered} of {len(expected) - 1} gestures answered, "
                     f"the restart found {json.dumps(found)[:400]}, wanted "
                     f"{json.dumps(allowed[0])[:400]}")
        if n == kills:
            game.quit()
            witness.kill()
            break
        if progress(started(witness, "witness")) != progress(state):
            fail(f"start {n}: the witness starts elsewhere")

        # The witness plays the stretch first, one command and its state at a time.
        commands, expected = [], [progress(state)]
        began = time.monotonic()
        seen = state
        for _ in range(rng.randint(1, 6)):
            c = gesture(rng, seen)
            commands += [c, {"do": "state"}]
            witness.send(c)
            seen = witness.send({"do": "state"})
            expected.append(progress(seen))
        took = time.monotonic() - began
        witness.kill()

        # The game plays it all at once and dies at some moment of it, or after it.
        game.stream(commands)
        time.sleep(rng.uniform(0, took * 1.1))
        game.kill()
        done = len(game.answers) - 1  # the first answer was the state at start
        answered = (done + 1) // 2  # gestures answered, each followed by its state
        hits["idle" if done >= len(commands) else "busy"] += 1
        longest = max(longest, len(commands) // 2)
    print(f"{kills} kills: {hits['busy']} while the game was busy, {hits['idle']} idle; "
          f"stretches of up to {longest} gestures")
    return data


def mount_tmpfs(where, size):
    os.makedirs(where, exist_ok=True)
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", where],
                       capture_output=True)
    return r.returncode == 0


def full_disk_run(binary, root, data, kills, rng):
    disk = os.path.join(root, "full")
    mounted = mount_tmpfs(disk, "4m")
    try:
        shutil.copytree(data, os.path.join(disk, "data"))
        data = os.path.join(disk, "data")
        limit = None
        if mounted:
            # Whatever room is left goes to a filler, until the disk refuses a byte more.
            fd = os.open(os.path.join(disk, "filler"), os.O_WRONLY | os.O_CREAT)
            for chunk in (65536, 4096, 1):
                try:
                    while True:
                        os.write(fd, b"\0" * chunk)
                except OSError:
                    pass
            os.close(fd)
        else:
            limit = 0
        how = "a full tmpfs" if mounted else "a file size limit of 0 bytes"

        # Play until a save fails: a save that still found room keeps its state, and from
        # the first failure on nothing finds room any more. The journal's segment has room
        # laid out for its entries, which a full disk still takes until it is used up.
        game = Game(binary, data, limit)
        state = started(game, "start on a full disk")
        saved = progress(state)
        game.send({"do": "tap", "at": {"button": "home"}})
        game.send({"do": "tap", "at": {"button": "sandbox"}})
        for _ in range(3000):
            state = game.send({"do": "state"})
            if state["save_failed"]:
                break
            saved = progress(state)
            game.send(gesture(rng, state))
        if not state["save_failed"] or not any(SAVE_WARNING in e for e in game.errors):
            fail(f"on {how} no save was reported failed: " + " | ".join(game.errors[-3:]))
        game.kill()

        for n in range(1, kills + 1):
            game = Game(binary, data, limit)
            state = started(game, f"full-disk start {n}")
            if progress(state) != saved:
                fail(f"full-disk kill {n}: the progress of the last save that found room "
                     "is lost")
            commands = []
            for _ in range(rng.randint(1, 8)):
                commands += [gesture(rng, state), {"do": "state"}]
            game.stream(commands)
            time.sleep(rng.uniform(0, 0.3))
            game.kill()

        # Room again: the next change is saved and found after a restart.
        if mounted:
            os.remove(os.path.join(disk, "filler"))
        game = Game(binary, data)
        started(game, "start with room again")
        game.send({"do": "tap", "at": {"button": "home"}})
        game.send({"do": "tap", "at": {"button": "sandbox"}})
        game.send({"do": "drag", "from": {"slot": 2}, "to": {"table": [0, 2.5]}})
        state = game.send({"do": "state"})
        if state["save_failed"]:
            fail("with room again the save still fails: " + " | ".join(game.errors[-3:]))
        game.kill()
        game = Game(binary, data)
        if progress(started(game, "restart with room again")) != progress(state):
            fail("with room again the saved change is not found")
        game.quit()
        print(f"{kills} kills on {how}: a failed save reported, nothing older lost")
    finally:
        if mounted:
            subprocess.run(["umount", disk], capture_output=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tabrilo")
    ap.add_argument("--kills", type=int, default=int(os.environ.get("TABRILO_KILLS", "200")))
    ap.add_argument("--full-disk-kills", type=int, default=10)
    ap.add_argument("--seed", type=int, default=int(os.environ.get("TABRILO_KILL_SEED", "1")))
    args = ap.parse_args()
    rng = random.Random(args.seed)
    began = time.monotonic()
    with tempfile.TemporaryDirectory() as root:
        data = kill_run(args.tabrilo, root, args.kills, rng)
        full_disk_run(args.tabrilo, root, data, args.full_disk_kills, rng)
    print(f"kill test passed in {time.monotonic() - began:.0f} s (seed {args.seed})")


if __name__ == "__main__":
    main()
