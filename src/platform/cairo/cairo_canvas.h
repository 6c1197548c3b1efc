// cairo_canvas.h: `CairoCanvas`, the native Canvas: draws with Cairo into an ARGB image
// in memory, which the desktop window shows and the driver writes as a PNG, or into an
// SVG document (the icon tool draws the same picture both ways). The image may hold more
// pixels than the logical size (a high-density display): every call is scaled once by
// image size over logical size.
//
// Text uses assets/DejaVuSans.ttf through FreeType (Cairo's default sans when the font is
// missing); textures are PNG files, pictures SVG files rendered with librsvg. Decoded
// images are kept for the canvas's life; a missing or broken one draws nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/assets.h"
#include "platform/canvas.h"
#include "platform/kept/kept_parts.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace tabrilo {

class CairoCanvas final : public Canvas {
 public:
  // A transparent surface of the given size in pixels (at least 1 × 1), at ratio 1;
  // `assets` must outlive the canvas.
  CairoCanvas(const Assets& assets, int width, int height);
  // A canvas that writes every call as vectors into an SVG document of the given size
  // (pixels) at `svg_path`; the file is complete after `finish`. It has no pixels:
  // pixels() is null, pixel() transparent and write_png() false.
  CairoCanvas(const Assets& assets, int width, int height, std::string svg_path);
  ~CairoCanvas() override;
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  // A new size; the image is cleared and the transform reset (images stay loaded).
  void resize(int width, int height) { resize({double(width), double(height)}, width, height); }
  // A logical size drawn into an image of `image_width` × `image_height` pixels, such as
  // a window's points and its drawable. A size that is not positive and finite counts as
  // the image's own.
  void resize(Vec2 logical, int image_width, int image_height);
  // Fills the whole image with `c`, replacing what was there; resets the transform.
  void clear(Color c);
  // Whether the font file was loaded (else text falls back to Cairo's own sans).
  bool has_font() const { return font_ != nullptr; }

  // The image's pixels, for windows and tests: premultiplied ARGB32, `stride` bytes a row.
  const std::uint8_t* pixels();
  int stride() const;
  int width() const { return width_; }
  int height() const { return height_; }
  // The colour at a pixel, unpremultiplied (transparent black outside the image).
  Color pixel(int x, int y);
  // Writes the image as PNG; false when the file cannot be written.
  bool write_png(const std::string& path);
  // Ends an SVG canvas's document and closes its file (drawing afterwards does nothing);
  // false when it could not be written or the canvas draws into memory.
  bool finish();

  Vec2 size() const override { return logical_; }
  double pixel_ratio() const override { return base_.xx; }

  void save() override;
  void restore() override;
  void translate(double dx, double dy) override;
  void scale(double sx, double sy) override;
  void rotate(double radians) override;
  void set_transform(const Affine& m) override;
  Affine transform() const override;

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

  // Kept parts (canvas.h): the pixels of each part are copied out once drawn and painted
  // back while the part stays the same. An SVG canvas keeps nothing.
  void begin_kept(int slot, bool opaque = false) override;
  void end_kept() override;
  // Forgets every kept part, so that the next frame is drawn whole (benchmarks, tests).
  void forget_kept() { keeper_.interrupt(true); }
  // How many parts were painted back instead of drawn, since the canvas was made.
  std::size_t painted_back() const { return painted_back_; }
  // The bytes of the pixels kept for parts now.
  std::size_t kept_bytes() const;

 private:
  struct Image;  // a decoded PNG, or an SVG with its latest renderings

  void make_surface(int width, int height);
  void heal();
  void reset_matrix();    // the current transform becomes the base scale
  Affine device() const;  // the current transform to image pixels
  void load_font();
  Image* image(std::string_view texture);
  cairo_surface_t* raster(Image& image, int width, int height);
  void set_color(Color c);
  void rounded_path(Rect r, double radius);
  void stroke_with(Color c, double width);
  // While a part is recorded: records the call (its transform added) and answers true.
  // Otherwise tells the keeper where the call will draw and answers false.
  bool recorded(KeptCall call);
  void replay(const KeptCall& call);
  void drop_kept();  // frees the pixels of the parts the keeper let go
  DeviceBox image_box() const { return {0, 0, width_, height_}; }

  const Assets& assets_;
  std::string svg_path_;        // the SVG document drawn into; empty for an image in memory
  int width_ = 0, height_ = 0;  // the image, pixels
  Vec2 logical_;                // the size callers draw in
  Affine base_;                 // logical pixels to image pixels
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  cairo_font_face_t* font_ = nullptr;
  int depth_ = 0;  // saves not yet restored
  std::map<std::string, std::unique_ptr<Image>, std::less<>> images_;
  // Text measured for its reach at the image's scale, as drawing measures it.
  Keeper keeper_{{}, 1, [this](std::string_view t, double size) { return measure_text(t, size); }};
  bool keeping_ = false;  // a part was ever begun
  std::size_t painted_back_ = 0;
  std::vector<std::vector<std::uint32_t>> kept_;  // each slot's pixels, its area's rows
};

}  // namespace tabrilo
