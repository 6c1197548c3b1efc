// primitives.h: the small drawing primitives every drawing routine of the play surface
// uses: `box` (a panel or a rounded box), `tile` (a unit block face) and `centered`
// (text centred in a rectangle).
//
// Sections: textures · primitives.
#pragma once

#include <string_view>

#include "platform/canvas.h"
#include "surface/drawing/style.h"
#include "surface/view/rects.h"

namespace tabrilo {

// ---- textures ----------------------------------------------------------------------

inline constexpr std::string_view BLOCK_TEXTURE = "materials/block.png";
inline constexpr std::string_view SEAM_TEXTURE = "materials/seam.png";
inline constexpr std::string_view TRACK_TEXTURE = "materials/track.png";

// ---- primitives --------------------------------------------------------------------

// A filled rounded rectangle: the raised panel when the border is visible, `c` opaque and
// `r` at least 30 px each way (the border is then not drawn); else a flat box with a 1 px
// border in `border` (none when transparent).
void box(Canvas& canvas, Styles& styles, Rect r, Color c, double radius = 10,
         Color border = Color{0, 0, 0, 0});
// How far below a block's face its lip shows, as a share of the face's width.
inline constexpr double LIP = 0.07;
// A unit block face: a box in `edge` shifted down by LIP of the width, under the block
// texture stretched over `r` and tinted with `c`.
void tile(Canvas& canvas, Rect r, Color c, Color edge);
inline void tile(Canvas& canvas, Rect r, Color c) { tile(canvas, r, c, darken(c, 0.26)); }
// The text centred horizontally in `r`, its baseline 0.34 × fs below r's middle.
void centered(Canvas& canvas, Rect r, std::string_view label, double fs, Color color = INK);

// A bar `2 × half_length` long and `thickness` thick centred on `center`, turned by
// `angle` radians (0 lies along x).
void fill_bar(Canvas& canvas, Vec2 center, double half_length, double thickness, double angle,
              Color c);

// r with its edges on whole device pixels when the canvas's transform only moves (at any
// pixel ratio), else r: a texture drawn at its raster's own size is copied, not
// resampled, which is sharper and faster.
Rect on_pixels(const Canvas& canvas, Rect r);

}  // namespace tabrilo
