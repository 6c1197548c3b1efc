// table_preview.h: what the table itself shows of the gesture in progress, under the
// finger, where a child looks (the dock shows the outcome too): where the carried thing
// would join, the faces and seams it would meet lit and the seams the join would make
// drawn faintly where they would stand; the path a path key is drawing; and the refusal
// mark at the pointer while a release there would be refused.
//
// Everything is read from the view's preview, grab and geometry; nothing is kept.
//
// Sections: the join · the path · refusal.
#pragma once

#include <vector>

#include "model/toy_model.h"

namespace tabrilo {

class Toy;
struct Drawing;

// ---- the join ----------------------------------------------------------------------

// Where the prepared plan joins the carried thing to another root.
struct JoinSite {
  std::vector<Body> lit;     // bodies of the target, as drawn now, that the join meets
  std::vector<Body> ghosts;  // the seams the join makes, where the result would have them
};

// The join of a plan that puts a new root in place of a target root (`root` and
// `target`, not painting the target in place); empty for any other plan. A body of the
// result that is no node of the target is arriving; the target's faces touching an
// arriving body are lit, and its seams touching an arriving face; arriving seams are
// the ghosts.
JoinSite join_site(const Toy& view, const Drawing& d, const std::vector<Body>& present);
// The join site drawn: a white wash and a green rim on each lit face, a ring round each lit
// seam, then each ghost seam.
void draw_join_site(Toy& view, Drawing& d, const std::vector<Body>& present);

// ---- the path ----------------------------------------------------------------------

// The screen centres of the cells of the path being drawn, in order; empty when no path
// is being drawn.
std::vector<Vec2> stroke_points(const Toy& view);
// That path on the table: a translucent band through the cells with a bead on each.
void draw_stroke(Toy& view, Drawing& d);

// ---- refusal -----------------------------------------------------------------------

// Whether releasing the carried thing where the pointer is would be refused: something
// is carried and moving, no recording would be committed, and the prepared plan is none,
// a plain selection, or one that cannot be placed.
bool refusal_ahead(const Toy& view);
// The refusal mark at the pointer, at its resting strength, while `refusal_ahead`.
void draw_refusal_ahead(Toy& view, Drawing& d);

}  // namespace tabrilo
