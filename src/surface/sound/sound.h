// sound.h: the view's sound logic apart from the view: a construction played as a bell
// melody, the background music following its switch, and the sound steps of leaving the
// screen. The view calls these with its players; a null player (a headless display)
// makes every routine do nothing.
//
// A melody is played from the cells of the construction's picture (`construction_layout`,
// pictures.h) in their order: one note per cell, its pitch a pentatonic degree chosen by
// the cell's hue, remainder cells an octave lower and half a step late.
//
// Sections: constants · scores · the mix · playing · music · leaving.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/host.h"
#include "surface/sound/bells.h"
#include "surface/view/pictures.h"
#include "value/value.h"

namespace tabrilo {

// ---- constants ---------------------------------------------------------------------

inline constexpr std::array<int, 5> PENTATONIC = {0, 2, 4, 7, 9};  // major, semitones
inline constexpr double SLOWEST_STEP = 0.16;   // seconds per note of a short construction
inline constexpr double FASTEST_STEP = 0.07;   // seconds per note of a long one
inline constexpr double MELODY_SPAN = 2.2;     // seconds a melody aims to fit in
inline constexpr double MELODY_TAIL = 0.35;    // seconds left after the last step to ring out
inline constexpr double ACCENTED = 1.0;        // loudness of an accented note
inline constexpr double UNACCENTED = 0.55;     // loudness of any other note
inline constexpr double SAMPLE_LIMIT = 32000;  // mixed samples are clamped to ±this

// ---- scores ------------------------------------------------------------------------

struct BellNote {
  double start = 0;            // seconds from the melody's start
  int degree = 0;              // semitones above C5 (negative below)
  double loudness = ACCENTED;  // ACCENTED or UNACCENTED
};

// The notes of a melody and the time after its last step, seconds.
struct Score {
  std::vector<BellNote> notes;
  double step = 0;  // seconds between notes
  double end = 0;   // the time after the last note's step
};

// The note step for this many cells: MELODY_SPAN ÷ cells clamped to the two steps.
double note_step(std::size_t cells);

// The scale degree of a cell of this colour: the pentatonic entry at round(hue × 5)
// modulo 5, an octave lower for a remainder cell.
int degree_of(Color color, bool remainder);

// The score of picture cells (each {`pos`, `color`, optional `remainder`}), in order.
// A note is accented where the remainder flag changes, or where a cell that is no
// remainder starts a new row; the first remainder after other cells waits half a step.
Score score_of(const Value& cells);

// ---- the mix -----------------------------------------------------------------------

// The score as mono 16-bit samples at Audio::SAMPLE_RATE: int((end + MELODY_TAIL) × rate)
// samples, each note's bell times its loudness added from int(start × rate), clamped to
// ±SAMPLE_LIMIT.
std::vector<std::int16_t> mix_score(const Score& score, Bells& bells);

// ---- playing -----------------------------------------------------------------------

// What one call of `play_construction` played (both 0 when nothing).
struct Played {
  std::size_t notes = 0;    // notes of the melody
  std::size_t samples = 0;  // length of its buffer
};

// Plays the construction `whole` whose result is `value` on `player` (the view's melody
// player, not the one of the tones) as a bell melody, stopping what it played, at pitch 1.
// Nothing without the player or without cells.
Played play_construction(Player* player, Bells& bells, Layouts& layouts, const Value& whole,
                         const Value& value);

// The driver's record of a played melody: {"kind": "melody", `notes`, `samples`}.
Value melody_sound(const Played& played);

// ---- music -------------------------------------------------------------------------

enum class MusicChange { none, started, stopped };

// Makes `music` follow the music flag: on, it loads the looping clip `loop` the first
// time (`loaded` remembers it) and plays it unless it already plays; off, it stops it.
// Answers what changed. Nothing without the player.
MusicChange apply_music(Player* music, std::string_view loop, bool music_on, bool& loaded);

// ---- leaving -----------------------------------------------------------------------

// The sound side of the view leaving the screen: gives the host page its relay back
// (tabriloRelease) when `relay` says it holds it, stops `sound` and drops it, and forgets
// which feedback clips were loaded (`tones`).
void leave_screen(Host* host, bool& relay, std::unique_ptr<Player>& sound,
                  std::array<bool, 5>& tones);

}  // namespace tabrilo
