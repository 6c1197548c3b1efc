#!/usr/bin/env python3
"""Composes and renders the background music, assets/audio/calm-loop.ogg: slow, soft
pads, a low bass note on every bar and a sparse bell melody, all on the C major
pentatonic scale (C D E G A), so that nothing ever clashes with the game's own bells.

The loop is seamless: its length is an exact number of bars, every note is placed on a
circular buffer so that tails ringing past the end continue at the start, and nothing
is faded at the loop point.

Usage: tools/make_music.py [output folder, default assets/audio]
"""

import os
import random
import sys
import tempfile

sys.dont_write_bytecode = True  # keep tools/ free of __pycache__
import synth  # noqa: E402
from synth import RATE, midi

BEAT = 17640  # samples: 0.8 s, 75 beats a minute
BAR = 4 * BEAT
PEAK = 0.5

# Two bars per chord: (bass note, pad notes), as MIDI numbers, only pentatonic tones.
CHORDS = [
    (48, (60, 64, 67, 74)),  # C
    (45, (57, 60, 64, 67)),  # A minor
    (40, (55, 62, 64, 69)),  # E under G D E A
    (43, (55, 62, 64, 67)),  # G with the sixth
    (45, (57, 64, 67, 72)),  # A minor, open
    (38, (57, 62, 64, 72)),  # D under A D E C, leading home
]
BARS = 2 * len(CHORDS)
LENGTH = BARS * BAR

SCALE = [n for n in range(69, 94) if n % 12 in (0, 2, 4, 7, 9)]  # A4 up to A6

# Where in a bar the bells strike, in beats; one pattern is drawn for each bar.
RHYTHMS = [(0, 1.5, 3), (0.5, 2), (0, 2, 2.5), (1, 3), (0, 3), (0, 1, 2.5)]


def seconds(samples):
    return samples / RATE


def pads(buffer):
    length = 2 * BAR
    for i, (bass, notes) in enumerate(CHORDS):
        start = i * length - int(0.6 * RATE)  # swells in a little before its chord
        for note in notes:
            voice = synth.pad(seconds(length) + 2.2, midi(note), attack=1.6, release=2.2,
                              level=0.11)
            synth.mix(buffer, voice, seconds(start), wrap=True)
        for bar in range(2):
            low = synth.bell(3.2, midi(bass), 1.4,
                             partials=((1.0, 1.0, 1.0), (2.0, 0.25, 0.4)), attack=0.04)
            synth.mix(buffer, low, seconds(i * length + bar * BAR), 0.26, wrap=True)


def melody(buffer):
    rng = random.Random(7)
    here = SCALE.index(76)  # E5
    for bar in range(BARS):
        _, chord = CHORDS[bar // 2]
        colours = {n % 12 for n in chord}
        for beat in RHYTHMS[rng.randrange(len(RHYTHMS))]:
            # Wander by small steps, favouring the chord's own tones.
            for _ in range(4):
                step = rng.choice((-2, -1, -1, 0, 1, 1, 2))
                candidate = min(len(SCALE) - 1, max(0, here + step))
                if SCALE[candidate] % 12 in colours:
                    break
            here = candidate
            level = 0.22 if beat == 0 else 0.17
            tone = synth.bell(2.4, midi(SCALE[here]), 0.55,
                              partials=((1.0, 1.0, 1.0), (2.0, 0.18, 0.45), (3.0, 0.05, 0.25)))
            synth.mix(buffer, tone, seconds(bar * BAR + int(beat * BEAT)), level, wrap=True)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets", "audio")
    buffer = [0.0] * LENGTH
    pads(buffer)
    melody(buffer)
    buffer = synth.normalize(buffer, PEAK)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "calm-loop.wav")
        synth.write_wav(wav, buffer)
        synth.encode(wav, os.path.join(out, "calm-loop.ogg"))
    print(f"calm-loop.ogg: {BARS} bars, {LENGTH} samples, {LENGTH / RATE:.1f} s")


if __name__ == "__main__":
    main()
