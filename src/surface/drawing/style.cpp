/*
 * Finds or builds the prepared look of a box. Styles::style reduces the request to a StyleKey,
 * looks it up by way of StyleKeyHash and operator==, and fills in a BoxStyle on a miss. A field
 * added to the key must go into both the comparison and the hash.
 */
#include "surface/drawing/style.h"

#include <cstring>

namespace tabrilo {

namespace {

// Folds the bits of each number into one key (FNV-1a over the doubles).
struct KeyHash {
  std::uint64_t h = 1469598103934665603ull;
  void add(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    for (int i = 0; i < 8; ++i) {
      h ^= (bits >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  }
  void add(Color c) {
    add(c.r);
    add(c.g);
    add(c.b);
    add(c.a);
  }
};

}  // namespace

bool StyleKey::operator==(const StyleKey& o) const {
  auto same = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  return raised == o.raised && same(fill, o.fill) && radius == o.radius && same(border, o.border) &&
         small == o.small;
}

std::size_t StyleKeyHash::operator()(const StyleKey& k) const {
  KeyHash h;
  h.add(k.raised ? 1.0 : 0.0);
  h.add(k.fill);
  h.add(k.radius);
  h.add(k.border);
  h.add(k.small ? 1.0 : 0.0);
  return static_cast<std::size_t>(h.h);
}

const BoxStyle& Styles::style(Rect r, Color c, double radius, Color border) {
  // A 40 by 40 opaque box with a visible border is raised; the same box at opacity 0.9 is flat.
  bool raised = border.a > 0.01 && c.a >= 1 && r.w >= 30 && r.h >= 30;
  bool small = r.w < 12 || r.h < 12;
  // A raised panel's border and size do not show: they are left out of its key.
  StyleKey key{raised, c, radius, raised ? Color{} : border, !raised && small};
  auto found = styles_.find(key);
  if (found != styles_.end()) return found->second;
  // Clearing ends the life of the references returned earlier, so a caller must not hold one
  // across another call of style.
  if (styles_.size() >= STYLE_LIMIT) styles_.clear();
  BoxStyle s;
  s.raised = raised;
  s.fill = c;
  s.radius = radius;
  if (raised) {
    s.lip = darken(c, 0.16);
    s.shine = with_alpha(lighten(c, 0.6), 0.7);
    s.border = with_alpha(c, 0);
  } else {
    s.border = border;
    s.smooth = !small;
  }
  return styles_.emplace(key, s).first->second;
}

}  // namespace tabrilo
