// big_boards.h: the large constructions and crowded sandboxes the growth benchmarks lay on
// a sandbox board: a flat chain of unit blocks in rows of twenty, the sum of 500 as rows
// of five (each row closed, or every group open), a product of 22 and 23 left open, and
// sandboxes of many small closed pieces. Each comes with how its figure is named.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "model/toy_model.h"
#include "surface/surface.h"

namespace tabrilo::big_boards {

inline Value unit_block(Counter& c) { return value_node(Relation::rational(1), c); }

// Every group inside n shown open (a group inside another is closed unless told).
inline void open_inside(const Value& n, Value& folded) {
  for (const Value& p : n.get("parts").items()) {
    const Value& part = p.get("node");
    if (!is_group(part)) continue;
    folded.set(node_id(part), false);
    open_inside(part, folded);
  }
}

// n unit blocks joined left to right by "+" seams, snaking in rows of twenty.
inline Model chain_board(int n) {
  Counter c{1};
  std::vector<Value> blocks;
  std::vector<Vec2> cells;
  for (int i = 0; i < n; ++i) {
    blocks.push_back(unit_block(c));
    int row = i / 20, column = i % 20;
    if (row % 2 == 1) column = 19 - column;
    cells.push_back({double(column), double(row)});
  }
  Model m;
  m.roots.push(placed_node(chained(blocks, c, cells), Vec2{-9.5, -4}));
  m.next_id = c.next;
  return m;
}

// The sum of 500 unit blocks as the game lays it out: a hundred rows of five, chained. Each
// row closed (about 200 bodies), or every group open (about 1000).
inline Model sum500_board(bool open) {
  Counter c{1};
  Value one = unit_block(c);
  Value sum = repeated(one, 500, c);
  Model m;
  m.roots.push(placed_node(sum, Vec2{0, -50}));
  if (open) open_inside(sum, m.folded);
  m.next_id = c.next;
  return m;
}

// 22 × 23 with both factors open as rows of five blocks (about 90 bodies).
inline Model product_board() {
  Counter c{1};
  Value a = value_node(Relation::rational(22), c), b = value_node(Relation::rational(23), c);
  Rect ra = stored_bounds(a), rb = stored_bounds(b);
  Value times = Value::list({"+", "+"});
  Value n =
      join_graph(a, b, c, times, {ra.x + ra.w - rb.x, ra.y - rb.y}, {ra.x + ra.w, ra.y + 0.5});
  Model m;
  m.roots.push(placed_node(n, Vec2{-3, -2}));
  open_inside(n, m.folded);
  m.next_id = c.next;
  return m;
}

// `roots` pieces of 1 to 5 in rows of ten, each group closed as a placed key is.
inline Model sandbox_board(int roots) {
  Counter c{1};
  Model m;
  for (int i = 0; i < roots; ++i) {
    Value n = value_node(Relation::rational(1 + i % 5), c);
    if (is_group(n)) m.folded.set(node_id(n), true);
    m.roots.push(placed_node(n, Vec2{-18.0 + 4 * (i % 10), -10.0 + 2.5 * (i / 10)}));
  }
  m.next_id = c.next;
  return m;
}

// The view enters the sandbox and shows `m` as its board, sealed as saved (so that the
// session's guard keeps it) and laid out to fit it.
inline void show(Toy& toy, Model m) {
  toy.enter_mode("sandbox");
  refresh_observations(m);
  toy.session->model = std::move(m);
  toy.session->save();
  toy.world_half = {0, 0};
  toy.layout();
}

// The screen rectangle around every body of the board, motion included.
inline Rect board_bounds(const Toy& toy) {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const Value& g : toy.geometry.items()) {
    Rect r = toy.rect(g);
    x0 = std::min(x0, r.x);
    y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.w);
    y1 = std::max(y1, r.y + r.h);
  }
  return x1 < x0 ? Rect{} : Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace tabrilo::big_boards
