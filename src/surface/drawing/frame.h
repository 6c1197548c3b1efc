// frame.h: one whole frame of the view, composed from scratch on every redraw: the top
// bar, the discovery strip of "1 + 1", the next button, the dotted table, the station's
// goals, the constructions with the pending gesture's preview laid over them, the dock's
// panels and, last, the tray; or, on the two screens without a table, the menu. Also the
// small icons that stand for each world on the station map.
//
// The frame is drawn whole every time; a canvas that keeps parts of frames (canvas.h)
// may spare the pixels of the parts that came out the same: the window's ground with
// the table, the board, the dock's panels and the tray. The frame puts the outcome model
// aside while the table is drawn and gives it back, and leaves `drawn` as it found it.
//
// Sections: the frame · parts of the frame · world icons.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "value/value.h"

namespace tabrilo {

class Canvas;
class Toy;
struct Drawing;

// ---- the frame ---------------------------------------------------------------------

// The parts of a frame a canvas may keep (Canvas::begin_kept): the ground with the table,
// the station's goals and machine, the dock's panels, the tray, what lies over the
// constructions (the preview, the carried root, a departing train), and from
// KEPT_ROOTS on one part for each construction, by its place among the roots.
enum KeptPart : int { KEPT_GROUND, KEPT_BOARD, KEPT_PANELS, KEPT_TRAY, KEPT_OVER, KEPT_ROOTS };

// Draws the whole view on `canvas` and clears the view's wish for a redraw.
void draw_frame(Toy& view, Canvas& canvas);

// ---- parts of the frame ------------------------------------------------------------

// The roots left out of the table drawing: the grabbed root while it is carried (a
// non-seam entry moving, the preview keeping or painting nothing), or replaced by the
// preview's `parts`; the root a removal preview takes apart.
std::vector<std::int64_t> left_out(const Toy& view);
// Whether each token of DISCOVERIES is the discovery of some current key, in order.
std::vector<bool> found_tokens(const Toy& view);
// The top bar's information strip: between the reset button (the home button in the
// sandbox) and the undo button.
Rect information_strip(const Toy& view);

// ---- world icons -------------------------------------------------------------------

// The station map's picture of a world of this `icon` kind, in `r`.
void world_icon(Toy& view, Drawing& d, Rect r, std::string_view kind);

}  // namespace tabrilo
