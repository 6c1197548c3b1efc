// style.h: the colours that carry a meaning on the play surface, the ink rule for labels
// and glyphs, and `Styles`, the cache of prepared box styles.
//
// A box is drawn either as the raised panel (an opaque fill with a visible border, at
// least 30 px each way) or as a flat rounded box with a 1 px border. Its style is made
// once per key and kept; the cache is emptied wholesale when it would pass STYLE_LIMIT
// entries, so boxes whose colour carries an animated opacity cannot grow it without end.
//
// Sections: colours · ink · box styles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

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

// Each variable number has its own hue: (0.72 + (id - 1) × 0.137) mod 1, s 0.25, v 0.86.
Color variable_color(std::int64_t id);

// ---- ink ---------------------------------------------------------------------------

// Relative luminance of the colour's channels (0 black, 1 white).
double luminance(Color c);
// White on colours whose luminance is below 0.27, else INK.
Color ink_on(Color c);

// ---- box styles --------------------------------------------------------------------

// How one box is drawn, made once per key.
struct BoxStyle {
  bool raised = false;  // the raised panel: fill over a darker lip, border not drawn
  Color fill;           // the box's colour
  Color lip;            // raised: the lower edge that shows under the fill
  Color shine;          // raised: the highlight along the top
  Color border;         // flat: the 1 px border (transparent for none)
  double radius = 10;   // corner radius, pixels
  bool smooth = true;   // flat boxes under 12 px either way are not smoothed
};

// Keys: [c] for a raised panel, [c, radius, border, small] for a flat box.
class Styles {
 public:
  static constexpr std::size_t STYLE_LIMIT = 512;

  // The style of a box in `r` of colour `c` with this radius and border; made on first
  // use of its key.
  const BoxStyle& style(Rect r, Color c, double radius, Color border);
  std::size_t size() const { return styles_.size(); }

 private:
  std::unordered_map<std::uint64_t, BoxStyle> styles_;
};

}  // namespace tabrilo
