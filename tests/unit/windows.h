// windows.h: the windows the game is laid out for, from a desktop down to a phone either
// way up. Layout tests walk all of them, or the smallest: the narrowest and the lowest.
#pragma once

#include <array>
#include <vector>

#include "value/value.h"

namespace tabrilo::testing_support {

inline constexpr std::array<Vec2, 8> SUPPORTED_WINDOWS = {{{1300, 800},
                                                           {1920, 1080},
                                                           {1024, 768},
                                                           {768, 1024},
                                                           {390, 844},
                                                           {844, 390},
                                                           {360, 740},
                                                           {430, 932}}};

// The narrowest of the supported windows and the lowest (one window when it is both).
inline std::vector<Vec2> smallest_windows() {
  Vec2 narrowest = SUPPORTED_WINDOWS[0], lowest = SUPPORTED_WINDOWS[0];
  for (Vec2 w : SUPPORTED_WINDOWS) {
    if (w.x < narrowest.x) narrowest = w;
    if (w.y < lowest.y) lowest = w;
  }
  if (narrowest.x == lowest.x && narrowest.y == lowest.y) return {narrowest};
  return {narrowest, lowest};
}

}  // namespace tabrilo::testing_support
