// render.h: drawing constructions. Every body of a projection as a face (a block tile
// with its value label and, for a folded group, the small picture of how the value was
// built), every seam as a round token showing its operator and its state, path-shaped
// constructions as a ribbon, open slots where a seam waits for an operand, locks between
// touching blocks, an open group's frame and the bracket plates where the order of
// operations needs them, and the two previews in the dock.
//
// The routines read what they need of the view from a `Drawing` record (the canvas, the
// model queried for values, the caches, and a `Look` of plain view fields), so the view
// `Toy` calls them as they stand. Sizes are screen pixels unless given in table units.
//
// Sections: the drawing record · faces · seams · constructions · frames and brackets ·
// pictures · previews.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "model/toy_model.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "surface/drawing/primitives.h"
#include "surface/drawing/style.h"
#include "surface/view/material.h"
#include "surface/view/pictures.h"

namespace tabrilo {

// ---- the drawing record ------------------------------------------------------------

// The view's fields the drawing reads, as plain data.
struct Look {
  double scale_px = 60;           // screen pixels per table unit
  Vec2 origin;                    // screen position of table point (0, 0)
  double flash = 0;               // seconds of feedback flash left; live rays turn with it
  std::array<Rect, 3> context{};  // the dock's value, operator and structure panels
  Value selected_part;            // the selected body's node (empty for none)
};

struct Drawing;
// Draws the icon of a key or node in a rectangle (the tray's `icon_at`, `key_icon`).
using IconDrawer = std::function<void(Drawing&, Rect, const Value&)>;

// What every drawing routine draws with. The references must outlive the record.
struct Drawing {
  Drawing(Canvas& canvas, Model& model, const Materials& materials, Styles& styles,
          Layouts& layouts, Look look = {})
      : canvas(canvas),
        model(model),
        materials(materials),
        styles(styles),
        layouts(layouts),
        look(std::move(look)) {}

  Canvas& canvas;              // where everything is drawn
  Model& model;                // queried for values; the projected model in draw_outcome
  const Materials& materials;  // the picture materials
  Styles& styles;              // box styles, kept by the view
  Layouts& layouts;            // construction pictures, kept by the view
  Look look;                   // the view's fields
  const std::vector<Body>* geometry = nullptr;  // the board's projection; null for none
  std::function<Vec2(const Body&)> animated;    // a body's motion offset, pixels (none: 0)
  IconDrawer icon_at;                           // a key's or node's icon
  IconDrawer key_icon;                          // a key as the tray shows it
  const Clock* clock = nullptr;                 // time for keys that act (motions)
};

// The screen rectangle of a body: `size` × scale_px centred on its screen position, plus
// its motion offset.
Rect screen_rect(const Drawing& d, const Body& g);
// Table units to screen pixels.
inline Vec2 screen(const Drawing& d, Vec2 p) {
  return {d.look.origin.x + p.x * d.look.scale_px, d.look.origin.y + p.y * d.look.scale_px};
}

// ---- faces -------------------------------------------------------------------------

// One body in `r`: a picture material, or a tile (or surface shape) with its label, the
// construction's picture for a folded group (in the colours its paints and tints show)
// or a fraction bar for a small ratio or zero, and the marker of a variable. `x` is the
// body's table x (turns wheels).
void face(Drawing& d, Rect r, const Value& n, double x = 0, bool pictured = true);

// ---- seams -------------------------------------------------------------------------

// One seam token: glow and turning rays when live, the fill telling its state, and its
// operator's glyph. `n`, when given, is the seam node whose paint shows.
void seam(Drawing& d, Vec2 center, double diameter, bool live, std::string_view token = "+",
          bool pending = false, bool conflict = false, const Value& n = Value(), double x = 0);

// A seam not there yet, where a join would put it: a faint green disc with a glow and a
// rim, and its glyph in half-strength ink.
void seam_ghost(Drawing& d, Vec2 center, double diameter, std::string_view token);

// ---- constructions -----------------------------------------------------------------

// Node id -> screen point, in the order the points were found.
using Points = std::vector<std::pair<std::int64_t, Vec2>>;

// A list of bodies (one or more roots): ribbons of traced paths, faces, then seams with
// their states, the dots of reversed laws and the open slots. `live` lights every seam;
// `offset` (pixels) moves everything, for a construction being dragged.
void render(Drawing& d, const std::vector<Body>& entries, bool live = false, Vec2 offset = {});
// A path-shaped construction through the points of its parts: strands smoothed and
// doubled for depth, and a bead at every point. `unit` is pixels per table unit.
void draw_ribbon(Drawing& d, const Value& whole, const Points& at, double unit);
// An open slot: a faint amber box with a dashed outline.
void open_slot(Drawing& d, Rect r);
// The locks of root `n` between touching blocks that both have bodies among entries: a
// padlock midway between the two.
void draw_locks(Drawing& d, const Value& n, const std::vector<Body>& entries);
// A padlock in ink centred on `at`, sized by `unit` (pixels per table unit): a rounded
// body with a keyhole under a shackle.
void padlock(Canvas& canvas, Vec2 at, double unit);

// ---- frames and brackets -----------------------------------------------------------

// The union of the entries' screen rectangles grown by 5 px; empty when none has an area.
Rect scope_frame(const Drawing& d, const std::vector<Body>& entries);
// The entry lists that need a bracket plate: inner sub-expressions whose seams bind less
// tightly than a seam outside them (or as tightly, outside being a reversed law).
std::vector<std::vector<Body>> groupings(const Value& n, const std::vector<Body>& entries);
// The least width of a bracket plate around its bodies, pixels.
inline constexpr double PLATE_LEAST = 8;
// The frame line of an open group: `scope_frame`, grown where a bracket plate needs room
// for PLATE_LEAST px inside it.
Rect group_frame(const Drawing& d, const Value& n, const std::vector<Body>& entries);
// An open group's frame line and its bracket plates (drawn before the group's faces).
void draw_boundaries(Drawing& d, const Value& n, const std::vector<Body>& entries);

// ---- pictures ----------------------------------------------------------------------

// A construction picture (pictures.h) centred in `area`: its cells; when they would be
// under 4 px its rows as bars; when the rows would lie closer than 2.5 px a cell and the
// count of cells. False, drawing nothing, for fewer than 2 cells or when not even the
// count can be read.
bool draw_array(Drawing& d, Rect area, const Value& layout, Color edge);

// ---- previews ----------------------------------------------------------------------

// A body of a preview with the rectangle it is drawn in.
struct PreviewEntry {
  Body body;          // as projected at the origin
  Rect preview_rect;  // screen pixels
};

// The parts of group `n` (open, the groups inside folded) scaled into `target`; empty
// unless `n` is a group.
std::vector<PreviewEntry> entries_in(Rect target, const Value& n);
// `entries_in` of the structure panel shrunk by 4 px, its width cut to 0.66 when the
// selected part has a surface.
std::vector<PreviewEntry> structure_entries(const Drawing& d, const Value& n);
// The outcome of the prepared `plan` whose projected model is `o`, across the dock's
// three panels; false when there is none or the panels are not laid out.
bool draw_outcome(Drawing& d, const Value& plan, Model& o);
// What a held key does to a sample of 3, or its icon, across the panels; false when the
// panels are not laid out.
bool draw_key_effect(Drawing& d, const Value& key);
// A before-and-after icon of a turn or flip key acting on two blocks; false when it
// cannot be shown.
bool acted_icon(Drawing& d, Rect r, const Value& n);

}  // namespace tabrilo
