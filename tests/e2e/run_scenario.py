#!/usr/bin/env python3
"""Plays one driver scenario against `tabrilo --headless` and checks its answers.

A scenario is a JSON-lines file. Its first line may be {"args": [...]}, extra driver
arguments. Every other line is one of:
  {"send": COMMAND, "expect": PARTIAL}  send a command; the answer must contain PARTIAL
                                        (objects by subset, lists item by item, numbers
                                        within 1e-6)
  {"send_raw": TEXT, "expect": ...}     send TEXT as the line, as it stands
  {"garbage": N, "seed": S}             send N lines of random bytes; each must answer
                                        {"ok": false, ...}
  {"png": PATH, "size": [W, H]}         PATH must be a PNG of that size
  {"remember": NAME, "from": [KEYS]}    keep a value of the last answer under NAME
  {"same": NAME, "from": [KEYS]}        that value of the last answer equals the kept one
"$TMP" in any string stands for a fresh temporary directory (the data directory is
$TMP/data). The driver must also end cleanly (exit status 0) after the last line.
"""
import json
import os
import random
import subprocess
import sys
import tempfile


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def substitute(value, tmp):
    if isinstance(value, str):
        return value.replace("$TMP", tmp)
    if isinstance(value, list):
        return [substitute(v, tmp) for v in value]
    if isinstance(value, dict):
        return {k: substitute(v, tmp) for k, v in value.items()}
    return value


def matches(got, want, path="answer"):
    if isinstance(want, dict):
        if not isinstance(got, dict):
            return f"{path} is {json.dumps(got)}, not an object"
        for k, v in want.items():
            if k not in got:
                return f"{path} lacks {k!r}"
            problem = matches(got[k], v, f"{path}.{k}")
            if problem:
                return problem
        return None
    if isinstance(want, list):
        if not isinstance(got, list) or len(got) != len(want):
            return f"{path} is {json.dumps(got)}, wanted {json.dumps(want)}"
        for i, (g, w) in enumerate(zip(got, want)):
            problem = matches(g, w, f"{path}[{i}]")
            if problem:
                return problem
        return None
    if isinstance(want, bool) or want is None or isinstance(want, str):
        return None if got == want and type(got) == type(want) else \
            f"{path} is {json.dumps(got)}, wanted {json.dumps(want)}"
    if isinstance(want, (int, float)):
        if isinstance(got, bool) or not isinstance(got, (int, float)) or abs(got - want) > 1e-6:
            return f"{path} is {json.dumps(got)}, wanted {want}"
        return None
    return f"{path}: cannot compare with {json.dumps(want)}"


def dig(value, keys):
    for k in keys:
        value = value[k]
    return value


def png_size(path):
    try:
        with open(path, "rb") as f:
            head = f.read(24)
    except OSError as e:
        fail(f"no screenshot at {path}: {e}")
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path} is not a PNG")
    return [int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")]


def main():
    binary, scenario = os.path.abspath(sys.argv[1]), sys.argv[2]
    with open(scenario, encoding="utf-8") as f:
        steps = [json.loads(line) for line in f if line.strip()]
    with tempfile.TemporaryDirectory(prefix="tabrilo-e2e-") as tmp:
        args = []
        if steps and "args" in steps[0]:
            args = substitute(steps.pop(0)["args"], tmp)
        driver = subprocess.Popen(
            [binary, "--headless", "--data-dir", os.path.join(tmp, "data")] + args,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=tmp)

        def exchange(raw):
            driver.stdin.write(raw + b"\n")
            driver.stdin.flush()
            line = driver.stdout.readline()
            if not line:
                fail(f"the driver stopped answering after {raw[:80]!r}")
            try:
                return json.loads(line)
            except ValueError:
                fail(f"not a JSON answer: {line[:200]!r}")

        last = None
        kept = {}
        for number, step in enumerate(steps, 1):
            step = substitute(step, tmp)
            where = f"{os.path.basename(scenario)} step {number}"
            if "send" in step or "send_raw" in step:
                raw = step["send_raw"].encode("utf-8", "surrogateescape") if "send_raw" in step \
                    else json.dumps(step["send"]).encode()
                last = exchange(raw)
                problem = matches(last, step.get("expect", {"ok": True}))
                if problem:
                    fail(f"{where}: {problem}\n  sent {raw[:200]!r}\n  got {json.dumps(last)[:600]}")
            elif "garbage" in step:
                rng = random.Random(step.get("seed", 1))
                for _ in range(step["garbage"]):
                    raw = bytes(rng.randrange(1, 256) for _ in range(rng.randrange(1, 60)))
                    raw = raw.replace(b"\n", b" ").replace(b"\r", b" ")
                    if not raw.strip(b" \t"):  # blank lines get no answer
                        continue
                    answer = exchange(raw)
                    if answer.get("ok") is not False or not answer.get("error"):
                        fail(f"{where}: {raw!r} answered {answer}")
            elif "png" in step:
                size = png_size(step["png"])
                if "size" in step and size != step["size"]:
                    fail(f"{where}: screenshot is {size}, wanted {step['size']}")
            elif "remember" in step:
                kept[step["remember"]] = dig(last, step["from"])
            elif "same" in step:
                problem = matches(dig(last, step["from"]), kept[step["same"]])
                if problem:
                    fail(f"{where}: {problem}")
            else:
                fail(f"{where}: unknown step {step}")
        driver.stdin.close()
        if driver.wait(timeout=60) != 0:
            fail(f"the driver exited with status {driver.returncode}")
    print(f"{os.path.basename(scenario)}: {len(steps)} steps passed")


if __name__ == "__main__":
    main()
