// icon.h: the game's icon: the "1 + 1" emblem of the home screen (a blue and an orange
// unit block with the "+" seam between them) drawn through the game's own routines, on
// the table's colour.
//
// Two shapes: `rounded`, a raised rounded tile with a margin, for the desktop's icon
// themes; `maskable`, a full-bleed square whose emblem stays inside the central circle of
// 80% of the side, which a launcher may crop to any shape.
#pragma once

#include "platform/canvas.h"

namespace tabrilo {

enum class IconShape { rounded, maskable };

// The icon's proportions, in units of a 256-unit square.
inline constexpr double ICON_UNITS = 256;
// The maskable icon's safe zone: a circle about the centre, its radius a fraction of the side.
inline constexpr double SAFE_RADIUS = 0.4;

// Draws the icon over the square [0, side] × [0, side] of the canvas's current transform;
// the transform is as before afterwards.
void draw_icon(Canvas& canvas, double side, IconShape shape);

}  // namespace tabrilo
