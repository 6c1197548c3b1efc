#include "tools/icons/icon.h"

#include "model/toy_model.h"
#include "surface/view/material.h"
#include "surface/view/pictures.h"
#include "surface/drawing/primitives.h"
#include "surface/drawing/render.h"
#include "surface/drawing/style.h"

namespace tabrilo {

namespace {

// The home screen's two blocks.
constexpr Color LEFT_BLOCK = hex_color("#65c9df");
constexpr Color RIGHT_BLOCK = hex_color("#ffbd62");

// Two unit blocks of side `side` with their left edge at `left`, the "+" seam between
// them, in the home screen's proportions (a gap of 6 px beside blocks of 76).
void emblem(Drawing& d, double left, double top, double side) {
  double gap = side * 6 / 76;
  Value a = d.model.unit(LEFT_BLOCK);
  Value b = d.model.unit(RIGHT_BLOCK);
  face(d, {left, top, side, side}, a);
  face(d, {left + side + gap, top, side, side}, b);
  seam(d, {left + side + gap / 2, top + side / 2}, 0.34 * side, false, "+");
}

}  // namespace

void draw_icon(Canvas& canvas, double side, IconShape shape) {
  Model model;
  Materials materials;
  Styles styles;
  Layouts layouts;
  Drawing d(canvas, model, materials, styles, layouts);
  canvas.save();
  canvas.scale(side / ICON_UNITS, side / ICON_UNITS);
  const double mid = ICON_UNITS / 2;
  // A block's lip hangs 0.07 of its side below it; the emblem is centred with it.
  double block = 0;
  if (shape == IconShape::rounded) {
    box(canvas, styles, {12, 12, ICON_UNITS - 24, ICON_UNITS - 24}, TABLE, 48, EDGE);
    block = 96;
  } else {
    canvas.fill_rect({0, 0, ICON_UNITS, ICON_UNITS}, TABLE);
    block = 82;
  }
  double width = 2 * block + block * 6 / 76, height = 1.07 * block;
  emblem(d, mid - width / 2, mid - height / 2, block);
  canvas.restore();
}

}  // namespace tabrilo
