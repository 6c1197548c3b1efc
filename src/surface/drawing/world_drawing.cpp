// world_drawing.cpp: the world mode's drawing: sky and ground, blocks with tints and
// eyes, things fitted into panels and keys, and the facts panels.
#include "surface/drawing/world_drawing.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "living/living.h"
#include "model/materials.h"
#include "model/nodes.h"
#include "surface/drawing/primitives.h"
#include "surface/drawing/render.h"
#include "surface/view/toy.h"

namespace tabrilo {

namespace {

constexpr Color SKY_HIGH = hex_color("#bfe6f5");
constexpr Color SKY_LOW = hex_color("#e6f6f6");
constexpr Color GROUND = hex_color("#a9d47f");
constexpr Color GROUND_EDGE = hex_color("#7fb35c");
constexpr Color EYE_RIM = hex_color("#8a8f8c");
constexpr double GROUND_SHARE = 0.16;  // of the board's height, at its bottom
constexpr double BOARD_RADIUS = 14;    // the table panel's corners

// A color entry that is missing or holds something other than a color falls back to WORLD_BLOCK,
// so callers can tint, lighten or darken the result without checking.
Color block_color(const Value& n) {
  const Value& c = n.get("color");
  return c.is_color() ? c.as_color() : WORLD_BLOCK;
}

// The eye of a block whose tile stands in `r`: shut, or open and looking toward `toward`.
void eye(Canvas& c, Rect r, bool shut, Vec2 toward) {
  // Every size in the eye is a share of the tile's width; the height only places the center,
  // slightly above the middle.
  double side = r.w;
  Vec2 mid{r.x + r.w / 2, r.y + r.h / 2 - 0.04 * r.h};
  if (shut) {
    // Round caps: the bar is 0.56 of the block from end to end.
    double half = (0.28 - 0.05) * side;
    c.draw_line({mid.x - half, mid.y}, {mid.x + half, mid.y}, INK, 0.1 * side);
    return;
  }
  c.fill_disc(mid, 0.33 * side, WHITE);
  // A faint rim keeps the white readable on the pale eye paint.
  c.draw_arc(mid, 0.33 * side, 0, 2 * 3.141592653589793, EYE_RIM, std::max(1.0, 0.025 * side));
  Vec2 to{toward.x - mid.x, toward.y - mid.y};
  double far = std::hypot(to.x, to.y);
  // The pupil moves toward the target by at most 0.13 of the side. With its radius of 0.17 it
  // reaches 0.30 from the middle, inside the white's 0.33, so it cannot cross the rim.
  double reach = std::min(far, 0.13 * side);
  Vec2 pupil = mid;
  // A target exactly on the middle has no direction; the test avoids dividing by zero and leaves
  // the pupil centered.
  if (far > 0) pupil = {mid.x + to.x / far * reach, mid.y + to.y / far * reach};
  c.fill_disc(pupil, 0.17 * side, INK);
  c.fill_disc({pupil.x - 0.06 * side, pupil.y - 0.06 * side}, 0.045 * side, WHITE);
}

// Without a platform clock the time stays at 0, so each eye holds the blink state its id gives it.
double seconds_since_start(const Toy& v) {
  return v.platform.clock ? double(v.platform.clock->monotonic_ms()) / 1000.0 : 0.0;
}

void panel(Drawing& d, Rect r) { box(d.canvas, d.styles, r, PAPER, 10, EDGE); }

}  // namespace

// ---- blocks ------------------------------------------------------------------------

Value shown(const Value& g) {
  const Value& n = g.get("node");
  const Value& within = g.get("within");
  bool tinted_any = n.has("tint");
  for (const Value& w : within.items()) tinted_any = tinted_any || w.has("tint");
  // Untinted blocks leave here with their own node, color entry untouched; past this point the
  // node gets an explicit color.
  if (!tinted_any) return n;
  Color c = block_color(n);
  // Each tint works on the result of the one before, in the order of `within`, and the node's own
  // tint comes last; another order could give another color.
  for (const Value& w : within.items()) c = tinted(c, w);
  c = tinted(c, n);
  return n.with("color", c);
}

// The id shifts the blink by 0.01 s per unit so that eyes do not all close together: id 100 runs
// one second ahead of id 0. The eye is shut for the first EYE_SHUT seconds of each EYE_BLINK
// period.
bool eye_shut(double seconds, std::int64_t id) {
  return std::fmod(seconds + 0.01 * double(id), EYE_BLINK) < EYE_SHUT;
}

void block_face(Toy& v, Drawing& d, Rect r, const Value& n, bool light) {
  double inset = 0.015 * r.w;
  Rect t = grown(r, -inset);
  Color c = block_color(n);
  // Lightening comes before the tile is drawn because the edge is darkened from this same color
  // and has to follow it.
  if (light) c = lighten(c, 0.22);
  tile(d.canvas, t, c, darken(c, 0.26));
  if (n.get("surface").get("asset").as_string() != "eye") return;
  bool shut = v.living() && eye_shut(seconds_since_start(v), n.get("id").as_int());
  eye(d.canvas, t, shut, v.pointer);
}

// ---- the table ---------------------------------------------------------------------

std::int64_t looked_twin(const Value& looked) {
  // The twin number comes from the second entry looked at; 0 stands for no twin, which
  // carries_twin and copies both rely on.
  if (looked.size() < 2) return 0;
  return looked.at(1).get("twin").as_int();
}

bool carries_twin(const Value& g, std::int64_t twin) {
  // Without this test, 0 would match every node whose twin reads as 0 and light them all.
  if (twin == 0) return false;
  // A limb of one block carries its twin number on the block itself.
  if (g.get("node").get("twin").as_int() == twin) return true;
  for (const Value& w : g.get("within").items())
    if (w.get("twin").as_int() == twin) return true;
  return false;
}

// The id of the last node on the meant way to the grabbed entry, or 0 when no drag is moving, a
// recording runs or the way is empty.
std::int64_t carried_part(const Toy& v) {
  const Value& grab = v.grab;
  if (!grab.get("moving").as_bool() || !grab.has("entry") || v.recording()) return 0;
  const Value& roots = v.model().roots;
  Value way = Living::meant(Living::way_to(roots, node_id(grab.get("entry").get("node"))));
  if (way.size() == 0) return 0;
  return node_id(way.at(way.size() - 1).get("node"));
}

// Matching the enclosing nodes as well lets a dragged part take along every block that lies within
// it.
bool encloses(const Value& g, std::int64_t id) {
  if (node_id(g.get("node")) == id) return true;
  for (const Value& w : g.get("within").items())
    if (node_id(w) == id) return true;
  return false;
}

void draw_living(Toy& v, Drawing& d) {
  Rect b = v.board;
  Canvas& c = d.canvas;
  c.fill_rounded(b, BOARD_RADIUS, SKY_HIGH);
  // The sky pales toward the horizon in a few soft bands.
  double horizon = b.y + (1 - GROUND_SHARE) * b.h;
  // Each band reaches down to the horizon, so they pile up: one layer at the top band, sixteen at
  // the bottom, where 1 − 0.92^16 gives about 74% of SKY_LOW.
  for (int k = 1; k <= 16; ++k) {
    double top = b.y + (horizon - b.y) * k / 17;
    c.fill_rect({b.x, top, b.w, horizon - top}, with_alpha(SKY_LOW, 0.08));
  }
  double ground_h = GROUND_SHARE * b.h;
  c.fill_rounded({b.x, horizon, b.w, ground_h}, BOARD_RADIUS, GROUND);
  // Squares off the rounded upper corners of the ground so it meets the sky in a straight line;
  // the half-height limit keeps the strip away from the lower corners.
  c.fill_rect({b.x, horizon, b.w, std::min(BOARD_RADIUS, ground_h / 2)}, GROUND);
  c.draw_line({b.x, horizon}, {b.x + b.w, horizon}, GROUND_EDGE, 2);

  std::int64_t twin = looked_twin(v.looked_at());
  bool lit = twin != 0 && v.grab.size() == 0;
  // The part being dragged goes with the pointer, over everything that stays.
  std::int64_t carried = carried_part(v);
  Vec2 start = v.grab.get("start").as_vec2();
  Vec2 travel{v.pointer.x - start.x, v.pointer.y - start.y};
  // The first pass draws the blocks that stay and the second those that move. With nothing
  // carried, all are drawn in the first.
  for (int pass = 0; pass < 2; ++pass)
    for (const Value& g : v.geometry.items()) {
      bool moving = carried != 0 && encloses(g, carried);
      if (moving != (pass == 1)) continue;
      Rect r = v.rect(g);
      if (moving) r = {r.x + travel.x, r.y + travel.y, r.w, r.h};
      block_face(v, d, r, shown(g), lit && carries_twin(g, twin));
    }
}

// ---- things ------------------------------------------------------------------------

void draw_thing(Toy& v, Drawing& d, Rect r, const Value& n) {
  Value cells = blocks(n);
  // Leaving early on an empty thing protects the read of the first cell below.
  if (cells.size() == 0 || r.w <= 0 || r.h <= 0) return;
  Vec2 low = cells.at(0).get("pos").as_vec2(), high = low;
  for (const Value& b : cells.items()) {
    Vec2 p = b.get("pos").as_vec2();
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  // Positions name whole cells, hence the added 1: cells at 0, 1 and 2 span 3.
  double span_x = high.x - low.x + 1, span_y = high.y - low.y + 1;
  // The last limit keeps small things from filling the space: in a 100 by 100 rectangle a single
  // block is 62 wide, while three in a row get 33.3 each.
  double unit = std::min({r.w / span_x, r.h / span_y, 0.62 * std::min(r.w, r.h)});
  Vec2 mid{(low.x + high.x) / 2, (low.y + high.y) / 2};
  Vec2 at = center_of(r);
  for (const Value& b : cells.items()) {
    Vec2 p = b.get("pos").as_vec2();
    Rect cell{at.x + (p.x - mid.x) * unit - unit / 2, at.y + (p.y - mid.y) * unit - unit / 2, unit,
              unit};
    block_face(v, d, cell, shown(b));
  }
}

// ---- the facts panels --------------------------------------------------------------

std::int64_t copies(const Value& standing, std::int64_t twin) {
  if (twin == 0) return 0;
  // Blocks of one thing repeat the same enclosing node in their `within`, so ids are gathered in a
  // set: a twin made of four blocks counts once.
  std::set<std::int64_t> ids;
  for (const Value& g : standing.items()) {
    const Value& n = g.get("node");
    if (n.get("twin").as_int() == twin) ids.insert(n.get("id").as_int());
    for (const Value& w : g.get("within").items())
      if (w.get("twin").as_int() == twin) ids.insert(w.get("id").as_int());
  }
  return std::int64_t(ids.size());
}

void draw_facts(Toy& v, Drawing& d) {
  // The first two rectangles hold the things looked at and the third the number of copies, so all
  // three must exist.
  if (v.context.size() < 3) return;
  Value looked = v.looked_at();
  std::int64_t often = copies(v.geometry, looked_twin(looked));
  for (std::size_t i = 0; i < looked.size() && i < 2; ++i) {
    Rect r = v.context[i];
    panel(d, r);
    Rect pic = grown(r, -0.1 * r.h);
    const Value& n = looked.at(i);
    if (v.counted) {
      // Narrows the picture to end where the number begins: in a panel 200 wide with the picture
      // starting 8 in, the width is 112 and the right edge falls at 120.
      pic.w = 0.6 * r.w - (pic.x - r.x);
      Rect number{r.x + 0.6 * r.w, r.y, 0.4 * r.w, r.h};
      std::string label = std::to_string(blocks(n).size());
      double fs = 0.34 * r.h, wide = d.canvas.measure_text(label, fs);
      // Shrinks a wide label in proportion: 100 wide in a 80 wide space, the size is multiplied by
      // 0.64.
      if (wide > 0.8 * number.w) fs *= 0.8 * number.w / wide;
      centered(d.canvas, number, label, fs);
    }
    draw_thing(v, d, pic, n);
  }
  if (v.counted && often > 1) {
    Rect r = v.context[2];
    panel(d, r);
    centered(d.canvas, r, "\u00d7 " + std::to_string(often), 0.4 * r.h);
  }
}

}  // namespace tabrilo
