// kept_parts.cpp: recorded calls, their reach, and when kept pixels may be painted back.
#include "platform/kept/kept_parts.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tabrilo {

namespace {

// Exact equality, without tolerance: the smallest change makes a call count as different, and NaN
// never equals itself, so a call holding one is never taken for a repeat.
bool same(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
bool same(Rect a, Rect b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

Rect around(Vec2 a, Vec2 b, double grow) {
  double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  double x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
  return {x0 - grow, y0 - grow, x1 - x0 + 2 * grow, y1 - y0 + 2 * grow};
}

// Negative sizes are turned round first: x 10 with width -4, grown by 1, becomes x 5 with width 6.
Rect grown_by(Rect r, double d) {
  double x0 = std::min(r.x, r.x + r.w), y0 = std::min(r.y, r.y + r.h);
  return {x0 - d, y0 - d, std::abs(r.w) + 2 * d, std::abs(r.h) + 2 * d};
}

}  // namespace

// ---- device boxes ------------------------------------------------------------------

bool overlaps(DeviceBox a, DeviceBox b) {
  // The comparisons are strict, so a box ending at x 10 and one starting there do not overlap.
  return !a.empty() && !b.empty() && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool holds(DeviceBox outer, DeviceBox inner) {
  return inner.empty() || (inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
                           inner.y1 <= outer.y1);
}

// Maps the rectangle through the transform, adds the margin in device pixels and rounds outward,
// so partly covered pixels count. Under the identity with margin 1, x from 1.2 to 3.5 becomes 0 to
// 5, if the clip allows it.
DeviceBox device_box(Rect r, const Affine& m, double margin, DeviceBox clip) {
  double x0, x1, y0, y1;
  // Without rotation or skew two opposite corners are enough; a negative scale reverses them,
  // hence the swaps.
  if (m.xy == 0 && m.yx == 0) {
    x0 = m.xx * r.x + m.x0, x1 = m.xx * (r.x + r.w) + m.x0;
    y0 = m.yy * r.y + m.y0, y1 = m.yy * (r.y + r.h) + m.y0;
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
  } else {
    Vec2 corners[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}), m.apply({r.x, r.y + r.h}),
                       m.apply({r.x + r.w, r.y + r.h})};
    x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (Vec2 p : corners) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  }
  // This must come before the clamp, which would let NaN through to an undefined conversion to
  // int.
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
    return {};
  // Far outside the clip is outside it; the clamp keeps the conversions defined.
  auto to_int = [](double v, int lo, int hi) {
    // std::clamp needs lo <= hi, so the clip must not be inverted.
    return static_cast<int>(std::clamp(v, double(lo), double(hi)));
  };
  // Nothing is painted outside the image, so the box ends where it does.
  DeviceBox out{to_int(std::floor(x0 - margin), clip.x0, clip.x1),
                to_int(std::floor(y0 - margin), clip.y0, clip.y1),
                to_int(std::ceil(x1 + margin), clip.x0, clip.x1),
                to_int(std::ceil(y1 + margin), clip.y0, clip.y1)};
  return out;
}

// ---- calls -------------------------------------------------------------------------

KeptCall KeptCall::box(Op op, Rect r, Color c, double width, double radius) {
  KeptCall k;
  k.op = op;
  k.r = r;
  k.c = c;
  k.width = width;
  k.radius = radius;
  return k;
}

KeptCall KeptCall::line(Op op, Vec2 a, Vec2 b, Color c, double width, double dash, double gap) {
  KeptCall k;
  k.op = op;
  k.a = a;
  k.b = b;
  k.c = c;
  k.width = width;
  k.p = dash;
  k.q = gap;
  return k;
}

KeptCall KeptCall::round(Op op, Vec2 center, double radius, Color c, double width, double start,
                         double end) {
  KeptCall k;
  k.op = op;
  k.a = center;
  k.radius = radius;
  k.c = c;
  k.width = width;
  k.p = start;
  k.q = end;
  return k;
}

KeptCall KeptCall::path(Op op, std::span<const Vec2> points, Color c, double width) {
  KeptCall k;
  k.op = op;
  k.points.assign(points.begin(), points.end());
  k.c = c;
  k.width = width;
  return k;
}

// The pitch travels in `width`; draw_call and reach unpack the shared fields by `op`, so a change
// of layout here must be made there too.
KeptCall KeptCall::dots(Vec2 first, Vec2 end, double pitch, double radius, Color c) {
  KeptCall k;
  k.op = Op::dots;
  k.a = first;
  k.b = end;
  k.width = pitch;
  k.radius = radius;
  k.c = c;
  return k;
}

KeptCall KeptCall::texture(std::string_view path, Rect r, Color tint) {
  KeptCall k;
  k.op = Op::texture;
  k.r = r;
  k.c = tint;
  k.text = std::string(path);
  return k;
}

KeptCall KeptCall::words(std::string_view text, Vec2 at, double size_px, Color c) {
  KeptCall k;
  k.op = Op::text;
  k.a = at;
  k.width = size_px;
  k.c = c;
  k.text = std::string(text);
  return k;
}

// The transform is compared too, so the same shape drawn at another place is a different call. The
// point counts are checked before the loop, which keeps its index within both lists.
bool operator==(const KeptCall& x, const KeptCall& y) {
  if (x.op != y.op || !(x.m == y.m) || !same(x.r, y.r) || !same(x.a, y.a) || !same(x.b, y.b) ||
      x.width != y.width || x.radius != y.radius || x.p != y.p || x.q != y.q || !same(x.c, y.c) ||
      x.text != y.text || x.points.size() != y.points.size())
    return false;
  for (std::size_t i = 0; i < x.points.size(); ++i)
    if (!same(x.points[i], y.points[i])) return false;
  return true;
}

// Gives a box in the call's own coordinates, before its transform; Keeper::bounds maps it to
// pixels. Strokes grow by their full width on every side: a horizontal line from x 0 to 10 of
// width 2 reaches from -2 to 12.
Rect reach(const KeptCall& call) {
  using Op = KeptCall::Op;
  double w = std::abs(call.width);
  switch (call.op) {
    case Op::fill_rect:
    case Op::fill_rounded:
    case Op::texture:
      return grown_by(call.r, 0);
    case Op::stroke_rect:
    case Op::stroke_rounded:
      return grown_by(call.r, w);
    case Op::line:
    case Op::dashed_line:
      return around(call.a, call.b, w);
    case Op::polyline:
    case Op::polygon: {
      if (call.points.empty()) return {};
      Vec2 lo = call.points[0], hi = lo;
      for (Vec2 p : call.points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
      }
      return around(lo, hi, call.op == Op::polyline ? w : 0);
    }
    case Op::arc:
    case Op::disc: {
      double r = std::abs(call.radius) + (call.op == Op::arc ? w : 0);
      return {call.a.x - r, call.a.y - r, 2 * r, 2 * r};
    }
    case Op::dots: {
      // Every centre lies from `a` up to `b`.
      double r = std::abs(call.radius);
      // An end before the start gives a span of zero; a negative one would be mirrored by
      // grown_by.
      Rect centres = {call.a.x, call.a.y, std::max(0.0, call.b.x - call.a.x),
                      std::max(0.0, call.b.y - call.a.y)};
      return grown_by(centres, r);
    }
    case Op::text: {
      // `q` holds the advance that Keeper::bounds measured, or 0 without a measure. Size 10 and
      // advance 30 at the origin give x from -5 to 35 and y from -15 to 8.
      double em = w, advance = std::max(0.0, call.q);
      return {call.a.x - 0.5 * em, call.a.y - 1.5 * em, advance + em, 2.3 * em};
    }
  }
  return {};
}

void draw_call(Canvas& canvas, const KeptCall& k) {
  using Op = KeptCall::Op;
  switch (k.op) {
    case Op::fill_rect:
      canvas.fill_rect(k.r, k.c);
      break;
    case Op::stroke_rect:
      canvas.stroke_rect(k.r, k.c, k.width);
      break;
    case Op::fill_rounded:
      canvas.fill_rounded(k.r, k.radius, k.c);
      break;
    case Op::stroke_rounded:
      canvas.stroke_rounded(k.r, k.radius, k.c, k.width);
      break;
    case Op::line:
      canvas.draw_line(k.a, k.b, k.c, k.width);
      break;
    case Op::dashed_line:
      canvas.draw_dashed_line(k.a, k.b, k.c, k.width, k.p, k.q);
      break;
    case Op::polyline:
      canvas.draw_polyline(k.points, k.c, k.width);
      break;
    case Op::polygon:
      canvas.fill_polygon(k.points, k.c);
      break;
    case Op::arc:
      canvas.draw_arc(k.a, k.radius, k.p, k.q, k.c, k.width);
      break;
    case Op::disc:
      canvas.fill_disc(k.a, k.radius, k.c);
      break;
    case Op::dots:
      canvas.fill_dot_grid(k.a, k.b, k.width, k.radius, k.c);
      break;
    case Op::texture:
      canvas.draw_texture(k.text, k.r, k.c);
      break;
    case Op::text:
      canvas.draw_text(k.text, k.a, k.width, k.c);
      break;
  }
}

// ---- Keeper ------------------------------------------------------------------------

Keeper::Keeper(DeviceBox image, double margin, MeasureText measure)
    : image_(image), margin_(margin), measure_(std::move(measure)) {}

// Counted in pixels, twice the image's area: a 100 by 50 image allows 10000. The max keeps an
// inverted box from wrapping to a huge unsigned size.
std::size_t Keeper::budget() const {
  return 2 * std::size_t(std::max(0, image_.x1 - image_.x0)) *
         std::size_t(std::max(0, image_.y1 - image_.y0));
}

void Keeper::let_go(std::size_t slot) {
  Slot& s = slots_[slot];
  s.kept = false;
  // A slot that holds no pixels is not queued again in dropped_, nor subtracted from the total
  // twice.
  if (s.held == 0) return;
  held_ -= s.held;
  s.held = 0;
  dropped_.push_back(int(slot));
}

void Keeper::resize(DeviceBox image) {
  image_ = image;
  // Slot areas were clipped to the old image, so nothing recorded against it may be reused.
  interrupt(true);
}

// A negative index falls to slot 0. Growing the list can move the slots, so references taken
// earlier must not be used afterwards.
Keeper::Slot& Keeper::slot_at(int slot) {
  std::size_t i = std::size_t(std::max(slot, 0));
  if (i >= slots_.size()) slots_.resize(i + 1);
  return slots_[i];
}

DeviceBox Keeper::bounds(const KeptCall& call) const {
  if (call.op != KeptCall::Op::text || !measure_)
    return device_box(reach(call), call.m, margin_, image_);
  // The advance goes on a copy, so the stored call keeps its own `q` and can still equal the one
  // recorded next time.
  KeptCall measured = call;
  measured.q = measure_(call.text, call.width);
  return device_box(reach(measured), call.m, margin_, image_);
}

void Keeper::widen(DeviceBox b) {
  // An empty box covers no pixels, yet its coordinates would stretch the union.
  if (b.empty()) return;
  pending_area_ =
      pending_area_.empty()
          ? b
          : DeviceBox{std::min(pending_area_.x0, b.x0), std::min(pending_area_.y0, b.y0),
                      std::max(pending_area_.x1, b.x1), std::max(pending_area_.y1, b.y1)};
}

// Opens one part; its calls go through record, and end decides what to do with them. An opaque
// part also starts a new frame, emptying the list of finished parts that later ones are compared
// with.
void Keeper::begin(int slot, bool opaque) {
  current_ = std::max(slot, 0);
  slot_at(current_);
  opaque_ = opaque;
  matching_ = true;
  matched_ = 0;
  pending_.clear();
  pending_area_ = {};
  recording_ = true;
  if (opaque) {
    frame_.clear();
    framed_ = true;
    ++frames_;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      Slot& s = slots_[i];
      // Marks left from the last frame go, since only direct calls made earlier in the same frame
      // can lie under a part.
      s.touched = false;
      // Not drawn in the last frame: what it kept is let go.
      if (s.known && s.seen + 1 < frames_ && int(i) != current_) {
        let_go(i);
        s.known = false;
        s.changes = 0;
        // Swapping with a temporary releases the memory, which clear() would keep.
        std::vector<KeptCall>().swap(s.calls);
      }
    }
  }
}

// While calls repeat the last recording they are only counted, neither stored nor measured. If the
// fourth of five differs, the first three are copied to the pending list and this one follows.
// Needs a begin first, which sets the slot.
void Keeper::record(KeptCall call) {
  Slot& s = slots_[std::size_t(current_)];
  if (matching_) {
    if (s.known && matched_ < s.calls.size() && call == s.calls[matched_]) {
      ++matched_;
      return;
    }
    // The first call that differs: the ones before it are the kept ones.
    matching_ = false;
    pending_.reserve(std::max(s.calls.size(), matched_ + 1));
    for (std::size_t i = 0; i < matched_; ++i) {
      pending_.push_back(s.calls[i]);
      widen(bounds(s.calls[i]));
    }
  }
  widen(bounds(call));
  pending_.push_back(std::move(call));
}

Keeper::Then Keeper::end() {
  recording_ = false;
  Slot& s = slots_[std::size_t(current_)];
  // Every call the same as the last time, and no fewer: the same calls and area.
  bool same_calls = matching_ && s.known && matched_ == s.calls.size();
  if (!same_calls) {
    if (matching_) {  // fewer calls than the last time, all of them the same
      // The prefix is copied before s.calls is replaced below, and its area is rebuilt because the
      // old one may include the missing calls.
      pending_.assign(s.calls.begin(), s.calls.begin() + std::ptrdiff_t(matched_));
      pending_area_ = {};
      for (const KeptCall& k : pending_) widen(bounds(k));
    }
    s.calls = std::move(pending_);
    s.area = pending_area_;
    s.known = true;
  }
  // Pairs of slot and generation for the parts already finished beneath this one. If slot 2 goes
  // from generation 7 to 8, the list changes from 2, 7 to 2, 8, and this part no longer counts as
  // the same.
  std::vector<std::uint64_t> under;
  if (!opaque_)
    for (const Done& d : frame_)
      if (overlaps(d.area, s.area)) {
        under.push_back(std::uint64_t(d.slot));
        under.push_back(d.generation);
      }
  bool usable = !s.area.empty() && (opaque_ || framed_);
  // The same calls over the same pixels as the last time, untouched then and now: the
  // same pixels.
  bool same = same_calls && s.under == under && !s.touched && s.clean;
  Then then;
  if (usable && same && s.kept) {
    then = Then::paint_back;
    s.changes = 0;
  } else {
    // A new generation tells the parts above that these pixels may differ, so a change passes
    // upward through the stack.
    if (!same) ++s.generation;
    // The first recording counts 1 and may still be kept, a second change in a row counts 2 and is
    // not, and a repeat resets it to 0.
    s.changes = same_calls ? 0 : s.changes + 1;
    s.under = std::move(under);
    s.clean = !s.touched;
    // Pixels under a direct call cannot be had again; a part whose calls changed twice
    // in a row is copied out again once they come out the same; and none beyond the
    // budget are kept.
    std::size_t need =
        s.area.empty() ? 0
                       : std::size_t(s.area.x1 - s.area.x0) * std::size_t(s.area.y1 - s.area.y0);
    // The slot's own old pixels are taken off first, since the new ones replace them: with a
    // budget of 10000, 9000 held, 3000 of them here, a need of 4000 just fits.
    bool keep = usable && s.clean && s.changes <= 1 && held_ - s.held + need <= budget();
    if (keep) {
      held_ = held_ - s.held + need;
      s.held = need;
      s.kept = true;
    } else {
      let_go(std::size_t(current_));
    }
    then = s.kept ? Then::draw_and_keep : Then::draw;
  }
  pending_.clear();
  s.seen = frames_;
  // Added after `under` is built, so this entry is not counted as lying beneath itself.
  if (framed_) frame_.push_back({current_, s.area, s.generation});
  s.touched = false;
  return then;
}

// Notes a call drawn directly, outside the parts. It marks the slots whose last recorded area it
// meets, and end then neither paints back nor keeps a marked part.
void Keeper::drawn(const KeptCall& call) {
  if (replaying_ || recording_ || slots_.empty()) return;
  DeviceBox b = bounds(call);
  if (b.empty()) return;
  for (Slot& s : slots_)
    if (overlaps(s.area, b)) s.touched = true;
}

void Keeper::interrupt(bool all) {
  // Until the next opaque begin, end treats other parts as unusable, because what lies beneath
  // them is no longer known.
  framed_ = false;
  frame_.clear();
  if (!all) return;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    let_go(i);
    // With `known` cleared, the next record cannot match the old calls, even though they are still
    // stored.
    slots_[i].known = false;
    slots_[i].changes = 0;
  }
}

}  // namespace tabrilo
