// pictures.h: the small picture of how a folded value was built, the construction
// layout: 3 × 4 as four rows of three unit cells, 7 − 2 as the five cells that are left,
// 7 ÷ 2 as two shares of three with the remainder set apart, a sum as its blocks lie,
// painted copies (carriages) as their pictures.
//
// A layout is the record {`cells`, `span`}: array cells sorted by row then column, and
// the picture's size in cells; the empty map when there is no picture. An array cell is
// {`pos` (cells), `color`, `by` (ids that produced it), `out` ("", "taken", "share",
// "left"), optional `remainder`, `shade`, and for material copies `asset` and
// `quantity`}. The faces draw it (render.h, `draw_array`) and the melody plays it.
//
// A face shows the layout in the colours its units are drawn in on that face
// (`shown_picture`): a unit inside a painted or tinted group takes that paint and tint,
// which the melody, playing the unit's own pigment, does not hear.
//
// Sections: constants · cells · layouts · the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "value/value.h"

namespace tabrilo {

// ---- constants ---------------------------------------------------------------------

inline constexpr std::int64_t PAIR_LIMIT = 400;         // operand cell pairs of one step
inline constexpr std::size_t PICTURE_CELL_LIMIT = 144;  // cells of one picture
inline constexpr double SHADE = 0.22;                   // how much a cell is darkened by default
inline constexpr double SHARE_SHADE = 0.26;             // a share of a division but the first
inline constexpr double FIRST_SHARE_SHADE = 0.5;        // the first share, so that it stands out

// ---- cells -------------------------------------------------------------------------

// The array cells of a construction by its arithmetic (none for a value, form, variable,
// operator or material).
Value units(const Value& n);
// The array cells of the sub-expression of group `n` whose output is part `id`.
Value units_at(const Value& n, std::int64_t id);

// ---- layouts -----------------------------------------------------------------------

// The picture of `whole` whose observed value is `value`, computed.
Value laid_out(const Value& whole, const Value& value);
// The picture of `whole` and its value with each unit in the colour the face of `whole`
// shows it in: the paint of the outermost painted group holding the unit (with that
// group's tint), else the unit's own pigment, then the tints of the groups around that,
// innermost first; `whole`'s own paint and tint cover its value too. The empty value
// when nothing in either is painted or tinted (the picture is then `laid_out`'s).
Value shown_picture(const Value& whole, const Value& value);

// ---- the cache ---------------------------------------------------------------------

// Layouts by a hash of (construction, value); emptied wholesale when a new pair arrives
// while it holds more than LAYOUT_LIMIT entries.
class Layouts {
 public:
  static constexpr std::size_t LAYOUT_LIMIT = 256;

  // The layout of the pair, from the cache or computed with `laid_out`.
  const Value& construction_layout(const Value& whole, const Value& value);
  // The same picture as its face shows it (`shown_picture`), kept beside it.
  const Value& shown_layout(const Value& whole, const Value& value);
  std::size_t size() const { return layouts_.size(); }

 private:
  struct Entry {
    Value layout;  // construction_layout
    Value shown;   // shown_picture of the pair (or the layout), once asked for
    bool has_shown = false;
  };
  Entry& entry(const Value& whole, const Value& value);
  std::unordered_map<std::uint64_t, Entry> layouts_;
};

}  // namespace tabrilo
