// outline.h: the outline of a union of rounded rectangles (a disc is a square one whose
// radius is half its side), for a selection that holds a block with the seams on its
// edges. Each shape's edge is walked in small steps and only the runs that lie outside
// every other shape are kept, so the line never cuts through the inside of the union.
//
// Sections: shapes · the outline.
#pragma once

#include <span>
#include <vector>

#include "platform/canvas.h"

namespace tabrilo {

// ---- shapes ------------------------------------------------------------------------

struct RoundedRect {
  Rect r;
  double radius = 0;  // px, at most half the smaller side
};

// The signed distance of `p` from the shape's edge: negative inside, pixels.
double edge_distance(const RoundedRect& shape, Vec2 p);

// ---- the outline -------------------------------------------------------------------

// The union's outline as polylines, each run of an edge that lies outside the others by
// more than a quarter pixel; a shape wholly outside the others gives one closed run (its
// first point repeated). Points lie about `step` px apart.
std::vector<std::vector<Vec2>> union_outline(std::span<const RoundedRect> shapes,
                                             double step = 1.5);
// That outline stroked `width` px wide.
void stroke_union(Canvas& canvas, std::span<const RoundedRect> shapes, Color c, double width);

}  // namespace tabrilo
