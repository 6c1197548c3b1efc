/*
 * Draws on the page's canvas and can keep parts of a frame for reuse. `begin_frame` measures the
 * canvas and resets the transform, which is then tracked here and sent by `apply` just before
 * drawing, if it changed. Between `begin_kept` and `end_kept` drawing calls are not drawn but
 * handed to `keeper_` through `recorded`. `end_kept` then either has the page paint back the
 * pixels it holds for that slot or replays the recorded calls through the same drawing methods.
 */
#include "platform/web/web_canvas.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/assets.h"
#include "platform/web/web_js.h"

namespace tabrilo {
namespace {

// These overloads let the methods below turn away NaN and infinity before they reach the page, the
// tracked transform or a recorded call.
bool finite(double v) { return std::isfinite(v); }
bool finite(Vec2 p) { return finite(p.x) && finite(p.y); }
bool finite(Rect r) { return finite(r.x) && finite(r.y) && finite(r.w) && finite(r.h); }
bool finite(Color c) { return finite(c.r) && finite(c.g) && finite(c.b) && finite(c.a); }

}  // namespace

void WebCanvas::begin_frame() {
  measure();
  // The page canvas is cleared: a new frame. Something that finished loading draws
  // other pixels for the same calls, so nothing kept before it may come back.
  int loads = tabrilo_web_loads();
  keeper_.interrupt(loads != loads_);
  loads_ = loads;
  tabrilo_web_begin_frame();
  current_ = Affine{};
  stack_.clear();
  // Forces the first drawing call of the frame to send its transform, even if nothing moves the
  // origin before it.
  dirty_ = true;
}

// Works out the scale from CSS pixels, in which callers draw, to the canvas's own pixels. A
// backing of 1600 × 1200 shown at 800 × 600 gives a scale of 2, so the point (10, 10) lands on
// pixel (20, 20). The backing is held to at least 1 because it can stand in for the CSS size,
// which is divided by. Answers whether either size changed.
bool WebCanvas::measure() {
  Vec2 backing{double(std::max(1, tabrilo_web_canvas_width())),
               double(std::max(1, tabrilo_web_canvas_height()))};
  Vec2 css{tabrilo_web_canvas_css_width(), tabrilo_web_canvas_css_height()};
  // A canvas not laid out (hidden) has no CSS size: draw at one pixel a pixel.
  if (!(finite(css) && css.x > 0 && css.y > 0)) css = backing;
  bool changed = css.x != logical_.x || css.y != logical_.y || backing.x != backing_.x ||
                 backing.y != backing_.y;
  logical_ = css;
  backing_ = backing;
  base_ = Affine::scaling(backing.x / css.x, backing.y / css.y);
  // Resizing the keeper is left to real changes, since this runs on every frame.
  if (changed) keeper_.resize({0, 0, int(backing.x), int(backing.y)});
  return changed;
}

// Sends the caller's transform combined with the canvas scale. Drawing methods call it only once
// they know they will draw, so a run of moves and scales costs a single call to the page.
void WebCanvas::apply() {
  if (!dirty_) return;
  Affine m = base_.after(current_);
  tabrilo_web_set_transform(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
  dirty_ = false;
}

// Only the transform is saved; there is no other drawing state, as each call carries its own color
// and width.
void WebCanvas::save() { stack_.push_back(current_); }

void WebCanvas::restore() {
  // A restore without a matching save changes nothing.
  if (stack_.empty()) return;
  current_ = stack_.back();
  stack_.pop_back();
  dirty_ = true;
}

void WebCanvas::translate(double dx, double dy) {
  if (!finite(dx) || !finite(dy)) return;
  current_ = current_.after(Affine::translation(dx, dy));
  dirty_ = true;
}

void WebCanvas::scale(double sx, double sy) {
  // A zero scale would flatten everything drawn after it and could not be undone by another scale,
  // so the transform stays as it was.
  if (!finite(sx) || !finite(sy) || sx == 0 || sy == 0) return;
  current_ = current_.after(Affine::scaling(sx, sy));
  dirty_ = true;
}

void WebCanvas::rotate(double radians) {
  if (!finite(radians)) return;
  current_ = current_.after(Affine::rotation(radians));
  dirty_ = true;
}

void WebCanvas::set_transform(const Affine& m) {
  double det = m.xx * m.yy - m.xy * m.yx;
  // One test covers the four matrix entries: an infinite or NaN entry makes the determinant
  // infinite or NaN as well, even when multiplied by 0. A zero determinant is refused for the same
  // reason as a zero scale.
  if (!finite(det) || det == 0 || !finite(m.x0) || !finite(m.y0)) return;
  current_ = m;
  dirty_ = true;
}

void WebCanvas::fill_rect(Rect r, Color c) {
  if (!finite(r) || !finite(c)) return;
  // The pattern of the drawing methods: if `recorded` answers true, the call was stored for
  // `end_kept` and must not be drawn now. Until the first `begin_kept`, `keeping_` spares the cost
  // of building a KeptCall.
  if (keeping_ && recorded(KeptCall::box(KeptCall::Op::fill_rect, r, c))) return;
  apply();
  tabrilo_web_fill_rect(r.x, r.y, r.w, r.h, c.r, c.g, c.b, c.a);
}

void WebCanvas::stroke_rect(Rect r, Color c, double width) {
  if (!finite(r) || !finite(c) || !finite(width)) return;
  if (keeping_ && recorded(KeptCall::box(KeptCall::Op::stroke_rect, r, c, width))) return;
  apply();
  tabrilo_web_stroke_rect(r.x, r.y, r.w, r.h, c.r, c.g, c.b, c.a, width);
}

void WebCanvas::fill_rounded(Rect r, double radius, Color c) {
  if (!finite(r) || !finite(c)) return;
  if (keeping_ && recorded(KeptCall::box(KeptCall::Op::fill_rounded, r, c, 0, radius))) return;
  apply();
  // A radius that is not finite is drawn as 0 instead of dropping the shape. The last two
  // arguments are the line width and whether to stroke, so a fill passes 0 and 0.
  tabrilo_web_rounded(r.x, r.y, r.w, r.h, finite(radius) ? radius : 0, c.r, c.g, c.b, c.a, 0, 0);
}

void WebCanvas::stroke_rounded(Rect r, double radius, Color c, double width) {
  if (!finite(r) || !finite(c) || !finite(width)) return;
  if (keeping_ && recorded(KeptCall::box(KeptCall::Op::stroke_rounded, r, c, width, radius)))
    return;
  apply();
  tabrilo_web_rounded(r.x, r.y, r.w, r.h, finite(radius) ? radius : 0, c.r, c.g, c.b, c.a, width,
                      1);
}

void WebCanvas::draw_line(Vec2 a, Vec2 b, Color c, double width) {
  if (!finite(a) || !finite(b) || !finite(c) || !finite(width)) return;
  if (keeping_ && recorded(KeptCall::line(KeptCall::Op::line, a, b, c, width))) return;
  apply();
  tabrilo_web_line(a.x, a.y, b.x, b.y, c.r, c.g, c.b, c.a, width, 0, 0);
}

void WebCanvas::draw_dashed_line(Vec2 a, Vec2 b, Color c, double width, double dash, double gap) {
  if (!finite(a) || !finite(b) || !finite(c) || !finite(width) || !finite(dash) || !finite(gap))
    return;
  // Without a real dash and gap the line is drawn solid, and `draw_line` also does the recording.
  if (dash <= 0 || gap <= 0) return draw_line(a, b, c, width);
  if (keeping_ && recorded(KeptCall::line(KeptCall::Op::dashed_line, a, b, c, width, dash, gap)))
    return;
  apply();
  tabrilo_web_line(a.x, a.y, b.x, b.y, c.r, c.g, c.b, c.a, width, dash, gap);
}

void WebCanvas::draw_polyline(std::span<const Vec2> points, Color c, double width) {
  if (points.size() < 2 || !finite(c) || !finite(width)) return;
  // `points_` is a buffer reused between calls that lays the points out as x, y pairs: (1, 2) and
  // (3, 4) become 1, 2, 3, 4. The page is given the number of points, here 2, not of values. One
  // point that is not finite drops the whole line.
  points_.clear();
  for (Vec2 p : points) {
    if (!finite(p)) return;
    points_.push_back(p.x);
    points_.push_back(p.y);
  }
  if (keeping_ && recorded(KeptCall::path(KeptCall::Op::polyline, points, c, width))) return;
  apply();
  tabrilo_web_path(points_.data(), static_cast<int>(points.size()), c.r, c.g, c.b, c.a, width, 0);
}

void WebCanvas::fill_polygon(std::span<const Vec2> points, Color c) {
  // Fewer than three points enclose no area.
  if (points.size() < 3 || !finite(c)) return;
  points_.clear();
  for (Vec2 p : points) {
    if (!finite(p)) return;
    points_.push_back(p.x);
    points_.push_back(p.y);
  }
  if (keeping_ && recorded(KeptCall::path(KeptCall::Op::polygon, points, c))) return;
  apply();
  tabrilo_web_path(points_.data(), static_cast<int>(points.size()), c.r, c.g, c.b, c.a, 0, 1);
}

void WebCanvas::draw_arc(Vec2 center, double radius, double start, double end, Color c,
                         double width) {
  if (!finite(center) || !finite(radius) || !finite(start) || !finite(end) || !finite(width) ||
      !finite(c) || radius <= 0)
    return;
  if (keeping_ &&
      recorded(KeptCall::round(KeptCall::Op::arc, center, radius, c, width, start, end)))
    return;
  apply();
  tabrilo_web_arc(center.x, center.y, radius, start, end, c.r, c.g, c.b, c.a, width, 0);
}

void WebCanvas::fill_disc(Vec2 center, double radius, Color c) {
  if (!finite(center) || !finite(radius) || !finite(c) || radius <= 0) return;
  if (keeping_ && recorded(KeptCall::round(KeptCall::Op::disc, center, radius, c))) return;
  apply();
  tabrilo_web_arc(center.x, center.y, radius, 0, 0, c.r, c.g, c.b, c.a, 0, 1);
}

void WebCanvas::fill_dot_grid(Vec2 first, Vec2 end, double pitch, double radius, Color c) {
  // A kept part records the grid as one call; it is drawn disc by disc all the same.
  if (keeping_ && finite(first) && finite(end) && finite(pitch) && pitch > 0 &&
      recorded(KeptCall::dots(first, end, pitch, radius, c)))
    return;
  Canvas::fill_dot_grid(first, end, pitch, radius, c);
}

bool WebCanvas::draw_texture(std::string_view texture, Rect r, Color tint) {
  if (!finite(r) || !finite(tint) || r.w == 0 || r.h == 0) return false;
  std::string path = asset_relative_path(texture);
  if (path.empty()) return false;
  // While recording, the answer is needed before anything is drawn, so the page is asked whether
  // the texture is ready. If not, the call is left out of the part and the caller hears false.
  if (keeping_ && !keeper_.replaying() && keeper_.recording()) {
    // What the call would answer now; a texture still loading draws nothing.
    if (!tabrilo_web_texture_ready(path.data(), static_cast<int>(path.size()))) return false;
    return recorded(KeptCall::texture(texture, r, tint));
  }
  // No recording is open here, so the answer is false and can be ignored; the call is made so that
  // the keeper hears of drawing outside a part.
  if (keeping_) recorded(KeptCall::texture(texture, r, tint));
  apply();
  return tabrilo_web_texture(path.data(), static_cast<int>(path.size()), r.x, r.y, r.w, r.h, tint.r,
                             tint.g, tint.b, tint.a) != 0;
}

void WebCanvas::draw_text(std::string_view text, Vec2 at, double size_px, Color c) {
  if (text.empty() || !finite(at) || !finite(c) || !finite(size_px) || size_px <= 0) return;
  if (keeping_ && recorded(KeptCall::words(text, at, size_px, c))) return;
  apply();
  tabrilo_web_text(text.data(), static_cast<int>(text.size()), at.x, at.y, size_px, c.r, c.g, c.b,
                   c.a);
}

double WebCanvas::measure_text(std::string_view text, double size_px) {
  if (text.empty() || !finite(size_px) || size_px <= 0) return 0;
  return tabrilo_web_measure_text(text.data(), static_cast<int>(text.size()), size_px);
}

// ---- kept parts --------------------------------------------------------------------

bool WebCanvas::recorded(KeptCall call) {
  // During a replay the call has to reach the page, so the drawing method is told to go on.
  if (keeper_.replaying()) return false;
  // The complete transform is stored with the call, so a replay does not depend on what `current_`
  // has become by then.
  call.m = base_.after(current_);
  if (!keeper_.recording()) {
    keeper_.drawn(call);
    return false;
  }
  keeper_.record(std::move(call));
  return true;
}

void WebCanvas::begin_kept(int slot, bool opaque) {
  // Parts do not nest. A negative slot opens nothing: its calls are drawn directly and its
  // `end_kept` returns at once.
  if (keeper_.recording() || slot < 0) return;
  // Stays set after `end_kept`, so later calls outside a part are reported to the keeper too.
  keeping_ = true;
  keeper_.begin(slot, opaque);
  // Slots the keeper has let go of are dropped on the page as well, so that the two agree on what
  // is held.
  for (int dropped : keeper_.take_dropped()) tabrilo_web_keep_drop(dropped);
}

void WebCanvas::replay(const KeptCall& k) {
  // The very transform the call was made under, handed over as `apply` would.
  tabrilo_web_set_transform(k.m.xx, k.m.yx, k.m.xy, k.m.yy, k.m.x0, k.m.y0);
  // Marks the transform as sent, or `apply` inside the drawing method would replace the recorded
  // one with the live one.
  dirty_ = false;
  draw_call(*this, k);
}

void WebCanvas::end_kept() {
  if (!keeper_.recording()) return;
  Keeper::Then then = keeper_.end();
  for (int dropped : keeper_.take_dropped()) tabrilo_web_keep_drop(dropped);
  DeviceBox box = keeper_.area();
  // Width and height are plain differences: a box from x 10 to x 30 is 20 pixels wide.
  const int slot = keeper_.slot(), w = box.x1 - box.x0, h = box.y1 - box.y0;
  // If the page cannot paint the slot back, control falls through and the part is drawn from its
  // recorded calls, so it appears either way.
  if (then == Keeper::Then::paint_back && tabrilo_web_keep_paint(slot, box.x0, box.y0, w, h))
    return;
  keeper_.begin_replay();
  for (const KeptCall& k : keeper_.calls()) replay(k);
  keeper_.end_replay();
  dirty_ = true;  // the live transform goes back with the next call
  // Copying has to follow the replay, as the pixels are on the canvas only then.
  if (then == Keeper::Then::draw_and_keep) tabrilo_web_keep_copy(slot, box.x0, box.y0, w, h);
}

}  // namespace tabrilo
