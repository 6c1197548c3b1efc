#!/usr/bin/env python3
"""Synthesizes the five feedback clips in assets/audio/ (join, retain, remove, refuse,
discovery): short, soft and unlike each other, mono Ogg Vorbis at 22050 Hz.

The game replays a clip with a pitch scale of up to 2, so each one peaks well below full
scale and keeps its energy low enough to stay gentle an octave up.

Usage: tools/make_sounds.py [output folder, default assets/audio]
"""

import os
import sys
import tempfile

sys.dont_write_bytecode = True  # keep tools/ free of __pycache__
import synth  # noqa: E402
from synth import midi

PEAK = 0.45  # about -7 dBFS


def join():
    """A soft pop that rises: a short upward glide with a quick decay."""
    pop = synth.sweep(0.12, 420, 900, attack=0.002, decay=0.03,
                      harmonics=((1, 1.0), (2, 0.18)))
    tick = synth.band_noise(0.012, 3000, 2500, q=2.0, seed=1)
    out = synth.silence(0.14)
    synth.mix(out, pop, 0.0)
    synth.mix(out, [v * synth.tail(k, len(tick), 0.01) for k, v in enumerate(tick)], 0.0, 0.12)
    return out


def retain():
    """A warm two-note chime, a fourth apart upward (G5 then C6)."""
    out = synth.silence(0.6)
    warm = ((1.0, 1.0, 1.0), (2.0, 0.22, 0.45), (3.0, 0.06, 0.25))
    synth.mix(out, synth.bell(0.5, midi(79), 0.16, warm), 0.0, 0.8)
    synth.mix(out, synth.bell(0.48, midi(84), 0.18, warm), 0.11, 0.9)
    return out


def remove():
    """A soft falling swish: noise whose band slides down, over a faint falling tone."""
    n = synth.band_noise(0.32, 2200, 380, q=2.2, seed=2)
    shaped = [v * swell(k, len(n)) for k, v in enumerate(n)]
    tone = synth.sweep(0.28, 520, 240, attack=0.03, decay=0.08)
    out = synth.silence(0.34)
    synth.mix(out, shaped, 0.0, 1.0)
    synth.mix(out, tone, 0.02, 0.05)
    return out


def swell(k, n):
    """Rises over the first fifth of a sound and falls away over the rest."""
    x = k / max(1, n - 1)
    return (x / 0.2) if x < 0.2 else ((1 - x) / 0.8) ** 1.6


def refuse():
    """A low, gentle double bonk: a rounded low tone that sags a little, twice."""
    # Harmonics carry the low note on small speakers that cannot play its fundamental.
    voice = synth.sweep(0.16, 210, 165, attack=0.006, decay=0.06,
                        harmonics=((1, 1.0), (2, 0.45), (3, 0.2), (4, 0.08)))
    out = synth.silence(0.34)
    synth.mix(out, voice, 0.0, 1.0)
    synth.mix(out, voice, 0.15, 0.75)
    return out


def discovery():
    """A bright rising arpeggio of three bell notes (C6, E6, G6), the last ringing on."""
    out = synth.silence(0.6)
    bright = ((1.0, 1.0, 1.0), (2.0, 0.3, 0.5), (4.0, 0.12, 0.25))
    for i, note in enumerate((84, 88, 91)):
        synth.mix(out, synth.bell(0.6 - 0.085 * i, midi(note), 0.12 + 0.05 * i, bright),
                  0.085 * i, 0.8 + 0.1 * i)
    return out


CLIPS = {"join": join, "retain": retain, "remove": remove, "refuse": refuse,
         "discovery": discovery}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets", "audio")
    with tempfile.TemporaryDirectory() as tmp:
        for name, make in CLIPS.items():
            samples = synth.normalize(make(), PEAK)
            wav = os.path.join(tmp, name + ".wav")
            synth.write_wav(wav, samples)
            synth.encode(wav, os.path.join(out, name + ".ogg"))
            print(f"{name}.ogg: {len(samples) / synth.RATE:.2f} s")


if __name__ == "__main__":
    main()
