/*
 * Spaces variable numbers round the hue circle at one soft saturation and picks label ink from the
 * background's luminance.
 */
#include "surface/view/palette.h"

#include <cmath>

namespace tabrilo {

Color variable_color(std::int64_t id) {
  double hue = std::fmod(0.72 + double(id - 1) * 0.137, 1.0);
  if (hue < 0) hue += 1;
  return from_hsv(hue, 0.25, 0.86);
}

double luminance(Color c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

Color ink_on(Color c) { return luminance(c) < 0.27 ? WHITE : INK; }

}  // namespace tabrilo
