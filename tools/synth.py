"""Small synthesis kit shared by the sound generators: mono buffers at 22050 Hz, a few
voices, filtered noise, 16-bit WAV output and Ogg Vorbis encoding through sox.

Buffers are plain lists of floats in -1..1. Everything is deterministic: noise comes
from a seeded generator, so a rerun writes the same samples.
"""

import math
import os
import random
import shutil
import struct
import subprocess
import wave

RATE = 22050
TAU = 2 * math.pi


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix(buffer, voice, start_seconds, gain=1.0, wrap=False):
    """Adds `voice` into `buffer` from `start_seconds`; with `wrap`, samples past the end
    continue at the start (so a loop's last notes ring on into its first bar)."""
    n = len(buffer)
    at = int(round(start_seconds * RATE))
    for k, v in enumerate(voice):
        i = at + k
        if wrap:
            i %= n
        elif i >= n:
            break
        buffer[i] += gain * v


def envelope(k, attack, decay):
    """A linear attack of `attack` seconds, then an exponential decay with time constant `decay`."""
    t = k / RATE
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    return rise * math.exp(-max(0.0, t - attack) / decay)


def sweep(seconds, f0, f1, attack, decay, harmonics=((1, 1.0),)):
    """A tone gliding exponentially from f0 to f1 Hz, with optional harmonics (multiple, level)."""
    n = int(round(seconds * RATE))
    out, phase = [], 0.0
    for k in range(n):
        f = f0 * (f1 / f0) ** (k / max(1, n - 1))
        phase += TAU * f / RATE
        s = sum(level * math.sin(m * phase) for m, level in harmonics)
        out.append(s * envelope(k, attack, decay) * tail(k, n))
    return out


def bell(seconds, freq, decay, partials=((1.0, 1.0, 1.0), (2.0, 0.35, 0.5), (3.01, 0.12, 0.3)),
         attack=0.003):
    """A struck tone: each partial is (frequency ratio, level, share of the main decay)."""
    n = int(round(seconds * RATE))
    out = []
    for k in range(n):
        t = k / RATE
        s = 0.0
        for ratio, level, share in partials:
            s += level * math.sin(TAU * freq * ratio * t) * math.exp(-t / (decay * share))
        out.append(s * min(1.0, t / attack) * tail(k, n))
    return out


def pad(seconds, freq, attack, release, detune=0.0018, level=1.0):
    """A soft sustained tone: two slightly detuned sines and a quiet octave, swelling in over
    `attack` seconds and fading over the last `release` seconds."""
    n = int(round(seconds * RATE))
    out = []
    for k in range(n):
        t = k / RATE
        s = (math.sin(TAU * freq * (1 - detune) * t) + math.sin(TAU * freq * (1 + detune) * t)
             + 0.25 * math.sin(TAU * 2 * freq * t + 0.7))
        a = min(1.0, t / attack)
        r = min(1.0, (seconds - t) / release)
        out.append(level * s * 0.45 * (a * a * (3 - 2 * a)) * (r * r * (3 - 2 * r)))
    return out


def tail(k, n, seconds=0.006):
    """A short fade at a voice's very end so that no voice stops with a click."""
    left = (n - 1 - k) / RATE
    return min(1.0, left / seconds)


def band_noise(seconds, centre0, centre1, q, seed):
    """White noise through a band-pass filter whose centre glides from centre0 to centre1 Hz."""
    rng = random.Random(seed)
    n = int(round(seconds * RATE))
    out = []
    x1 = x2 = y1 = y2 = 0.0
    for k in range(n):
        fc = centre0 * (centre1 / centre0) ** (k / max(1, n - 1))
        w = TAU * fc / RATE
        alpha = math.sin(w) / (2 * q)
        b0, b2 = alpha, -alpha
        a0, a1, a2 = 1 + alpha, -2 * math.cos(w), 1 - alpha
        x = rng.uniform(-1.0, 1.0)
        y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def normalize(buffer, peak):
    top = max(abs(v) for v in buffer) or 1.0
    return [v * peak / top for v in buffer]


def write_wav(path, buffer):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = bytearray()
        for v in buffer:
            frames += struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767)))
        w.writeframes(bytes(frames))


def encode(wav_path, ogg_path, quality=5):
    """Encodes a WAV file as Ogg Vorbis with sox; -R keeps the stream's serial number
    repeatable, so a rerun writes the same file."""
    sox = shutil.which("sox")
    if sox is None:
        raise SystemExit("sox is missing; run scripts/deps")
    os.makedirs(os.path.dirname(os.path.abspath(ogg_path)), exist_ok=True)
    subprocess.run([sox, "-R", "-V1", wav_path, "-C", str(quality), ogg_path], check=True)


def midi(note):
    """Frequency in Hz of a MIDI note number (69 is A4 at 440 Hz)."""
    return 440.0 * 2 ** ((note - 69) / 12)
