// feedback.h: the sound arithmetic of the view, apart from any player: the bell note of
// a scale degree, the notes a construction's picture plays, and their mix into 16-bit
// samples. `Toy::feedback`, `Toy::play_construction` and `Toy::apply_music`
// (feedback.cpp) play them on the view's players.
//
// Sections: bells · melodies.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "value/value.h"

namespace tabrilo {

// ---- bells -------------------------------------------------------------------------

inline constexpr int BELL_SAMPLES = 5000;  // length of one bell note, samples

// One bell note `degree` semitones above C5: a fundamental with a bright partial two
// octaves up, both decaying, with a 2 ms attack.
std::vector<double> bell(int degree);

// ---- melodies ----------------------------------------------------------------------

struct Note {
  double start = 0;     // seconds from the melody's start
  int degree = 0;       // semitones above C5 (negative below)
  double loudness = 1;  // 1 accented, 0.55 otherwise
};

struct Melody {
  std::vector<Note> notes;
  double end = 0;  // seconds after the last note's start
};

// The notes of a construction picture's cells (each {`pos`, `color`, optional
// `remainder`}), in their order: a pentatonic degree by hue, remainder cells an octave
// lower and half a step late, accents on new rows and on the change into the remainder.
Melody melody_of(const Value& cells);

// The notes mixed into mono 16-bit samples at 22050 Hz, clamped to ±32000; `bell_of`
// gives each degree's note (cached by the caller).
std::vector<std::int16_t> mix(const Melody& melody,
                              const std::function<const std::vector<double>&(int)>& bell_of);

}  // namespace tabrilo
