// shapes.h: the small shared shapes and glyphs of the play surface: rail segments, the
// surface shapes a construction can be painted with, the goal flag, the top bar's home
// and history glyphs, the deletion bin, and the hint's arrow and pointing hand.
//
// Everything here draws straight onto a Canvas in screen pixels; nothing is kept.
//
// Sections: rails and flags · surface shapes · glyph buttons · hints.
#pragma once

#include <string_view>
#include <vector>

#include "platform/canvas.h"
#include "surface/drawing/style.h"

namespace tabrilo {

struct Rational;

// ---- rails and flags ---------------------------------------------------------------

// Rail segments from x = `from` to x = `to` along y (pixels): the nearest whole number
// of (to − from) / side rail textures, at least one, each `side` high, centred on y.
void track(Canvas& c, double from, double to, double y, double side);
// A small flag standing on `foot`: an ink pole `height` pixels high with a red pennant
// at its top pointing right, 0.55 of the height long.
void flag_mark(Canvas& c, Vec2 foot, double height);

// ---- surface shapes ----------------------------------------------------------------

// The outline of a surface shape inscribed in `r`: "rect" inset from the top and bottom
// by 16 % of the height; "ellipse" 40 points flattened to 0.72 of its width; any other
// kind a regular polygon of as many corners as the whole value `q` (3 when q is not
// whole), kept between 3 and 12. Starts at the top, clockwise.
std::vector<Vec2> shape_points(Rect r, std::string_view kind, const Rational& q);
// Those points of `r` shrunk by 1 px, filled and outlined 2 px wide.
void shape_outline(Canvas& c, Rect r, std::string_view kind, const Rational& q, Color fill,
                   Color edge);

// ---- glyph buttons -----------------------------------------------------------------

// The home button in `home_rect`: a paper box with a small house outline.
void draw_home(Canvas& c, Styles& styles, Rect home_rect);
// The undo (`back`) or redo button: a hooked arrow, in INK when enabled, else greyed.
void history_icon(Canvas& c, Styles& styles, Rect r, bool back, bool enabled);
// The deletion glyph: a waste bin sized to half the smaller side of `r`, centred.
void delete_icon(Canvas& c, Rect r);

// ---- hints -------------------------------------------------------------------------

// A dashed arrow from `from` to `to`, each end kept `margin` pixels away, `width` pixels
// thick, with an open head; nothing when the points are closer than twice the margin.
void hint_arrow(Canvas& c, Vec2 from, Vec2 to, double margin, double width = 3);
// A small pointing hand, index finger up, its fingertip at `tip`; `u` is its size unit.
void hand(Canvas& c, Vec2 tip, double u);
// The rectangle the hand covers, its outline included.
Rect hand_box(Vec2 tip, double u);

}  // namespace tabrilo
