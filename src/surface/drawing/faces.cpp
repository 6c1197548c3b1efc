#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "surface/drawing/render.h"
#include "surface/drawing/shapes.h"
#include "surface/drawing/tones.h"

namespace tabrilo {

namespace {

// The fraction bar of a ratio of magnitude at most 1, with a tick per step of 1/d.
void fraction_bar(Drawing& d, Rect r, Rational q) {
  Rect bar{r.x + 0.12 * r.w, r.y + 0.67 * r.h, 0.76 * r.w, 0.19 * r.h};
  box(d.canvas, d.styles, bar, BAR_GROUND, 3);
  double share = std::fabs(double(q.n) / double(q.d));
  if (q.n != 0)
    d.canvas.fill_rounded({bar.x, bar.y, bar.w * share, bar.h}, std::min(3.0, bar.w * share / 2),
                          q.n < 0 ? BAR_NEGATIVE : BAR_POSITIVE);
  if (q.d <= 12)
    for (std::int64_t k = 1; k < q.d; ++k) {
      double x = bar.x + bar.w * double(k) / double(q.d);
      d.canvas.draw_line({x, bar.y + 1}, {x, bar.y + bar.h - 1}, darken(BAR_GROUND, 0.4), 1);
    }
}

// The variable's marker: a box in its colour with "?" in the top left corner, shaded to
// stand out from the face it lies on by at least MARKER_CONTRAST.
constexpr double MARKER_CONTRAST = 3;

void variable_marker(Drawing& d, Rect r, std::int64_t number, Color face) {
  Rect mark{r.x + 0.05 * r.w, r.y + 0.04 * r.h, 0.28 * r.w, 0.28 * r.h};
  Color c = standing_out(variable_color(number), face, MARKER_CONTRAST);
  box(d.canvas, d.styles, mark, c, 4);
  Color ink = contrast(WHITE, c) > contrast(INK, c) ? WHITE : INK;
  centered(d.canvas, mark, "?", std::max(6.0, 0.16 * r.w), ink);
}

// How a construction picture fits an area: its cells when they are at least CELL_LEAST
// px; else its rows as bars (`rows_of`) when they can lie ROW_LEAST px apart; else the
// count of its cells when that text can be read; else nothing.
constexpr double CELL_LEAST = 4;   // px: a smaller cell no longer reads as a block
constexpr double RIM_LEAST = 6;    // px: a smaller cell has no rim, which would fill it
constexpr double ROW_LEAST = 2.5;  // px from one bar to the next
constexpr double COUNT_LEAST = 7;  // px: the smallest text of a count

enum class PictureForm { none, cells, bars, count };

struct Fit {
  PictureForm form = PictureForm::none;
  double side = 0;  // cells: px per cell; bars: px from one bar to the next; count: text px
};

std::string count_text(const Value& layout) {
  return "\u00d7" + std::to_string(layout.get("cells").size());
}

// The rows a picture reads as: each copy that a product or a division made (its cells
// share the producers after their own unit), the remainder, and else each row of cells.
std::vector<std::vector<const Value*>> rows_of(const Value& layout) {
  std::vector<std::pair<Value, std::vector<const Value*>>> rows;
  for (const Value& cell : layout.get("cells").items()) {
    Value key;
    if (cell.get("remainder").as_bool()) {
      key = "left";
    } else {
      std::span<const Value> by = cell.get("by").items();
      key = by.size() > 1 ? Value::list(std::vector<Value>(by.begin() + 1, by.end()))
                          : Value(cell.get("pos").as_vec2().y);
    }
    auto found =
        std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == key; });
    if (found == rows.end())
      rows.push_back({key, {&cell}});
    else
      found->second.push_back(&cell);
  }
  std::vector<std::vector<const Value*>> out;
  for (auto& r : rows) out.push_back(std::move(r.second));
  return out;
}

Fit picture_fit(Canvas& canvas, Rect area, const Value& layout) {
  if (layout.get("cells").size() < 2) return {};
  Vec2 span = layout.get("span").as_vec2();
  if (!(span.x > 0) || !(span.y > 0)) return {};
  double side = std::min(area.w / span.x, area.h / span.y);
  if (side >= CELL_LEAST) return {PictureForm::cells, side};
  double pitch = area.h / double(rows_of(layout).size());
  if (pitch >= ROW_LEAST) return {PictureForm::bars, pitch};
  // The count: a cell 0.75 of the text's size, a gap of 0.2, the text.
  double fs = std::min(
      {0.8 * area.h, 14.0, area.w / (0.95 + canvas.measure_text(count_text(layout), 10) / 10)});
  if (fs >= COUNT_LEAST) return {PictureForm::count, fs};
  return {};
}

bool same_color(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

Color cell_fill(const Value& cell) {
  Color color = cell.get("color").as_color();
  if (cell.get("remainder").as_bool()) return color;
  return darken(color, cell.get("shade").as_number(SHADE));
}

// Each row as one bar as long as its cells, one run per colour, the bars stacked.
void row_bars(Drawing& d, Rect area, const Value& layout, double pitch) {
  std::vector<std::vector<const Value*>> rows = rows_of(layout);
  std::size_t longest = 0;
  for (const auto& r : rows) longest = std::max(longest, r.size());
  double cell = std::min(area.w / double(longest), 2.5 * pitch), h = 0.6 * pitch;
  double left = area.x + (area.w - cell * double(longest)) / 2;
  double top = area.y + (area.h - pitch * double(rows.size())) / 2 + (pitch - h) / 2;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const auto& row = rows[k];
    double y = top + double(k) * pitch;
    for (std::size_t i = 0; i < row.size();) {
      Color fill = cell_fill(*row[i]);
      std::size_t j = i + 1;
      while (j < row.size() && same_color(cell_fill(*row[j]), fill)) ++j;
      double x0 = left + double(i) * cell, x1 = left + double(j) * cell;
      // A run at either end of the bar keeps its round end; runs meet square.
      d.canvas.fill_rounded({x0, y, x1 - x0, h}, i == 0 || j == row.size() ? h / 2 : 0, fill);
      i = j;
    }
  }
}

// One cell and the number of cells beside it, centred.
void cell_count(Drawing& d, Rect area, const Value& layout, double fs, Color edge) {
  const Value& cells = layout.get("cells");
  std::string text = count_text(layout);
  double cell = 0.75 * fs, gap = 0.2 * fs;
  double w = cell + gap + d.canvas.measure_text(text, fs);
  double x = area.x + (area.w - w) / 2, mid = area.y + area.h / 2;
  Color fill = cell_fill(cells.at(0));
  d.canvas.fill_rounded({x, mid - cell / 2, cell, cell}, std::max(1.0, 0.22 * cell), fill);
  d.canvas.draw_text(text, {x + cell + gap, mid + 0.34 * fs}, fs, ink_on(lighten(edge, 0.3)));
}

}  // namespace

void face(Drawing& d, Rect r, const Value& n, double x, bool pictured) {
  Model& m = d.model;
  Canvas& c = d.canvas;
  Value value = observe(m, n);
  Value shown = surface(m, n);
  Color pig = shown_pigment(m, n);

  if (shown.has("asset")) {
    bool bare = is_material(value);
    d.materials.draw(c, r, shown, x, bare ? 3 : quantity(m, n), int(n.get("turn").as_int()));
    if (!bare) {
      Rect plate{r.x + 0.34 * r.w, r.y + 0.02 * r.h, 0.32 * r.w, 0.25 * r.h};
      box(c, d.styles, plate, with_alpha(PAPER, 0.93), 5);
      centered(c, plate, label(m, n), std::max(7.0, 0.19 * r.w));
    }
    return;
  }

  Color fill = pig.a < 0.1 ? CLEAR_FACE : pig;
  if (is_variable(n) && !shown.has("rgb")) fill = variable_color(n.get("variable").as_int());
  Color edge = darken(fill, 0.26);
  std::string_view shape = n.get("surface").get("shape").as_string();
  Rational q = measure(m, n);
  Color drawn = fill;
  if (shape == "rect" || shape == "ellipse" || shape == "polygon") {
    shape_outline(c, r, shape, q, fill, edge);
  } else {
    drawn = shown.has("rgb") ? fill : lighten(fill, 0.06);
    tile(c, r, drawn, edge);
  }

  if (is_material(value)) return;
  double fs = std::max(8.0, 0.35 * r.w);
  bool ratio = !q.empty() && (q.d != 1 || q.n <= 0);
  if (is_variable(n)) variable_marker(d, r, n.get("variable").as_int(), drawn);

  // The label leaves room below only for a picture or bar that is drawn there: a small
  // face whose picture would be too fine keeps its label in the middle.
  Rect area{r.x + 0.1 * r.w, r.y + 0.55 * r.h, 0.8 * r.w, 0.38 * r.h};
  const Value* picture = nullptr;
  // Zero shows as zero, its empty bar, whatever cells it was made from.
  bool zero = !q.empty() && q.n == 0;
  if (pictured && (is_group(n) || ratio) && !zero) {
    picture = &d.layouts.shown_layout(n, value);
    if (picture_fit(c, area, *picture).form == PictureForm::none) picture = nullptr;
  }
  bool bar = !picture && ratio && std::llabs(q.n) <= q.d;
  bool detail = picture || bar;

  std::string text = label(m, n);
  double width = c.measure_text(text, fs);
  if (width > 0) fs = std::min(fs, std::max(8.0, fs * 0.85 * r.w / width));
  width = c.measure_text(text, fs);
  double mid = r.y + r.h / 2;
  double baseline = detail ? mid - 0.02 * fs : mid + 0.34 * fs;
  c.draw_text(text, {r.x + (r.w - width) / 2, baseline}, fs, ink_on(fill));

  if (picture)
    draw_array(d, area, *picture, edge);
  else if (bar)
    fraction_bar(d, r, q);
}

bool draw_array(Drawing& d, Rect area, const Value& layout, Color edge) {
  Fit fit = picture_fit(d.canvas, area, layout);
  if (fit.form == PictureForm::bars) row_bars(d, area, layout, fit.side);
  if (fit.form == PictureForm::count) cell_count(d, area, layout, fit.side, edge);
  if (fit.form != PictureForm::cells) return fit.form != PictureForm::none;
  double side = fit.side;
  const Value& cells = layout.get("cells");
  Vec2 span = layout.get("span").as_vec2();
  double left = area.x + (area.w - span.x * side) / 2, top = area.y + (area.h - span.y * side) / 2;
  Color rim = darken(edge, 0.2);
  double radius = std::max(1.0, 0.22 * side);
  for (const Value& cell : cells.items()) {
    Vec2 p = cell.get("pos").as_vec2();
    Rect whole{left + p.x * side, top + p.y * side, side, side};
    if (cell.has("asset")) {
      d.materials.draw(d.canvas, whole, cell.get("asset"), 0, cell.get("quantity").as_number(3));
      continue;
    }
    Rect r = grown(whole, -0.1 * side);
    d.canvas.fill_rounded(r, radius, cell_fill(cell));
    if (side >= RIM_LEAST)
      d.canvas.stroke_rounded(grown(r, -0.5), radius,
                              cell.get("remainder").as_bool() ? REMAINDER_RIM : rim, 1);
  }
  return true;
}

}  // namespace tabrilo
