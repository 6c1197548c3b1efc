// palette.h: the colours that carry a meaning on the play surface and the ink rule for
// labels and glyphs. The view, its drawing and its sound (a note's pitch follows a hue)
// all read them.
//
// Sections: colours · ink.
#pragma once

#include <cstdint>

#include "platform/canvas.h"

namespace tabrilo {

// ---- colours -----------------------------------------------------------------------

inline constexpr Color INK = hex_color("#26474e");    // text and lines
inline constexpr Color PAPER = hex_color("#fffdf5");  // panels and buttons
inline constexpr Color TABLE = hex_color("#e8e4d9");  // the table's background
inline constexpr Color EDGE = hex_color("#d9dbca");   // light borders

inline constexpr Color CLEAR_FACE = hex_color("#d2cadf");      // a (nearly) transparent pigment
inline constexpr Color BAR_NEGATIVE = hex_color("#b67571");    // fraction bar, negative value
inline constexpr Color BAR_POSITIVE = hex_color("#5599ab");    // fraction bar, positive value
inline constexpr Color BAR_GROUND = hex_color("#f3eee7");      // the bar's empty track
inline constexpr Color SEAM_CONFLICT = hex_color("#e3a5a1");   // an equality in conflict
inline constexpr Color SEAM_PENDING = hex_color("#ffce89");    // waiting; an open slot's fill
inline constexpr Color SEAM_LIVE = hex_color("#9ce6ad");       // satisfied, joined, changed
inline constexpr Color SEAM_RAYS = hex_color("#82d9a0");       // the rays around a live seam
inline constexpr Color SEAM_REST = hex_color("#d8f0da");       // a seam at rest
inline constexpr Color REMAINDER = hex_color("#e8a26a");       // remainder cells of a division
inline constexpr Color REMAINDER_RIM = hex_color("#b9773f");   // their rim
inline constexpr Color PLATE = hex_color("#f3dfae");           // bracket plate
inline constexpr Color PLATE_BORDER = hex_color("#c99a3c");    // its border
inline constexpr Color FRAME_LINE = hex_color("#79a89a");      // frame of an open group (at 0.7)
inline constexpr Color SLOT_OUTLINE = hex_color("#c9924a");    // an open slot's dashes
inline constexpr Color OUTCOME_PANEL = hex_color("#eef6f1");   // the outcome preview
inline constexpr Color OUTCOME_BORDER = hex_color("#79ad87");  // its border
inline constexpr Color EFFECT_PANEL = hex_color("#f4f1e8");    // what a held key does
inline constexpr Color ACTED_MARK = hex_color("#f28bab");      // the marked unit of acted_icon
inline constexpr Color BIN = hex_color("#a5534d");             // the deletion glyph
inline constexpr Color PENNANT = hex_color("#d9534f");         // the goal flag's pennant
inline constexpr Color HAND_FILL = hex_color("#fff8ec");       // the hint hand's warm white
inline constexpr Color HINT = hex_color("#e07a3a");            // the hint arrow
inline constexpr Color FOCUS_RING = hex_color("#1f5fbf");      // the keyboard's focus

// Each variable number has its own hue: (0.72 + (id - 1) × 0.137) mod 1, s 0.25, v 0.86.
Color variable_color(std::int64_t id);

// ---- ink ---------------------------------------------------------------------------

// Relative luminance of the colour's channels (0 black, 1 white).
double luminance(Color c);
// White on colours whose luminance is below 0.27, else INK.
Color ink_on(Color c);

}  // namespace tabrilo
