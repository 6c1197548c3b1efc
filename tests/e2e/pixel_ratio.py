#!/usr/bin/env python3
"""The driver at --pixel-ratio 2 against the same play at 1.

Two drivers play the same script (the station map, "1 + 1" with a join, the sandbox, a
resize to a phone's window and the map there); after every step the ratio-2 driver's
screenshot must be twice the size of the ratio-1 one, its state record the same in every
point and rectangle (logical pixels), and the frame the same picture: the colour at the
centre of every body, button and slot of the state matches between the two images.
Usage: pixel_ratio.py TABRILO [FOLDER]   (FOLDER keeps the screenshots for a look)
"""
import json
import os
import subprocess
import sys
import tempfile

SCRIPT = [
    {"do": "tap", "at": {"button": "challenges"}},
    {"do": "tap", "at": {"button": "addition"}},
    # The left block dragged onto the right one's left face.
    {"do": "drag", "from": {"root": {"label": "1", "nth": 0}},
     "to": {"root": {"label": "1", "nth": 1}, "by": [-1, 0]}, "steps": 8},
    {"do": "tap", "at": {"button": "challenges"}},
    {"do": "tap", "at": {"button": "home"}},
    {"do": "tap", "at": {"button": "sandbox"}},
    {"do": "size", "w": 390, "h": 844},
    {"do": "tap", "at": {"button": "home"}},
    {"do": "tap", "at": {"button": "challenges"}},
]
# Where the two runs may differ: each has its own data directory.
OWN = {"store", "rescue_copy"}


class Driver:
    def __init__(self, exe, data_dir, ratio):
        self.proc = subprocess.Popen(
            [exe, "--headless", "--size", "1300x800", "--pixel-ratio", str(ratio),
             "--data-dir", data_dir],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(self, command):
        self.proc.stdin.write(json.dumps(command) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError(f"the driver stopped answering after {command}")
        answer = json.loads(line)
        if not answer.get("ok"):
            raise RuntimeError(f"{command} answered {answer}")
        return answer

    def close(self):
        self.send({"do": "quit"})
        if self.proc.wait(timeout=60) != 0:
            raise RuntimeError(f"the driver ended with status {self.proc.returncode}")


def read_image(path):
    """(width, height, RGB bytes row by row) of a PNG, decoded by ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    if len(raw) != width * height * 3:
        raise RuntimeError(f"{path}: {len(raw)} bytes for {width} x {height}")
    return width, height, raw


def average(image, x, y, half, scale):
    """The mean colour of the square of `half` logical pixels each way around (x, y), on an
    image of `scale` pixels a logical pixel: thin strokes drawn finer at a higher ratio
    then weigh the same."""
    width, height, raw = image
    sums, count = [0, 0, 0], 0
    for py in range(int((y - half) * scale), int((y + half) * scale)):
        for px in range(int((x - half) * scale), int((x + half) * scale)):
            if 0 <= px < width and 0 <= py < height:
                at = (py * width + px) * 3
                for k in range(3):
                    sums[k] += raw[at + k]
                count += 1
    return tuple(round(v / max(1, count)) for v in sums)


def centres(state):
    """The centre of everything the state places, by a name."""
    out = {}
    for kind in ("buttons", "slots"):
        for name, r in state[kind].items():
            out[f"{kind} {name}"] = (r[0] + r[2] / 2, r[1] + r[3] / 2)
    for root in state["roots"]:
        for b in root["bodies"]:
            r = b["rect"]
            out[f"body {b['id']}"] = (r[0] + r[2] / 2, r[1] + r[3] / 2)
    return out


def near(a, b, tolerance=32):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def main():
    exe = sys.argv[1]
    keep = sys.argv[2] if len(sys.argv) > 2 else None
    problems = []
    with tempfile.TemporaryDirectory() as work:
        shots = keep or work
        os.makedirs(shots, exist_ok=True)
        one = Driver(exe, os.path.join(work, "one"), 1)
        two = Driver(exe, os.path.join(work, "two"), 2)
        # The start, then each step of the script.
        for step, command in enumerate([None] + SCRIPT):
            if command:
                one.send(command)
                two.send(command)
            a, b = one.send({"do": "state"}), two.send({"do": "state"})
            where = f"step {step} ({a['mode']}, {a['size'][0]} x {a['size'][1]})"
            for key in sorted(set(a) | set(b)):
                if key not in OWN and a.get(key) != b.get(key):
                    problems.append(f"{where}: '{key}' differs: {a.get(key)} at 1, {b.get(key)} at 2")
            paths = [os.path.join(shots, f"{step:02d}-{a['mode']}-r{r}.png") for r in (1, 2)]
            one.send({"do": "screenshot", "path": paths[0]})
            two.send({"do": "screenshot", "path": paths[1]})
            small, large = read_image(paths[0]), read_image(paths[1])
            (w1, h1), (w2, h2) = small[:2], large[:2]
            if (w1, h1) != tuple(a["size"]) or (w2, h2) != (2 * w1, 2 * h1):
                problems.append(f"{where}: screenshots {w1} x {h1} and {w2} x {h2}")
                continue
            for name, (x, y) in centres(a).items():
                c1 = average(small, x, y, 8, 1)
                c2 = average(large, x, y, 8, 2)
                if not near(c1, c2):
                    problems.append(f"{where}: {name} is {c1} at 1 and {c2} at 2")
        one.close()
        two.close()
    for p in problems:
        print(p)
    print("ok" if not problems else f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
