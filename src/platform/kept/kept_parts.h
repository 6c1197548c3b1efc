// kept_parts.h: what a backend needs to keep parts of its frames (Canvas::begin_kept):
// the calls of a part recorded as plain data, their bounds in device pixels, and the
// bookkeeping that decides when the pixels kept from the last time may be painted back
// instead of drawing the calls again.
//
// A part's area is the box of whole device pixels its calls may paint (their reach,
// taken generously). Its pixels are the calls drawn over what lay beneath that area, so
// they may be painted back only when the calls are the very same and what lies beneath
// is the same: an opaque part covers everything beneath; any other part lies over the
// parts drawn before it in the frame (known by their generations, which change whenever
// their pixels may have) and over calls drawn directly, which count when they reached
// into its area. An opaque part starts a frame; a part that is not opaque and has no
// frame under it is always drawn. A part whose calls change frame after frame has its
// pixels copied out again only once they come out the same. The pixels kept stay within
// twice the image: a part that would go beyond is drawn instead, and a part not drawn in
// the last frame lets its pixels and calls go.
//
// The backend records each call of a part (`record`), asks `end` what to do, and then
// paints the kept pixels back, or replays the calls (between `begin_replay` and
// `end_replay`) and, when told, copies the area's pixels out. Every call it draws
// directly it reports with `drawn`.
//
// Sections: device boxes · calls · Keeper.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/canvas.h"

namespace tabrilo {

// ---- device boxes ------------------------------------------------------------------

// A box of whole device pixels, x0 ≤ x < x1 and y0 ≤ y < y1.
struct DeviceBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  friend bool operator==(const DeviceBox&, const DeviceBox&) = default;
};
bool overlaps(DeviceBox a, DeviceBox b);
bool holds(DeviceBox outer, DeviceBox inner);
// The whole pixels that `r` (logical pixels) touches through `m` (to device pixels),
// grown by `margin` device pixels on every side and clipped to `clip`; empty for a box
// that is not finite.
DeviceBox device_box(Rect r, const Affine& m, double margin, DeviceBox clip);

// ---- calls -------------------------------------------------------------------------

// One drawing call of the Canvas interface with its arguments and the backend's
// transform at the time (`m`, in whatever form the backend replays it from).
struct KeptCall {
  enum class Op : std::uint8_t {
    fill_rect,
    stroke_rect,
    fill_rounded,
    stroke_rounded,
    line,
    dashed_line,
    polyline,
    polygon,
    arc,
    disc,
    dots,
    texture,
    text,
  };
  Op op = Op::fill_rect;
  Affine m;                  // the transform in force
  Rect r;                    // rectangles, boxes, textures
  Vec2 a, b;                 // line ends; arcs and discs: `a` the centre; text: its start
  double width = 0;          // stroke width; text: the size in pixels
  double radius = 0;         // boxes, arcs, discs
  double p = 0, q = 0;       // arcs: start and end; dashed lines: dash and gap
  Color c;                   // fill, stroke or tint
  std::string text;          // text; textures: the asset path
  std::vector<Vec2> points;  // polylines and polygons

  // Calls by the shape of their arguments (the transform is added when recorded).
  static KeptCall box(Op op, Rect r, Color c, double width = 0, double radius = 0);
  static KeptCall line(Op op, Vec2 a, Vec2 b, Color c, double width, double dash = 0,
                       double gap = 0);
  static KeptCall round(Op op, Vec2 center, double radius, Color c, double width = 0,
                        double start = 0, double end = 0);
  static KeptCall path(Op op, std::span<const Vec2> points, Color c, double width = 0);
  // A grid of discs from `first` to `end` (kept in `a` and `b`), `pitch` in `width`.
  static KeptCall dots(Vec2 first, Vec2 end, double pitch, double radius, Color c);
  static KeptCall texture(std::string_view path, Rect r, Color tint);
  static KeptCall words(std::string_view text, Vec2 at, double size_px, Color c);
};
bool operator==(const KeptCall& x, const KeptCall& y);

// A box in logical pixels (before the call's transform) that holds everything the call
// paints, generously: strokes grown by their width; text (whose `q` is its advance) half
// an em either side, an em and a half above its baseline and most of one below.
Rect reach(const KeptCall& call);

// Draws a recorded call again on `canvas`, under the transform the canvas holds now (the
// backend sets the call's own `m` first).
void draw_call(Canvas& canvas, const KeptCall& k);

// ---- Keeper ------------------------------------------------------------------------

// The advance of a text at a size, in the units it is drawn in (Canvas::measure_text).
using MeasureText = std::function<double(std::string_view text, double size_px)>;

class Keeper {
 public:
  // What to do when a part ends.
  enum class Then {
    paint_back,     // the kept pixels stand for the calls: paint them over the area
    draw_and_keep,  // replay the calls, then copy the area's pixels out for next time
    draw,           // replay the calls; nothing is kept
  };
  // At most this many pixels are kept, all parts together: twice the image.
  std::size_t budget() const;
  // The pixels kept now.
  std::size_t held() const { return held_; }

  // Where calls can paint at all (the image), how far past its reach a call may touch
  // pixels (antialiasing, device pixels), and how text is measured for its reach.
  Keeper(DeviceBox image, double margin, MeasureText measure);
  // The image has a new size; nothing kept may be painted back any more.
  void resize(DeviceBox image);

  // A part starts: until `end`, the backend records its calls instead of drawing them.
  void begin(int slot, bool opaque);
  bool recording() const { return recording_; }
  // One call of the part, its transform (`m`, to device pixels) set. While the part
  // repeats the last one call for call, nothing more is stored.
  void record(KeptCall call);
  // The part ends; the backend then does what it is told with `calls()` and `area()`.
  Then end();
  const std::vector<KeptCall>& calls() const { return slots_[std::size_t(current_)].calls; }
  DeviceBox area() const { return slots_[std::size_t(current_)].area; }
  int slot() const { return current_; }
  // While the backend replays a part's calls, they are not drawn directly.
  void begin_replay() { replaying_ = true; }
  void end_replay() { replaying_ = false; }
  bool replaying() const { return replaying_; }
  // A call drawn directly, outside any part, its transform set.
  void drawn(const KeptCall& call);
  // The pixels changed outside any frame (a clear): the frame ends; with `all`, nothing
  // kept may be painted back any more.
  void interrupt(bool all);
  // The slots whose kept pixels the backend may free now (asked after `begin` and `end`).
  std::vector<int> take_dropped() { return std::exchange(dropped_, {}); }

 private:
  struct Slot {
    bool known = false;                // `calls` are those of the last time
    bool kept = false;                 // pixels were copied out for them
    int changes = 0;                   // frames in a row its calls were new
    DeviceBox area;                    // where the part was drawn
    std::vector<KeptCall> calls;       // its calls, the last time
    std::vector<std::uint64_t> under;  // (slot, generation) pairs it lay over
    std::uint64_t generation = 0;      // changes whenever its pixels may have
    bool touched = false;              // a direct call reached its area this frame
    bool clean = true;                 // none had when it was last drawn
    std::size_t held = 0;              // the pixels kept for it
    std::uint64_t seen = 0;            // the frame it was last drawn in
  };
  struct Done {
    int slot = 0;
    DeviceBox area;
    std::uint64_t generation = 0;
  };
  Slot& slot_at(int slot);
  DeviceBox bounds(const KeptCall& call) const;
  void widen(DeviceBox b);
  void let_go(std::size_t slot);  // its kept pixels are dropped

  DeviceBox image_;
  double margin_ = 1;
  MeasureText measure_;
  std::vector<Slot> slots_;
  std::vector<Done> frame_;  // the parts drawn so far in this frame, in order
  bool framed_ = false;      // an opaque part started this frame
  bool recording_ = false;
  bool replaying_ = false;
  int current_ = 0;
  bool opaque_ = false;
  // The part being recorded: while `matching`, its first `matched` calls are those the
  // slot kept; from the first call that differs on, they are copied into `pending`.
  bool matching_ = true;
  std::size_t matched_ = 0;
  DeviceBox pending_area_;  // the reach of the calls in `pending`
  std::vector<KeptCall> pending_;
  std::size_t held_ = 0;      // the pixels kept, all slots together
  std::uint64_t frames_ = 0;  // frames begun (opaque parts)
  std::vector<int> dropped_;  // slots whose pixels were let go since last asked
};

}  // namespace tabrilo
