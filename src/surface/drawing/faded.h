// faded.h: `Faded`, a Canvas that draws onto another one with every colour's opacity
// multiplied by a factor, so that any drawing routine (a material picture, a piece's
// cells) can be shown faint without knowing it. Transforms are the host's own.
#pragma once

#include <span>
#include <string_view>

#include "platform/canvas.h"

namespace tabrilo {

class Faded final : public Canvas {
 public:
  // Draws onto `host`, which must outlive this; `opacity` in 0..1.
  Faded(Canvas& host, double opacity) : host_(host), opacity_(opacity) {}

  Vec2 size() const override { return host_.size(); }
  void save() override { host_.save(); }
  void restore() override { host_.restore(); }
  void translate(double dx, double dy) override { host_.translate(dx, dy); }
  void scale(double sx, double sy) override { host_.scale(sx, sy); }
  void rotate(double radians) override { host_.rotate(radians); }
  void set_transform(const Affine& m) override { host_.set_transform(m); }
  Affine transform() const override { return host_.transform(); }

  void fill_rect(Rect r, Color c) override { host_.fill_rect(r, f(c)); }
  void stroke_rect(Rect r, Color c, double width) override { host_.stroke_rect(r, f(c), width); }
  void fill_rounded(Rect r, double radius, Color c) override {
    host_.fill_rounded(r, radius, f(c));
  }
  void stroke_rounded(Rect r, double radius, Color c, double width) override {
    host_.stroke_rounded(r, radius, f(c), width);
  }
  void draw_line(Vec2 a, Vec2 b, Color c, double width) override {
    host_.draw_line(a, b, f(c), width);
  }
  void draw_dashed_line(Vec2 a, Vec2 b, Color c, double width, double dash, double gap) override {
    host_.draw_dashed_line(a, b, f(c), width, dash, gap);
  }
  void draw_polyline(std::span<const Vec2> points, Color c, double width) override {
    host_.draw_polyline(points, f(c), width);
  }
  void fill_polygon(std::span<const Vec2> points, Color c) override {
    host_.fill_polygon(points, f(c));
  }
  void draw_arc(Vec2 center, double radius, double start, double end, Color c,
                double width) override {
    host_.draw_arc(center, radius, start, end, f(c), width);
  }
  void fill_disc(Vec2 center, double radius, Color c) override {
    host_.fill_disc(center, radius, f(c));
  }
  bool draw_texture(std::string_view texture, Rect r, Color tint) override {
    return host_.draw_texture(texture, r, f(tint));
  }
  void draw_text(std::string_view text, Vec2 at, double size_px, Color c) override {
    host_.draw_text(text, at, size_px, f(c));
  }
  double measure_text(std::string_view text, double size_px) override {
    return host_.measure_text(text, size_px);
  }

 private:
  Color f(Color c) const { return with_alpha(c, c.a * opacity_); }

  Canvas& host_;
  double opacity_;
};

}  // namespace tabrilo
