// machine.cpp: the testing machine: its box, the strip of tokens of the rule being built
// with the open slot for the next, and one row per example (input, what the tool made
// with its verdict, wanted); and the small pictures of example values.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "model/relation.h"
#include "surface/drawing/goals.h"
#include "surface/drawing/render.h"
#include "surface/drawing/shapes.h"
#include "surface/view/layout.h"
#include "surface/view/toy.h"

namespace tabrilo {

namespace {

constexpr Color MACHINE = hex_color("#f6f3ea");         // the machine's box
constexpr Color MACHINE_PASSED = hex_color("#e2f3e1");  // once every example passes
constexpr Color PASS = hex_color("#3d9a52");            // "✓"
constexpr Color FAIL = hex_color("#d9534f");            // "✗"
constexpr Color WAITING = hex_color("#9aa3a0");         // the dashed outline of a made cell

constexpr double STRIP = 0.58;      // the token strip's height and its squares' side
constexpr double ROW_CAP = 0.95;    // the tallest a row gets
constexpr double CELL = 0.78;       // a cell's side, of the row height
constexpr double SLIDE = 0.3;       // a motion example's block slides across this of the cell
constexpr double SLIDE_TIME = 0.6;  // seconds for one way
// Ids of the throwaway value nodes of example pictures: far above any board's ids.
constexpr std::int64_t EXAMPLE_IDS = 900000000;
// More carriages than a generator may make (appearance copies stop at 40) are not drawn.
constexpr std::int64_t MOST_CARRIAGES = 40;

Rect centred(Vec2 c, double w, double h) { return {c.x - w / 2, c.y - h / 2, w, h}; }

bool builds_rules(std::string_view kind) {
  return kind == "function" || kind == "generator" || kind == "turn";
}

// A square with a dashed outline: a made cell still waiting for a result.
void dashed_square(Canvas& c, Rect r) {
  Vec2 a{r.x, r.y}, b{r.x + r.w, r.y}, e{r.x + r.w, r.y + r.h}, f{r.x, r.y + r.h};
  for (auto [p, q] : {std::pair{a, b}, {b, e}, {e, f}, {f, a}})
    c.draw_dashed_line(p, q, WAITING, 2, 5, 4);
}

void turn_icon(Drawing& d, Rect r, const Value& cells) {
  double largest = 0;
  for (const Value& cell : cells.items())
    largest = std::max({largest, cell.at(0).as_number(), cell.at(1).as_number()});
  double side = std::min(r.w, r.h) / (largest + 1);
  for (const Value& cell : cells.items()) {
    Rect t = {r.x + cell.at(0).as_number() * side, r.y + cell.at(1).as_number() * side, side, side};
    tile(d.canvas, grown(t, -0.05 * side), VALUE_COLOR);
  }
}

// Up to three carriages a row, each overlapping the one before.
void carriages_icon(Drawing& d, Rect r, std::int64_t count) {
  count = std::clamp<std::int64_t>(count, 0, MOST_CARRIAGES);
  if (count == 0) return;
  // Steps between neighbours, of a carriage's side: the picture's body fills only the
  // lower part of its square, so rows may overlap less than cars in a row do.
  const double step = 0.55, row_step = 0.62;
  std::int64_t cols = std::min<std::int64_t>(count, 3), rows = (count + 2) / 3;
  double side =
      std::min(r.w / (1 + step * double(cols - 1)), r.h / (1 + row_step * double(rows - 1)));
  double w = side * (1 + step * double(cols - 1)), h = side * (1 + row_step * double(rows - 1));
  Vec2 corner{r.x + (r.w - w) / 2, r.y + (r.h - h) / 2};
  Value carriage = Value::map({{"asset", "carriage"}});
  for (std::int64_t i = 0; i < count; ++i) {
    Rect car = {corner.x + double(i % 3) * step * side, corner.y + double(i / 3) * row_step * side,
                side, side};
    d.materials.draw(d.canvas, car, carriage, 0, 0);
  }
}

void motion_icon(Drawing& d, Rect r) {
  double now = d.clock ? double(d.clock->monotonic_ms()) / 1000.0 : 0;
  double u = std::fmod(now, 2 * SLIDE_TIME) / SLIDE_TIME;
  if (u > 1) u = 2 - u;
  double side = 0.6 * std::min(r.w, r.h);
  Vec2 c = center_of(r);
  tile(d.canvas, centred({c.x + (u - 0.5) * SLIDE * r.w, c.y}, side, side), VALUE_COLOR);
}

}  // namespace

void example_icon(Drawing& d, Rect r, std::string_view kind, const Value& value, bool wanted) {
  if (kind == "turn") return turn_icon(d, r, value);
  if (kind == "generator" && wanted)
    return carriages_icon(d, r, static_cast<std::int64_t>(std::trunc(value.as_number())));
  if (kind == "motion") return motion_icon(d, r);
  Counter ids{EXAMPLE_IDS};
  double whole = std::trunc(value.as_number());
  whole = std::clamp(whole, -1e6, 1e6);
  face(d, r, value_node(Relation::rational(static_cast<std::int64_t>(whole)), ids));
}

namespace {

// Where the machine's parts stand on screen.
struct MachineLayout {
  Rect box;                               // the machine
  std::vector<Rect> tokens;               // the rule's tokens, then the open slot for the next
  std::vector<std::array<Rect, 3>> rows;  // per example: input, made, wanted
  double row = 0, cell = 0;               // a row's height and a cell's side, pixels
};

MachineLayout machine_layout(const Toy& view) {
  MachineLayout out;
  Rect area = view.machine_area();
  if (!has_area(area)) return out;
  const double u = view.scale_px;
  Vec2 corner = view.screen({area.x, area.y});
  out.box = {corner.x, corner.y, area.w * u, area.h * u};
  const Rect& box = out.box;
  const Value tool = view.station().get("tool");
  Value examples = tool.get("examples");
  if (!examples.is_list() || examples.size() == 0) examples = Value::list({Value::list({0, true})});
  const double strip = STRIP * u;

  if (builds_rules(tool.get("kind").as_string())) {
    std::size_t count = view.session->tool_tokens.size() + (view.tool_ok() ? 0 : 1);
    // A long rule gets smaller squares, so that the strip stays inside the machine.
    double side = count > 0 ? std::min(strip, (box.w - 0.2 * u) / double(count)) : strip;
    double left = box.x + (box.w - side * double(count)) / 2;
    double top = box.y + box.h - strip + (strip - side) / 2;
    for (std::size_t i = 0; i < count; ++i)
      out.tokens.push_back(grown({left + side * double(i), top, side, side}, -0.04 * side));
  }

  const double n = double(std::max<std::size_t>(1, examples.size()));
  out.row = std::min((area.h - STRIP) / n, ROW_CAP) * u;
  out.cell = CELL * out.row;
  const double rows_top = box.y + (box.h - strip - out.row * n) / 2;
  const double margin = (out.row - out.cell) / 2 + 0.12 * u;
  for (std::size_t i = 0; i < examples.size(); ++i) {
    double y = rows_top + out.row * (double(i) + 0.5);
    out.rows.push_back({centred({box.x + margin + out.cell / 2, y}, out.cell, out.cell),
                        centred({box.x + box.w / 2, y}, out.cell, out.cell),
                        centred({box.x + box.w - margin - out.cell / 2, y}, out.cell, out.cell)});
  }
  return out;
}

}  // namespace

std::vector<Rect> machine_cells(const Toy& view) {
  MachineLayout m = machine_layout(view);
  std::vector<Rect> out = m.tokens;
  for (const auto& row : m.rows) out.insert(out.end(), row.begin(), row.end());
  return out;
}

void draw_machine(Toy& view, Drawing& d) {
  MachineLayout m = machine_layout(view);
  if (!has_area(m.box)) return;
  Canvas& c = d.canvas;
  box(c, d.styles, m.box, view.tool_ok() ? MACHINE_PASSED : MACHINE, 12, EDGE);

  const Value tool = view.station().get("tool");
  const std::string kind(tool.get("kind").as_string());
  Value examples = tool.get("examples");
  if (!examples.is_list() || examples.size() == 0) examples = Value::list({Value::list({0, true})});

  const Value& tokens = view.session->tool_tokens;
  for (std::size_t i = 0; i < m.tokens.size(); ++i) {
    if (i < tokens.size()) {
      if (d.icon_at)
        d.icon_at(d, m.tokens[i], tokens.at(i));
      else
        face(d, m.tokens[i], tokens.at(i));
    } else {
      open_slot(d, m.tokens[i]);
    }
  }

  const double cell = m.cell;
  const Value& results = view.tool_results();
  for (std::size_t i = 0; i < examples.size() && i < m.rows.size(); ++i) {
    const Value& example = examples.at(i);
    const auto& [input, made, wanted] = m.rows[i];
    double y = input.y + input.h / 2;
    hint_arrow(c, {input.x + input.w, y}, {made.x, y}, 2);
    hint_arrow(c, {made.x + made.w, y}, {wanted.x, y}, 2);
    example_icon(d, input, kind, example.at(0), false);
    example_icon(d, wanted, kind, example.at(1), true);

    const Value result = i < results.size() ? results.at(i) : Value();
    if (result.is_empty()) {
      dashed_square(c, made);
      continue;
    }
    example_icon(d, made, kind, result, true);
    bool pass = result == view.expected_output(example);
    Rect verdict = {made.x + made.w - 0.2 * cell, made.y - 0.25 * cell, 0.5 * cell, 0.5 * cell};
    c.fill_disc(center_of(verdict), 0.26 * cell, PAPER);
    centered(c, verdict, pass ? "\u2713" : "\u2717", std::max(12.0, 0.42 * cell),
             pass ? PASS : FAIL);
  }
}

}  // namespace tabrilo
