#!/usr/bin/env python3
"""Seam colours on real screenshots of the sandbox, built with driver gestures.

The script builds 2 + 1 = 3 and 2 = 3 in the sandbox, then checks a few pixels of
`screenshot`s at the seams the state record places: the satisfied "=" green with its glow,
the conflict red, the open "=" of a half-built equation amber. It checks them at the
default window and again at a small one, where a cell is a few dozen pixels. Never whole
images: only the pixels a seam's meaning rests on.
Usage: render_pixels.py TABRILO [FOLDER]   (FOLDER keeps the screenshots for a look)
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib


class Driver:
    def __init__(self, exe, data_dir):
        self.proc = subprocess.Popen([exe, "--headless", "--data-dir", data_dir],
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

    def drag(self, start, end):
        return self.send({"do": "drag", "from": start, "to": end, "steps": 8})

    def close(self):
        self.proc.stdin.write(json.dumps({"do": "quit"}) + "\n")
        self.proc.stdin.flush()
        if self.proc.wait(timeout=60) != 0:
            raise RuntimeError(f"the driver ended with status {self.proc.returncode}")


# ---- PNG ---------------------------------------------------------------------------------

def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """(width, height, rows of RGB tuples) of an 8-bit RGB or RGBA PNG, not interlaced."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos, chunks, head = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: depth {depth}, colour type {colour}, interlace {interlace}")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        at = y * (stride + 1)
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, corner)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, step)])
        previous = line
    return width, height, rows


# ---- building the equations ------------------------------------------------------------

def middle(rect):
    return [rect[0] + rect[2] / 2, rect[1] + rect[3] / 2]


def bodies(state):
    return [b for root in state["roots"] for b in root["bodies"]]


def body(state, **wanted):
    found = [b for b in bodies(state) if all(b[k] == v for k, v in wanted.items())]
    if not found:
        raise RuntimeError(f"no body {wanted} among {[b['label'] or b['symbol'] for b in bodies(state)]}")
    return found


def right_of(rect, gap):
    return [rect[0] + rect[2] + gap, rect[1] + rect[3] / 2]


def build(driver, shots):
    """2 + 1 = 3 above and 2 = 3 below; gives the problems of the lower "=" while it is open."""
    driver.send({"do": "tap", "at": {"button": "sandbox"}})
    driver.drag({"slot": 2}, {"table": [-3, -1.5]})
    driver.drag({"slot": 10}, {"table": [-2.3, -1.5]})
    driver.drag({"slot": 1}, {"table": [-1.5, -1.5]})
    state = driver.send({"do": "state"})
    one = body(state, label="1", seam=False)[0]["rect"]
    driver.drag({"button": "equality"}, right_of(one, 8))
    state = driver.send({"do": "state"})
    driver.drag({"slot": 3}, right_of(body(state, symbol="=")[0]["rect"], 20))

    driver.drag({"slot": 2}, {"table": [-3, 1.5]})
    state = driver.send({"do": "state"})
    two = max((b["rect"] for b in body(state, label="2", seam=False)), key=lambda r: r[1])
    driver.drag({"button": "equality"}, right_of(two, 8))
    driver.send({"do": "wait", "seconds": 1.5})
    state = driver.send({"do": "state"})
    lower = max((b["rect"] for b in body(state, symbol="=")), key=lambda r: r[1])
    c = pixel(shoot(driver, shots, "open"), middle(lower))
    problems = [] if amber(c) else [f"the open '=' seam at {middle(lower)} is {c}, not amber"]
    driver.drag({"slot": 3}, right_of(lower, 20))
    driver.send({"do": "wait", "seconds": 1.5})
    return problems


def equation_seams(state):
    """The "=" seam rectangles of the satisfied and the conflicting equation."""
    by_label = {root["label"]: root for root in state["roots"]}
    if set(by_label) != {"=", "≠"}:
        raise RuntimeError(f"wanted one satisfied and one conflicting equation, got {list(by_label)}")
    pick = {}
    for label, root in by_label.items():
        seams = [b["rect"] for b in root["bodies"] if b["symbol"] == "="]
        if len(seams) != 1:
            raise RuntimeError(f"the {label} root has {len(seams)} equality seams")
        pick[label] = seams[0]
    return pick["="], pick["≠"]


# ---- checking pixels -------------------------------------------------------------------

def pixel(image, point):
    width, height, rows = image
    x, y = int(round(point[0])), int(round(point[1]))
    if not (0 <= x < width and 0 <= y < height):
        raise RuntimeError(f"{point} lies outside the {width} x {height} screenshot")
    return rows[y][x]


def greenish(c):
    return c[1] - c[0] > 30 and c[1] - c[2] > 20


def reddish(c):
    return c[0] - c[1] > 30 and c[0] - c[2] > 30 and abs(c[1] - c[2]) < 30


def amber(c):
    return c[0] - c[2] > 60 and c[1] - c[2] > 30 and c[0] >= c[1]


def glow_point(rect):
    """Just outside the token, between two of its rays, where only the glow shows."""
    r = rect[2] / 2
    m = middle(rect)
    return [m[0] + 1.35 * r * 0.866, m[1] - 1.35 * r * 0.5]


def check_equations(image, state, where):
    problems = []
    satisfied, conflict = equation_seams(state)
    c = pixel(image, middle(satisfied))
    if not greenish(c):
        problems.append(f"{where}: the satisfied '=' seam at {middle(satisfied)} is {c}, not green")
    c = pixel(image, middle(conflict))
    if not reddish(c):
        problems.append(f"{where}: the conflicting '=' seam at {middle(conflict)} is {c}, not red")
    # Both seams lie between two blue faces: the satisfied one's glow greens them.
    lit, unlit = pixel(image, glow_point(satisfied)), pixel(image, glow_point(conflict))
    if (lit[1] - lit[2]) - (unlit[1] - unlit[2]) < 10:
        problems.append(f"{where}: no glow around the satisfied seam ({lit} beside {unlit})")
    return problems


def shoot(driver, folder, name):
    path = os.path.join(folder, name + ".png")
    driver.send({"do": "screenshot", "path": path})
    return read_png(path)


def main():
    exe = os.path.abspath(sys.argv[1])
    problems = []
    with tempfile.TemporaryDirectory(prefix="tabrilo-pixels-") as tmp:
        shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else tmp
        os.makedirs(shots, exist_ok=True)
        driver = Driver(exe, os.path.join(tmp, "data"))
        try:
            problems += build(driver, shots)
            for w, h in ((1300, 800), (700, 500)):
                driver.send({"do": "size", "w": w, "h": h})
                state = driver.send({"do": "state"})
                problems += check_equations(shoot(driver, shots, f"{w}x{h}"), state, f"{w} x {h}")
        finally:
            driver.close()
    for p in problems:
        print("FAIL: " + p, file=sys.stderr)
    if problems:
        sys.exit(1)
    print("render_pixels: the satisfied seam green, the conflict red, the open seam amber")


if __name__ == "__main__":
    main()
