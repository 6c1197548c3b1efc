/*
 * Paints shapes, text and pictures with Cairo into an ARGB32 image, or into an SVG document when a
 * path is given. A typical draw call rejects non-finite input, offers itself to the keeper through
 * `recorded`, replaces a failed context with `heal`, and then issues its Cairo calls. Coordinates
 * pass through the caller's transform and then `base_`, the scale from logical units to pixels.
 * Between `begin_kept` and `end_kept` calls are collected instead of drawn; the end then either
 * copies stored pixels back or replays the calls. Pictures are loaded on first use and cached per
 * name, with renderings at recent sizes.
 */
#include "platform/cairo/cairo_canvas.h"

#include <cairo-ft.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/cairo/utf8.h"

namespace tabrilo {

namespace {

// The largest side a picture is rendered at; beyond it the raster is stretched.
constexpr int MAX_RASTER = 4096;
// Renderings kept per image: a frame draws one image at many sizes (a block's texture on
// the table, in the tray's keys and in the panels, the wheels of an engine and of a
// carriage), and rendering an SVG or scaling a PNG well costs far more than painting the
// result. The newest are kept up to a count and a size in pixels.
constexpr std::size_t RASTERS_KEPT = 48;
// Counted per image, in pixels: four renderings of 512 by 512 (262144 each) fill it exactly. A
// single larger rendering is still kept, alone.
constexpr std::size_t RASTER_PIXELS_KEPT = std::size_t(1) << 20;  // 4 MB a picture

// These guard the drawing calls, because a NaN or an infinity in a matrix or path can put the
// Cairo context into an error state.
bool finite(double v) { return std::isfinite(v); }
bool finite(Vec2 p) { return finite(p.x) && finite(p.y); }
bool finite(Rect r) { return finite(r.x) && finite(r.y) && finite(r.w) && finite(r.h); }

// Owns what a Cairo font face made from a FreeType face needs, freed with the face.
struct FontData {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string bytes;  // FreeType reads the font from this buffer for the face's life
};

// Has the signature of a Cairo destroy callback, and also serves `load_font` after a partial
// failure, hence the null tests. The face goes before its library, and the byte buffer last
// because the face reads from it.
void free_font_data(void* p) {
  auto* data = static_cast<FontData*>(p);
  if (data->face) FT_Done_Face(data->face);
  if (data->library) FT_Done_FreeType(data->library);
  delete data;
}

// Cairo identifies user data by the address of the key, so the contents do not matter.
const cairo_user_data_key_t FONT_KEY{};

// A read position in bytes owned by someone else, who must keep them alive until decoding ends.
// `at` never passes the size, so the subtraction in `read_png_bytes` cannot wrap.
struct PngReader {
  const std::string* bytes;
  std::size_t at = 0;
};

cairo_status_t read_png_bytes(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  // A short read is an error, not a partial success: the decoder expects exactly `length` bytes or
  // a failure status.
  if (r->bytes->size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->bytes->data() + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

// A copy of an ARGB32 image with each colour channel multiplied by the tint's; alpha
// kept. The channels are premultiplied, so this is exact at every alpha.
cairo_surface_t* tinted_copy(cairo_surface_t* src, Color tint) {
  // Flushing completes pending drawing before the memory is read directly. The returned surface
  // belongs to the caller, even when it only carries an error status.
  cairo_surface_flush(src);
  int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) return out;
  const unsigned char* in = cairo_image_surface_get_data(src);
  unsigned char* dst = cairo_image_surface_get_data(out);
  int in_stride = cairo_image_surface_get_stride(src);
  int out_stride = cairo_image_surface_get_stride(out);
  // Fixed point with 256 as one, so a full factor changes nothing: 255 * 256 >> 8 is 255. A tint
  // of 0.5 becomes 128 and turns 200 into 100. Values outside 0 to 1 are clamped.
  auto factor = [](double v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 256));
  };
  std::uint32_t fr = factor(tint.r), fg = factor(tint.g), fb = factor(tint.b);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(in + y * in_stride);
    auto* orow = reinterpret_cast<std::uint32_t*>(dst + y * out_stride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = row[x];
      std::uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      r = (r * fr) >> 8;
      g = (g * fg) >> 8;
      b = (b * fb) >> 8;
      // No factor exceeds 256, so no channel grows; a channel that was at most alpha stays so, as
      // premultiplied pixels require.
      orow[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // Tells Cairo that the pixels were written behind its back, so it does not use stale cached
  // data.
  cairo_surface_mark_dirty(out);
  return out;
}

}  // namespace

// A loaded picture, holding either `png` or `svg`. It owns its surfaces, so pointers handed out by
// `raster` are borrowed.
struct CairoCanvas::Image {
  struct Raster {
    int w = 0, h = 0;
    cairo_surface_t* surface = nullptr;
  };
  cairo_surface_t* png = nullptr;  // a PNG texture as decoded
  RsvgHandle* svg = nullptr;       // or an SVG picture, with its latest renderings
  std::vector<Raster> rasters;     // most recently used first

  ~Image() {
    if (png) cairo_surface_destroy(png);
    for (Raster& r : rasters) cairo_surface_destroy(r.surface);
    if (svg) g_object_unref(svg);
  }
};

// The assets must outlive the canvas, since pictures are read from them on first use, long after
// construction.
CairoCanvas::CairoCanvas(const Assets& assets, int width, int height) : assets_(assets) {
  make_surface(width, height);
  load_font();
}

// The path is set before `make_surface` runs, because that method picks the kind of surface by
// whether the path is empty.
CairoCanvas::CairoCanvas(const Assets& assets, int width, int height, std::string svg_path)
    : assets_(assets), svg_path_(std::move(svg_path)) {
  make_surface(width, height);
  load_font();
}

CairoCanvas::~CairoCanvas() {
  images_.clear();
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  if (font_) cairo_font_face_destroy(font_);
}

// Starts over with a blank surface and a new context: drawn content, saved states and the
// transform are lost. Sides are clamped, so a width of 0 gives an image one pixel wide, and one
// logical unit is one pixel until `resize` says otherwise.
void CairoCanvas::make_surface(int width, int height) {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  width_ = std::clamp(width, 1, 16384);
  height_ = std::clamp(height, 1, 16384);
  logical_ = {double(width_), double(height_)};
  base_ = Affine{};
  if (svg_path_.empty()) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  } else {
    surface_ = cairo_svg_surface_create(svg_path_.c_str(), width_, height_);
    // Unitless sizes, so that the document scales to whatever size it is shown at.
    cairo_svg_surface_set_document_unit(surface_, CAIRO_SVG_UNIT_USER);
  }
  cr_ = cairo_create(surface_);
  depth_ = 0;
  keeper_.resize(image_box());
}

// Returns to plain logical coordinates. `base_` only scales, so its two factors are enough.
void CairoCanvas::reset_matrix() {
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, base_.xx, base_.yy);
  cairo_set_matrix(cr_, &m);
}

// The current matrix from user units straight to image pixels, `base_` included.
Affine CairoCanvas::device() const {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void CairoCanvas::heal() {
  // A Cairo context that met an error ignores every later call; start a fresh one on
  // the same image so that one bad call cannot blank the rest of the game.
  if (cairo_status(cr_) == CAIRO_STATUS_SUCCESS) return;
  // The old context takes its saved states and clip with it. With `depth_` at 0, restores still
  // owed for earlier saves do nothing, and the transform falls back to the base.
  cairo_destroy(cr_);
  cr_ = cairo_create(surface_);
  depth_ = 0;
  reset_matrix();
}

void CairoCanvas::load_font() {
  // Any failure below leaves `font_` unset, and text is then drawn with the system's "sans" face.
  std::optional<std::string> bytes = assets_.read("DejaVuSans.ttf");
  if (!bytes) return;
  auto* data = new FontData;
  // The bytes move to their final place before the face is opened, because FreeType keeps a
  // pointer into them instead of a copy.
  data->bytes = std::move(*bytes);
  if (FT_Init_FreeType(&data->library) != 0 ||
      FT_New_Memory_Face(data->library, reinterpret_cast<const FT_Byte*>(data->bytes.data()),
                         static_cast<FT_Long>(data->bytes.size()), 0, &data->face) != 0) {
    free_font_data(data);
    return;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(data->face, 0);
  if (cairo_font_face_set_user_data(face, &FONT_KEY, data, free_font_data) !=
      CAIRO_STATUS_SUCCESS) {
    // The attachment failed, so destroying the Cairo face does not free `data`; it is freed by
    // hand, after the Cairo face that uses it.
    cairo_font_face_destroy(face);
    free_font_data(data);
    return;
  }
  // From here `data` belongs to the Cairo face and is freed by `free_font_data` when the last
  // reference to that face goes.
  font_ = face;
}

// Replaces the image and sets how many logical units span it: 800 by 600 units on 1600 by 1200
// pixels gives a scale of 2 both ways. A logical size that is not finite and positive leaves one
// unit per pixel.
void CairoCanvas::resize(Vec2 logical, int image_width, int image_height) {
  make_surface(image_width, image_height);
  if (std::isfinite(logical.x) && std::isfinite(logical.y) && logical.x > 0 && logical.y > 0) {
    logical_ = logical;
    // Uses the clamped `width_` and `height_`, not the arguments, so the logical area covers the
    // image that really exists.
    base_ = Affine::scaling(width_ / logical.x, height_ / logical.y);
  }
  reset_matrix();
}

void CairoCanvas::clear(Color c) {
  // The paint below does not pass through `recorded`, so the keeper is told directly, before any
  // pixel changes.
  keeper_.interrupt(false);
  heal();
  reset_matrix();
  cairo_save(cr_);
  // SOURCE replaces pixels instead of blending over them, so a transparent colour really empties
  // the image. The save and restore confine the operator to this paint; the transform, reset
  // before the save, stays at the base.
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  set_color(c);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

// Premultiplied ARGB32 in native byte order, rows `stride()` bytes apart, or null for an SVG
// document. The pointer dies with the surface, so fetch it again after `resize`.
const std::uint8_t* CairoCanvas::pixels() {
  if (!svg_path_.empty()) return nullptr;
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

int CairoCanvas::stride() const {
  return svg_path_.empty() ? cairo_image_surface_get_stride(surface_) : 0;
}

// Takes image pixels, not logical units, and gives transparent black outside the image or for an
// SVG document.
Color CairoCanvas::pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const std::uint8_t* data = pixels();
  if (!data) return {0, 0, 0, 0};
  std::uint32_t p;
  std::memcpy(&p, data + y * stride() + x * 4, 4);
  double a = (p >> 24) / 255.0;
  if (a <= 0) return {0, 0, 0, 0};
  // Undoes the premultiplication: for a pixel 0x80400000 alpha is 128/255 and red is (64/255) /
  // (128/255), or 0.5. The minimum absorbs rounding that would land just above 1.
  auto channel = [&](int shift) { return std::min(1.0, ((p >> shift) & 0xff) / 255.0 / a); };
  return {channel(16), channel(8), channel(0), a};
}

bool CairoCanvas::write_png(const std::string& path) {
  if (!svg_path_.empty()) return false;
  cairo_surface_flush(surface_);
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// Completes the SVG document and reports whether it was written. It has to be the last use, as a
// finished surface accepts no more drawing.
bool CairoCanvas::finish() {
  if (svg_path_.empty()) return false;
  cairo_surface_finish(surface_);
  return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS &&
         cairo_status(cr_) != CAIRO_STATUS_WRITE_ERROR;
}

// ---- transform ---------------------------------------------------------------------

void CairoCanvas::save() {
  // Healing first keeps `depth_` equal to Cairo's own stack, since a failed context would ignore
  // the save while the counter still rose.
  heal();
  cairo_save(cr_);
  ++depth_;
}

void CairoCanvas::restore() {
  if (depth_ == 0) return;  // Cairo treats an unbalanced restore as a fatal error
  cairo_restore(cr_);
  --depth_;
}

void CairoCanvas::translate(double dx, double dy) {
  if (finite(dx) && finite(dy)) cairo_translate(cr_, dx, dy);
}

void CairoCanvas::scale(double sx, double sy) {
  // A zero scale would make the matrix singular, which Cairo treats as fatal.
  if (finite(sx) && finite(sy) && sx != 0 && sy != 0) cairo_scale(cr_, sx, sy);
}

void CairoCanvas::rotate(double radians) {
  if (finite(radians)) cairo_rotate(cr_, radians);
}

void CairoCanvas::set_transform(const Affine& m) {
  // A non-finite value in any of the four linear entries makes the determinant non-finite too, so
  // this one test covers them all. A refused matrix leaves the current transform in place.
  double det = m.xx * m.yy - m.xy * m.yx;
  if (!finite(det) || det == 0 || !finite(m.x0) || !finite(m.y0)) return;
  // Replaces the transform instead of adding to it. `base_` applies last: with a base scale of 2,
  // a shift of 10 units becomes 20 pixels.
  Affine d = base_.after(m);
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, d.xx, d.yx, d.xy, d.yy, d.x0, d.y0);
  cairo_set_matrix(cr_, &cm);
}

Affine CairoCanvas::transform() const {
  // The base is a scale, so taking it off divides each row by its factor.
  Affine d = device();
  // The inverse of what `set_transform` does: under a base scale of 2, an offset of 20 pixels
  // reads back as 10 units.
  double sx = base_.xx, sy = base_.yy;
  return {d.xx / sx, d.yx / sy, d.xy / sx, d.yy / sy, d.x0 / sx, d.y0 / sy};
}

// ---- shapes ------------------------------------------------------------------------

void CairoCanvas::set_color(Color c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

// Strokes the path the caller has built and consumes it. The width is in user units and scales
// with the transform; a negative one becomes 0.
void CairoCanvas::stroke_with(Color c, double width) {
  set_color(c);
  cairo_set_line_width(cr_, std::max(0.0, width));
  cairo_stroke(cr_);
}

void CairoCanvas::fill_rect(Rect r, Color c) {
  if (!finite(r)) return;
  // While a part is being recorded the call is stored and nothing is drawn until `end_kept`.
  // Testing `keeping_` first avoids building the record on a canvas that has kept no part; the
  // other shapes follow the same pattern.
  if (keeping_ && recorded(KeptCall::box(KeptCall::Op::fill_rect, r, c))) return;
  heal();
  cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
  set_color(c);
  cairo_fill(cr_);
}

void CairoCanvas::stroke_rect(Rect r, Color c, double width) {
  if (!finite(r) || !finite(width)) return;
  if (keeping_ && recorded(KeptCall::box(KeptCall::Op::stroke_rect, r, c, width))) return;
  heal();
  // Set on each call because `draw_polyline` leaves round joins in the context, which would blunt
  // the corners.
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
  stroke_with(c, width);
}

// Negative sizes are turned round first, and the radius is limited to half the shorter side: a 10
// by 4 box asked for radius 5 gets 2. A non-finite radius gives square corners.
void CairoCanvas::rounded_path(Rect r, double radius) {
  double x = std::min(r.x, r.x + r.w), y = std::min(r.y, r.y + r.h);
  double w = std::abs(r.w), h = std::abs(r.h);
  double rad = std::clamp(finite(radius) ? radius : 0.0, 0.0, std::min(w, h) / 2);
  // The four arcs run from the top right corner round to the top left; Cairo joins each to the
  // next with a line, which forms the straight sides.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x + w - rad, y + rad, rad, -M_PI / 2, 0);
  cairo_arc(cr_, x + w - rad, y + h - rad, rad, 0, M_PI / 2);
  cairo_arc(cr_, x + rad, y + h - rad, rad, M_PI / 2, M_PI);
  cairo_arc(cr_, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void CairoCanvas::fill_rounded(Rect r, double radius, Color c) {
  if (!finite(r)) return;
  if (keeping_ && recorded(KeptCall::box(KeptCall::Op::fill_rounded, r, c, 0, radius))) return;
  heal();
  rounded_path(r, radius);
  set_color(c);
  cairo_fill(cr_);
}

void CairoCanvas::stroke_rounded(Rect r, double radius, Color c, double width) {
  if (!finite(r) || !finite(width)) return;
  if (keeping_ && recorded(KeptCall::box(KeptCall::Op::stroke_rounded, r, c, width, radius)))
    return;
  heal();
  rounded_path(r, radius);
  stroke_with(c, width);
}

void CairoCanvas::draw_line(Vec2 a, Vec2 b, Color c, double width) {
  if (!finite(a) || !finite(b) || !finite(width)) return;
  if (keeping_ && recorded(KeptCall::line(KeptCall::Op::line, a, b, c, width))) return;
  heal();
  // Round caps reach half a width past each end, so a line whose ends coincide shows as a dot.
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr_, a.x, a.y);
  cairo_line_to(cr_, b.x, b.y);
  stroke_with(c, width);
}

void CairoCanvas::draw_dashed_line(Vec2 a, Vec2 b, Color c, double width, double dash, double gap) {
  if (!finite(a) || !finite(b) || !finite(width) || !finite(dash) || !finite(gap)) return;
  // Cairo puts the context into an error for negative or all-zero dashes. Handing over before
  // recording means the call is kept as a plain line.
  if (dash <= 0 || gap <= 0) return draw_line(a, b, c, width);
  if (keeping_ && recorded(KeptCall::line(KeptCall::Op::dashed_line, a, b, c, width, dash, gap)))
    return;
  heal();
  double pattern[2] = {dash, gap};
  // The dash pattern is context state; without the save and restore later strokes would be dashed
  // too.
  cairo_save(cr_);
  cairo_set_dash(cr_, pattern, 2, 0);
  // Round caps would lengthen each dash by half the width at both ends: at width 4, a gap of 4
  // would close completely.
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr_, a.x, a.y);
  cairo_line_to(cr_, b.x, b.y);
  stroke_with(c, width);
  cairo_restore(cr_);
}

void CairoCanvas::draw_polyline(std::span<const Vec2> points, Color c, double width) {
  // A single point draws nothing, and one non-finite point drops the whole line instead of leaving
  // a piece out.
  if (points.size() < 2 || !finite(width)) return;
  for (Vec2 p : points)
    if (!finite(p)) return;
  if (keeping_ && recorded(KeptCall::path(KeptCall::Op::polyline, points, c, width))) return;
  heal();
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr_, points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
  stroke_with(c, width);
}

void CairoCanvas::fill_polygon(std::span<const Vec2> points, Color c) {
  if (points.size() < 3) return;
  for (Vec2 p : points)
    if (!finite(p)) return;
  if (keeping_ && recorded(KeptCall::path(KeptCall::Op::polygon, points, c))) return;
  heal();
  cairo_move_to(cr_, points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
  cairo_close_path(cr_);
  // With the winding rule, areas that an outline circles twice in the same direction stay filled;
  // the even-odd rule would leave them as holes.
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  set_color(c);
  cairo_fill(cr_);
}

void CairoCanvas::draw_arc(Vec2 center, double radius, double start, double end, Color c,
                           double width) {
  if (!finite(center) || !finite(radius) || !finite(start) || !finite(end) || !finite(width) ||
      radius <= 0)
    return;
  if (keeping_ &&
      recorded(KeptCall::round(KeptCall::Op::arc, center, radius, c, width, start, end)))
    return;
  heal();
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  cairo_new_sub_path(cr_);
  // Angles are in radians and grow clockwise on screen. Cairo raises an `end` below `start` by
  // full turns, so 0 to -π/2 draws three quarters of a circle.
  cairo_arc(cr_, center.x, center.y, radius, start, end);
  stroke_with(c, width);
}

void CairoCanvas::fill_disc(Vec2 center, double radius, Color c) {
  if (!finite(center) || !finite(radius) || radius <= 0) return;
  if (keeping_ && recorded(KeptCall::round(KeptCall::Op::disc, center, radius, c))) return;
  heal();
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, center.x, center.y, radius, 0, 2 * M_PI);
  set_color(c);
  cairo_fill(cr_);
}

// Dot centres start at `first` and stop before `end`: from 0 to 10 at pitch 5 they lie at 0 and 5.
void CairoCanvas::fill_dot_grid(Vec2 first, Vec2 end, double pitch, double radius, Color c) {
  if (!finite(first) || !finite(end) || !finite(pitch) || pitch <= 0 || !finite(radius) ||
      radius <= 0)
    return;
  if (keeping_ && recorded(KeptCall::dots(first, end, pitch, radius, c))) return;
  // Discs a whole pixel apart share no pixel, so one fill of all of them paints what a
  // fill of each would; closer ones, or a turned grid, are filled one by one.
  Affine m = device();
  // The clear space between neighbouring discs in pixels: pitch 20 and radius 2 at scale 0.5 leave
  // (20 - 4) * 0.5 = 8. The negated comparison below also sends a NaN to the slower way.
  double gap = (pitch - 2 * radius) * std::min(std::abs(m.xx), std::abs(m.yy));
  if (m.xy != 0 || m.yx != 0 || !(gap >= 2)) {
    Canvas::fill_dot_grid(first, end, pitch, radius, c);
    return;
  }
  heal();
  set_color(c);
  // A row at a time: one fill over the whole grid would cover a large area sparsely.
  cairo_new_path(cr_);
  for (double y = first.y; y < end.y; y += pitch) {
    for (double x = first.x; x < end.x; x += pitch) {
      cairo_new_sub_path(cr_);
      cairo_arc(cr_, x, y, radius, 0, 2 * M_PI);
    }
    cairo_fill(cr_);
  }
}

// ---- textures and pictures ---------------------------------------------------------

CairoCanvas::Image* CairoCanvas::image(std::string_view texture) {
  // Keyed by the name as given, so the same file with and without "assets/" makes two entries. The
  // returned pointer is borrowed from the cache, and null means the picture cannot be used.
  auto found = images_.find(texture);
  if (found != images_.end()) return found->second.get();
  // A failed load is remembered as null, so a missing file is looked for only once.
  std::unique_ptr<Image> loaded;
  std::string path = asset_relative_path(texture);
  std::optional<std::string> bytes;
  if (!path.empty()) bytes = assets_.read(path);
  if (bytes) {
    auto img = std::make_unique<Image>();
    // The suffix alone decides, and case matters: any name not ending in ".svg" is decoded as a
    // PNG.
    bool svg = path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
    if (svg) {
      GError* error = nullptr;
      img->svg = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes->data()),
                                           bytes->size(), &error);
      if (error) g_error_free(error);
      if (img->svg) loaded = std::move(img);
    } else {
      // Decoding finishes within the next call, so the reader and the bytes can be local.
      PngReader reader{&*bytes};
      cairo_surface_t* s = cairo_image_surface_create_from_png_stream(read_png_bytes, &reader);
      if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
          cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) {
        img->png = s;
        loaded = std::move(img);
      } else if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        // RGB24 and grey PNGs: convert once so tinting sees one pixel format.
        cairo_surface_t* argb =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                       cairo_image_surface_get_height(s));
        cairo_t* c = cairo_create(argb);
        cairo_set_source_surface(c, s, 0, 0);
        cairo_paint(c);
        cairo_destroy(c);
        cairo_surface_destroy(s);
        img->png = argb;
        loaded = std::move(img);
      } else {
        // Cairo returns a surface object even when decoding fails, and it must be released like
        // any other.
        cairo_surface_destroy(s);
      }
    }
  }
  // Taken before the move below, which leaves `loaded` null.
  Image* raw = loaded.get();
  images_.emplace(std::string(texture), std::move(loaded));
  return raw;
}

// A rendering of the image at exactly this size. The surface belongs to `img` and may be evicted
// by the next call for the same image, so it must not be destroyed or held on to.
cairo_surface_t* CairoCanvas::raster(Image& img, int width, int height) {
  if (img.png && cairo_image_surface_get_width(img.png) == width &&
      cairo_image_surface_get_height(img.png) == height)
    return img.png;
  for (std::size_t i = 0; i < img.rasters.size(); ++i) {
    if (img.rasters[i].w != width || img.rasters[i].h != height) continue;
    // Moves the hit to the front and shifts the ones before it back by one: A B C with a hit on C
    // becomes C A B. Eviction can then take from the back.
    std::rotate(img.rasters.begin(), img.rasters.begin() + i, img.rasters.begin() + i + 1);
    return img.rasters.front().surface;
  }
  // Counts the new rendering with the kept ones, so room is made before it is created. A fifth one
  // of 512 by 512 brings the sum to 1310720, and dropping the oldest returns it to the limit.
  std::size_t pixels = std::size_t(width) * std::size_t(height);
  for (const Image::Raster& r : img.rasters) pixels += std::size_t(r.w) * std::size_t(r.h);
  while (!img.rasters.empty() &&
         (img.rasters.size() >= RASTERS_KEPT || pixels > RASTER_PIXELS_KEPT)) {
    pixels -= std::size_t(img.rasters.back().w) * std::size_t(img.rasters.back().h);
    cairo_surface_destroy(img.rasters.back().surface);
    img.rasters.pop_back();
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* c = cairo_create(surface);
  if (img.png) {
    // Scaled once with the good filter; painting the result then costs a plain copy.
    int iw = cairo_image_surface_get_width(img.png), ih = cairo_image_surface_get_height(img.png);
    cairo_scale(c, double(width) / iw, double(height) / ih);
    cairo_set_source_surface(c, img.png, 0, 0);
    // Pads with the edge pixels, so the filter does not blend the border with transparency.
    cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_GOOD);
    cairo_paint(c);
    cairo_destroy(c);
    cairo_surface_flush(surface);
    img.rasters.insert(img.rasters.begin(), {width, height, surface});
    return surface;
  }
  RsvgRectangle viewport{0, 0, double(width), double(height)};
  // Stretched like a texture: the pictures are drawn for the rectangles they fill.
  double iw = 0, ih = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(img.svg, &iw, &ih) && iw > 0 && ih > 0) {
    // The two axes scale separately: a 40 by 20 picture rendered at 100 by 100 is scaled by 2.5
    // and 5. Without an intrinsic size the viewport stays the whole raster.
    cairo_scale(c, width / iw, height / ih);
    viewport = {0, 0, iw, ih};
  }
  GError* error = nullptr;
  rsvg_handle_render_document(img.svg, c, &viewport, &error);
  if (error) g_error_free(error);
  cairo_destroy(c);
  cairo_surface_flush(surface);
  img.rasters.insert(img.rasters.begin(), {width, height, surface});
  return surface;
}

bool CairoCanvas::draw_texture(std::string_view texture, Rect r, Color tint) {
  if (!finite(r) || r.w == 0 || r.h == 0) return false;
  Image* img = image(texture);
  if (!img) return false;
  heal();
  // Render pictures at the size they cover on the image, so they stay sharp.
  Affine m = device();
  // The length of a matrix column is the pixel size of one unit along that axis, whatever the
  // rotation. A width of 10.2 units at scale 2 covers 20.4 pixels and is rendered at 21.
  double px_w = std::hypot(m.xx, m.yx) * std::abs(r.w);
  double px_h = std::hypot(m.xy, m.yy) * std::abs(r.h);
  int rw = std::clamp(static_cast<int>(std::ceil(px_w)), 1, MAX_RASTER);
  int rh = std::clamp(static_cast<int>(std::ceil(px_h)), 1, MAX_RASTER);
  cairo_surface_t* source = raster(*img, rw, rh);
  if (!source || cairo_surface_status(source) != CAIRO_STATUS_SUCCESS) return false;
  // Recorded once the raster is known to draw; the replay finds it again.
  if (keeping_ && recorded(KeptCall::texture(texture, r, tint))) return true;
  // Alpha is left out because it is applied while painting; a white tint avoids the copy.
  bool tinted = tint.r < 1 || tint.g < 1 || tint.b < 1;
  // From here `source` is a private copy to destroy at the end, whereas an untinted one still
  // belongs to the image's cache.
  if (tinted) source = tinted_copy(source, tint);
  int iw = cairo_image_surface_get_width(source), ih = cairo_image_surface_get_height(source);
  cairo_save(cr_);
  cairo_translate(cr_, r.x, r.y);
  // A negative width or height gives a negative scale, so the picture is mirrored and extends to
  // the other side of `r.x` or `r.y`.
  cairo_scale(cr_, r.w / iw, r.h / ih);
  cairo_set_source_surface(cr_, source, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  // The raster has the size it covers, so bilinear sampling loses nothing.
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
  cairo_rectangle(cr_, 0, 0, iw, ih);
  if (tint.a >= 1) {
    cairo_fill(cr_);  // much faster than a clip when the rectangle is turned
  } else {
    // Painting with alpha has no shape of its own and would cover the whole surface, so the
    // rectangle becomes a clip, which the restore removes.
    cairo_clip(cr_);
    cairo_paint_with_alpha(cr_, std::clamp(tint.a, 0.0, 1.0));
  }
  cairo_restore(cr_);
  if (tinted) cairo_surface_destroy(source);
  return true;
}

// ---- text --------------------------------------------------------------------------

void CairoCanvas::draw_text(std::string_view text, Vec2 at, double size_px, Color c) {
  if (text.empty() || !finite(at) || !finite(size_px) || size_px <= 0) return;
  if (keeping_ && recorded(KeptCall::words(text, at, size_px, c))) return;
  heal();
  // Malformed UTF-8 would put the context into an error state.
  std::string valid = valid_utf8(text);
  cairo_save(cr_);
  if (font_)
    cairo_set_font_face(cr_, font_);
  else
    cairo_select_font_face(cr_, "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, size_px);
  set_color(c);
  // The position is the start of the baseline, not the top left corner of the text.
  cairo_move_to(cr_, at.x, at.y);
  cairo_show_text(cr_, valid.c_str());
  cairo_restore(cr_);
}

double CairoCanvas::measure_text(std::string_view text, double size_px) {
  if (text.empty() || !finite(size_px) || size_px <= 0) return 0;
  heal();
  std::string valid = valid_utf8(text);
  cairo_save(cr_);
  // Measured at the image's scale, where hinting rounds the advances as drawing will.
  reset_matrix();
  if (font_)
    cairo_set_font_face(cr_, font_);
  else
    cairo_select_font_face(cr_, "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, size_px);
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, valid.c_str(), &ext);
  cairo_restore(cr_);
  // The advance includes leading and trailing spaces, which the ink width would miss. It is in
  // logical units and ignores the caller's transform.
  return ext.x_advance;
}

// ---- kept parts --------------------------------------------------------------------

bool CairoCanvas::recorded(KeptCall call) {
  // True means the call was stored and the caller must not draw; false means draw now. During a
  // replay it has to be false, or the replayed calls would be stored again instead of painted.
  if (keeper_.replaying()) return false;
  // The full pixel matrix is stored with the call, because the transform may have changed by the
  // time it is replayed.
  call.m = device();
  if (!keeper_.recording()) {
    // Calls made outside a part are drawn at once, but the keeper still learns of them.
    keeper_.drawn(call);
    return false;
  }
  keeper_.record(std::move(call));
  return true;
}

void CairoCanvas::begin_kept(int slot, bool opaque) {
  // Parts do not nest: a begin inside an open part is ignored, so the next `end_kept` closes the
  // outer one. An SVG document has no pixels to keep.
  if (!svg_path_.empty() || keeper_.recording() || slot < 0) return;
  keeping_ = true;
  keeper_.begin(slot, opaque);
  drop_kept();
}

std::size_t CairoCanvas::kept_bytes() const {
  std::size_t bytes = 0;
  // Counts capacity, the memory actually held, at 4 bytes a pixel: room for 200 by 100 pixels is
  // 80000 bytes.
  for (const std::vector<std::uint32_t>& pixels : kept_) bytes += pixels.capacity() * 4;
  return bytes;
}

void CairoCanvas::drop_kept() {
  // Swapping with an empty vector releases the memory, which clearing would retain. A slot beyond
  // the end has no pixels stored yet.
  for (int slot : keeper_.take_dropped())
    if (std::size_t(slot) < kept_.size())
      std::vector<std::uint32_t>().swap(kept_[std::size_t(slot)]);
}

void CairoCanvas::replay(const KeptCall& k) {
  // The stored matrix already contains `base_`, so it goes to Cairo directly; `set_transform`
  // would apply a base scale of 2 twice and draw at 4.
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, k.m.xx, k.m.yx, k.m.xy, k.m.yy, k.m.x0, k.m.y0);
  cairo_set_matrix(cr_, &cm);
  draw_call(*this, k);
}

void CairoCanvas::end_kept() {
  if (!keeper_.recording()) return;
  // The keeper's answer selects one of three ways: copy the stored pixels back, replay the calls
  // and store the result, or only replay them.
  Keeper::Then then = keeper_.end();
  drop_kept();
  DeviceBox box = keeper_.area();
  std::size_t slot = std::size_t(keeper_.slot());
  if (kept_.size() <= slot) kept_.resize(slot + 1);
  std::vector<std::uint32_t>& pixels = kept_[slot];
  // The box excludes its far edges: x0 = 10 and x1 = 30 give a width of 20. Kept rows are packed
  // without padding, while image rows are `row` bytes apart.
  const int w = box.x1 - box.x0, h = box.y1 - box.y0;
  const int row = stride();
  if (then == Keeper::Then::paint_back) {
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    // Rows overwrite the image without blending. With the box at (10, 5), the first lands at byte
    // 5 * row + 40.
    for (int y = 0; y < h; ++y)
      std::memcpy(data + std::size_t(box.y0 + y) * std::size_t(row) + std::size_t(box.x0) * 4,
                  pixels.data() + std::size_t(y) * std::size_t(w), std::size_t(w) * 4);
    cairo_surface_mark_dirty_rectangle(surface_, box.x0, box.y0, w, h);
    ++painted_back_;
    return;
  }
  // The calls drawn as they would have been, each with the transform it was made under.
  cairo_matrix_t live;
  // Each replayed call installs its own matrix, so the caller's is put back afterwards.
  cairo_get_matrix(cr_, &live);
  keeper_.begin_replay();
  for (const KeptCall& k : keeper_.calls()) replay(k);
  keeper_.end_replay();
  cairo_set_matrix(cr_, &live);
  if (then != Keeper::Then::draw_and_keep) return;
  // What is stored is the finished image inside the box, including whatever lay beneath the part,
  // so it can later be copied back as it is.
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  pixels.resize(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y)
    std::memcpy(pixels.data() + std::size_t(y) * std::size_t(w),
                data + std::size_t(box.y0 + y) * std::size_t(row) + std::size_t(box.x0) * 4,
                std::size_t(w) * 4);
}

}  // namespace tabrilo
