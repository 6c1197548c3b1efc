// recording_canvas.h: `RecordingCanvas`, a Canvas that draws nothing and keeps every call
// with the transform in force, for unit tests and benchmarks of drawing code.
//
// Text is measured as 0.6 × size per character (UTF-8 code points), so layouts that
// depend on widths are deterministic.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"

namespace tabrilo {

struct DrawCall {
  std::string op;             // the Canvas method's name: "fill_rect", "draw_texture", ...
  Rect rect;                  // rectangles, textures; arcs and discs: the circle's box
  std::vector<Vec2> points;   // lines (2), polylines, polygons; text: its start
  Color color;                // the fill, stroke or tint
  double width = 0;           // stroke width; text: the size in pixels
  double radius = 0;          // rounded boxes, arcs, discs
  double start = 0, end = 0;  // arcs: angles; dashed lines: dash and gap
  std::string text;           // text; textures: the asset path
  Affine transform;           // the transform in force
};

class RecordingCanvas final : public Canvas {
 public:
  explicit RecordingCanvas(Vec2 size = {1300, 800}) : size_(size) {}

  Vec2 size() const override { return size_; }

  void save() override { stack_.push_back(current_); }
  void restore() override;
  void translate(double dx, double dy) override;
  void scale(double sx, double sy) override;
  void rotate(double radians) override;
  void set_transform(const Affine& m) override { current_ = m; }
  Affine transform() const override { return current_; }

  void fill_rect(Rect r, Color c) override;
  void stroke_rect(Rect r, Color c, double width) override;
  void fill_rounded(Rect r, double radius, Color c) override;
  void stroke_rounded(Rect r, double radius, Color c, double width) override;
  void draw_line(Vec2 a, Vec2 b, Color c, double width) override;
  void draw_dashed_line(Vec2 a, Vec2 b, Color c, double width, double dash, double gap) override;
  void draw_polyline(std::span<const Vec2> points, Color c, double width) override;
  void fill_polygon(std::span<const Vec2> points, Color c) override;
  void draw_arc(Vec2 center, double radius, double start, double end, Color c,
                double width) override;
  void fill_disc(Vec2 center, double radius, Color c) override;
  bool draw_texture(std::string_view texture, Rect r, Color tint) override;
  void draw_text(std::string_view text, Vec2 at, double size_px, Color c) override;
  double measure_text(std::string_view text, double size_px) override;

  const std::vector<DrawCall>& calls() const { return calls_; }
  // The calls of one kind, in order.
  std::vector<DrawCall> calls_of(std::string_view op) const;
  std::size_t count(std::string_view op) const;
  std::size_t depth() const { return stack_.size(); }
  void clear() { calls_.clear(); }

 private:
  DrawCall& record(const char* op, Color c);

  Vec2 size_;
  Affine current_;
  std::vector<Affine> stack_;
  std::vector<DrawCall> calls_;
};

}  // namespace tabrilo
