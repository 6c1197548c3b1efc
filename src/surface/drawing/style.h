// style.h: `Styles`, the cache of prepared box styles (the colours are palette.h's).
//
// A box is drawn either as the raised panel (an opaque fill with a visible border, at
// least 30 px each way) or as a flat rounded box with a 1 px border. Its style is made
// once per key and kept; the cache is emptied wholesale when it would pass STYLE_LIMIT
// entries, so boxes whose colour carries an animated opacity cannot grow it without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/canvas.h"
#include "surface/view/palette.h"

namespace tabrilo {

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

// Everything that changes a box's picture: [c, radius] for a raised panel (its border is
// not drawn), [c, radius, border, small] for a flat box. Compared whole, not by a hash.
struct StyleKey {
  bool raised = false;
  Color fill;
  double radius = 0;
  Color border;
  bool small = false;
  bool operator==(const StyleKey& o) const;
};

struct StyleKeyHash {
  std::size_t operator()(const StyleKey& k) const;
};

class Styles {
 public:
  static constexpr std::size_t STYLE_LIMIT = 512;

  // The style of a box in `r` of colour `c` with this radius and border; made on first
  // use of its key.
  const BoxStyle& style(Rect r, Color c, double radius, Color border);
  std::size_t size() const { return styles_.size(); }

 private:
  std::unordered_map<StyleKey, BoxStyle, StyleKeyHash> styles_;
};

}  // namespace tabrilo
