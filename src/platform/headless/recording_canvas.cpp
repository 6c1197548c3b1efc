/*
 * Turns drawing calls into entries of one list, each with the transform in force stored beside it
 * and its coordinates left as passed, not transformed. Save, restore and the transform calls only
 * change the current transform and its stack, so they leave no entry. Drawing methods get a fresh
 * entry from record and fill in the fields they use; fields they leave alone keep their defaults.
 * calls_of and count then filter the list by name.
 */
#include "platform/headless/recording_canvas.h"

#include <cmath>

namespace tabrilo {

void RecordingCanvas::restore() {
  // An unmatched restore leaves the transform as it is; back() on an empty vector would be
  // undefined.
  if (stack_.empty()) return;
  current_ = stack_.back();
  stack_.pop_back();
}

void RecordingCanvas::translate(double dx, double dy) {
  current_ = current_.after(Affine::translation(dx, dy));
}
void RecordingCanvas::scale(double sx, double sy) {
  current_ = current_.after(Affine::scaling(sx, sy));
}
void RecordingCanvas::rotate(double radians) {
  current_ = current_.after(Affine::rotation(radians));
}

// The returned reference points into calls_, so it holds only until the next call is recorded or
// the list is cleared; callers fill it in at once.
DrawCall& RecordingCanvas::record(const char* op, Color c) {
  DrawCall call;
  call.op = op;
  call.color = c;
  call.transform = current_;
  calls_.push_back(std::move(call));
  return calls_.back();
}

void RecordingCanvas::fill_rect(Rect r, Color c) { record("fill_rect", c).rect = r; }

void RecordingCanvas::stroke_rect(Rect r, Color c, double width) {
  DrawCall& d = record("stroke_rect", c);
  d.rect = r;
  d.width = width;
}

void RecordingCanvas::fill_rounded(Rect r, double radius, Color c) {
  DrawCall& d = record("fill_rounded", c);
  d.rect = r;
  d.radius = radius;
}

void RecordingCanvas::stroke_rounded(Rect r, double radius, Color c, double width) {
  DrawCall& d = record("stroke_rounded", c);
  d.rect = r;
  d.radius = radius;
  d.width = width;
}

void RecordingCanvas::draw_line(Vec2 a, Vec2 b, Color c, double width) {
  DrawCall& d = record("draw_line", c);
  d.points = {a, b};
  d.width = width;
}

void RecordingCanvas::draw_dashed_line(Vec2 a, Vec2 b, Color c, double width, double dash,
                                       double gap) {
  DrawCall& d = record("draw_dashed_line", c);
  d.points = {a, b};
  d.width = width;
  d.start = dash;
  d.end = gap;
}

void RecordingCanvas::draw_polyline(std::span<const Vec2> points, Color c, double width) {
  DrawCall& d = record("draw_polyline", c);
  d.points.assign(points.begin(), points.end());
  d.width = width;
}

void RecordingCanvas::fill_polygon(std::span<const Vec2> points, Color c) {
  record("fill_polygon", c).points.assign(points.begin(), points.end());
}

void RecordingCanvas::draw_arc(Vec2 center, double radius, double start, double end, Color c,
                               double width) {
  DrawCall& d = record("draw_arc", c);
  // A centre of (10, 20) with radius 5 gives x 5, y 15 and sides of 10: the whole circle's box,
  // even for a short arc.
  d.rect = {center.x - radius, center.y - radius, 2 * radius, 2 * radius};
  d.radius = radius;
  d.start = start;
  d.end = end;
  d.width = width;
}

void RecordingCanvas::fill_disc(Vec2 center, double radius, Color c) {
  DrawCall& d = record("fill_disc", c);
  d.rect = {center.x - radius, center.y - radius, 2 * radius, 2 * radius};
  d.radius = radius;
}

bool RecordingCanvas::draw_texture(std::string_view texture, Rect r, Color tint) {
  DrawCall& d = record("draw_texture", tint);
  d.rect = r;
  d.text = std::string(texture);
  return true;
}

void RecordingCanvas::draw_text(std::string_view text, Vec2 at, double size_px, Color c) {
  DrawCall& d = record("draw_text", c);
  d.points = {at};
  d.width = size_px;
  d.text = std::string(text);
}

double RecordingCanvas::measure_text(std::string_view text, double size_px) {
  std::size_t code_points = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts
  // once and measures 6 at size 10.
  for (char ch : text)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++code_points;
  return 0.6 * size_px * static_cast<double>(code_points);
}

std::vector<DrawCall> RecordingCanvas::calls_of(std::string_view op) const {
  std::vector<DrawCall> out;
  for (const DrawCall& c : calls_)
    if (c.op == op) out.push_back(c);
  return out;
}

std::size_t RecordingCanvas::count(std::string_view op) const {
  std::size_t n = 0;
  for (const DrawCall& c : calls_)
    if (c.op == op) ++n;
  return n;
}

}  // namespace tabrilo
