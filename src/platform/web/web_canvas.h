// WebCanvas: the Canvas drawn on the page's <canvas> through its 2D context. Its size is
// the canvas's CSS size; the host page gives the backing store device pixels, and the
// scale between them is put under every transform. The transform stack is kept here and
// handed to the context before each call; textures, pictures and the font come from the
// preloaded package and are drawn once the browser decoded them.
#pragma once

#include <vector>

#include "platform/canvas.h"
#include "platform/kept/kept_parts.h"

namespace tabrilo {

class WebCanvas final : public Canvas {
 public:
  // Starts a frame: the page canvas cleared, the transform reset, the sizes read again.
  void begin_frame();
  // Reads the canvas's CSS and backing sizes; answers whether either changed.
  bool measure();
  // The backing store's size in device pixels.
  Vec2 backing() const { return backing_; }

  Vec2 size() const override { return logical_; }
  double pixel_ratio() const override { return base_.xx; }

  void save() override;
  void restore() override;
  void translate(double dx, double dy) override;
  void scale(double sx, double sy) override;
  void rotate(double radians) override;
  void set_transform(const Affine& m) override;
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
  void fill_dot_grid(Vec2 first, Vec2 end, double pitch, double radius, Color c) override;
  bool draw_texture(std::string_view texture, Rect r, Color tint) override;
  void draw_text(std::string_view text, Vec2 at, double size_px, Color c) override;
  double measure_text(std::string_view text, double size_px) override;

  // Kept parts (canvas.h): each part's pixels copied out once drawn and painted back
  // while it stays the same; forgotten when an image or the font finished loading,
  // since the same calls then draw other pixels.
  void begin_kept(int slot, bool opaque = false) override;
  void end_kept() override;

 private:
  void apply();  // hands the current transform to the context when it changed
  // While a part is recorded: records the call (its device transform added) and answers
  // true. Otherwise tells the keeper where the call will draw and answers false.
  bool recorded(KeptCall call);
  void replay(const KeptCall& call);

  Vec2 logical_ = {1, 1}, backing_ = {1, 1};
  Affine base_;  // CSS pixels to backing pixels
  Affine current_;
  std::vector<Affine> stack_;
  bool dirty_ = true;
  std::vector<double> points_;  // scratch for paths
  Keeper keeper_{
      {0, 0, 1, 1}, 1, [this](std::string_view t, double size) { return measure_text(t, size); }};
  bool keeping_ = false;  // a part was ever begun
  int loads_ = 0;         // images and fonts loaded at the last frame's start
};

}  // namespace tabrilo
