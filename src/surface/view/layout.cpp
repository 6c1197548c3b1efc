// layout.cpp: `Toy::layout`, which places the header, the table, the dock with its three
// panels and tray, the menu buttons and the station map into the window, and the pure
// geometry it uses: tray grids, the dock's bands, the table's fill and the station map.
#include "surface/view/layout.h"

#include <algorithm>
#include <cmath>

#include "surface/view/toy.h"

namespace tabrilo {

// ---- tray grids --------------------------------------------------------------------

TrayGrid tray_grid(TrayKind kind, std::int64_t page) {
  TrayGrid g;
  switch (kind) {
    case TrayKind::sandbox:
      g.tabs = 3;
      g.columns = 4;
      if (page <= 0) {
        g.height_rows = 4;
        g.rows = {{7, 8, 9, 13}, {4, 5, 6, 12}, {1, 2, 3, 11}, {0, ROTATE, DELETE, 10}};
      } else if (page == 1) {
        g.height_rows = 4;
        g.rows = {{15, 16, 17, 18}, {19, 20, RECORD, STOP}, {FLAG, 35, 36, 37}, {38}};
      } else {
        g.height_rows = 3;
        g.rows = {{21, 22, 23, 24}, {25, 26, 27, 28}, {SHARE, IMPORT}};
      }
      break;
    case TrayKind::world:
      g.columns = 4;
      g.height_rows = 3;
      g.rows = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, CHALLENGE_DELETE}};
      break;
    case TrayKind::one_page:
      g.columns = 5;
      g.height_rows = 2;
      g.rows = {{0, 1, 2, 3, 4}, {5, 6, 7, 8, CHALLENGE_DELETE}};
      break;
    case TrayKind::paged: {
      g.tabs = 2;
      g.columns = 5;
      g.height_rows = 2;
      std::int64_t base = page >= 1 ? 10 : 0;
      g.rows = {{base, base + 1, base + 2, base + 3, base + 4},
                {base + 5, base + 6, base + 7, base + 8, base + 9}};
      break;
    }
  }
  return g;
}

TrayGrid tallest_grid(TrayKind kind) {
  TrayGrid best = tray_grid(kind, 0);
  int pages = kind == TrayKind::sandbox ? 3 : kind == TrayKind::paged ? 2 : 1;
  for (int p = 1; p < pages; ++p) {
    TrayGrid g = tray_grid(kind, p);
    if (g.height_rows > best.height_rows) best = g;
  }
  return best;
}

// ---- the dock ----------------------------------------------------------------------

DockBands dock_bands(double width, double height, double target, const TrayGrid& grid) {
  DockBands b;
  b.span = std::min(width / 3, std::max(target, 0.17 * height));
  double rest = height - b.span - 6;
  // Rows as tall as a finger needs, unless the cells are narrower than that anyway; the
  // tabs, 2 px lower than their row, never under a finger either.
  const double row = FINGER + FINGER_GAP;
  if (grid.tabs > 0) b.tab_row = std::min(target + 4, std::max(row, 0.24 * rest));
  auto left = [&] { return height - b.span - 6 - (grid.tabs > 0 ? b.tab_row + 4 : 0); };
  double wanted = grid.height_rows * std::min(row, width / grid.columns);
  double short_by = wanted - left();
  if (short_by > 0 && grid.tabs > 0) {
    double give = std::clamp(b.tab_row - row, 0.0, short_by);
    b.tab_row -= give;
    short_by -= give;
  }
  if (short_by > 0) b.span -= std::clamp(b.span - row, 0.0, short_by);
  b.grid = std::max(0.0, left());
  return b;
}

double dock_depth_for(double width, double most, double target, const TrayGrid& grid) {
  double wanted = grid.height_rows * width / grid.columns;
  if (dock_bands(width, most, target, grid).grid <= wanted) return most;
  // The grid's share grows with the dock's height: halve the interval to the least
  // height that still holds square cells.
  double lo = 0, hi = most;
  for (int i = 0; i < 40; ++i) {
    double mid = (lo + hi) / 2;
    (dock_bands(width, mid, target, grid).grid >= wanted ? hi : lo) = mid;
  }
  return hi;
}

// ---- the table ---------------------------------------------------------------------

Vec2 filled_half(Vec2 half, double scale, double room_w, double room_h) {
  if (!(scale > 0) || !std::isfinite(scale)) return half;
  return {std::max(half.x, room_w / (2 * scale)), std::max(half.y, room_h / (2 * scale))};
}

// ---- the station map ---------------------------------------------------------------

StationMapLayout station_map(const std::vector<std::int64_t>& counts, double W, double H,
                             double top, bool tight) {
  // The Part's spacing, or the tight one of narrow and low windows (which also keeps the
  // worlds closer together, so that ten rows of finger-sized stops fit a phone on its side).
  const double margins = tight ? 24 : 48, gap = tight ? 4 : 8, apart = tight ? 4 : 10;
  StationMapLayout out;
  out.icons.assign(counts.size(), Rect{});
  out.stops.assign(counts.size(), {});
  std::vector<std::int64_t> lines;
  std::int64_t total = 0;
  for (std::int64_t n : counts) {
    std::int64_t l = n > 0 ? (n + WRAP - 1) / WRAP : 0;
    lines.push_back(l);
    total += l;
  }
  // Nothing to distribute: no world has a station, so the map shows only its card.
  if (total == 0) return out;

  struct Choice {
    int c = 0;
    double row = 0, width = 0, icon = 0, stop = 0;
    std::vector<int> column;  // per world
  };
  Choice best;
  bool have = false;
  for (int c = 1; c <= 3; ++c) {
    Choice ch;
    ch.c = c;
    std::vector<std::int64_t> tall(c, 0), rows(c, 0);
    std::int64_t filled = 0;
    for (std::int64_t count : lines) {
      double at = (double(filled) + double(count) / 2) * c / double(total);
      int col = std::min(c - 1, int(std::floor(at)));
      ch.column.push_back(col);
      tall[col] += count;
      rows[col] += 1;
      filled += count;
    }
    ch.row = 96;
    for (int k = 0; k < c; ++k)
      ch.row = std::min(ch.row, (H - top - 16 - apart * double(rows[k])) /
                                    double(std::max<std::int64_t>(1, tall[k])));
    ch.width = std::min((W - margins - 40.0 * (c - 1)) / c, 640.0);
    ch.icon = std::min(ch.row, 64.0);
    // Tight, the icon shrinks first so that a row of finger-sized stops fits beside it.
    if (tight) ch.icon = std::min(ch.icon, std::max(32.0, ch.width - 12 - 6 * (FINGER + gap)));
    ch.stop = std::min(ch.row - 8, (ch.width - ch.icon - 12) / 6 - gap);
    if (!have || ch.stop > best.stop) {
      best = ch;
      have = true;
    }
  }

  out.columns = best.c;
  out.row_height = best.row;
  out.icon = best.icon;
  out.stop = best.stop;
  double wide = best.icon + 12 + 6 * (best.stop + gap) - gap;
  std::vector<double> y(best.c, top);
  for (std::size_t w = 0; w < counts.size(); ++w) {
    int k = best.column[w];
    double left = W / 2 + (k - best.c / 2.0) * (wide + 40) + 20;
    double block = double(lines[w]) * best.row;
    double block_top = y[k];
    // The icon stands level with the world's first row, never between two rows.
    out.icons[w] = {left, block_top + (best.row - best.icon) / 2, best.icon, best.icon};
    for (std::int64_t j = 0; j < counts[w]; ++j)
      out.stops[w].push_back({left + best.icon + 12 + double(j % WRAP) * (best.stop + gap),
                              block_top + double(j / WRAP) * best.row + (best.row - best.stop) / 2,
                              best.stop, best.stop});
    y[k] += block + apart;
  }
  return out;
}

// ---- Toy::layout -------------------------------------------------------------------

namespace {

TrayKind tray_kind(const Toy& v) {
  const std::string& mode = v.screen_mode();
  return mode == "sandbox" ? TrayKind::sandbox
         : mode == "world" ? TrayKind::world
         : v.one_page      ? TrayKind::one_page
                           : TrayKind::paged;
}

// Whether the "1 + 1" playground's discovery strip needs its own row in the header: the
// strip between the top bar's buttons would leave its tokens under 24 px once the next
// button shares it. Decided before the playground is solved, so solving it moves nothing.
bool discoveries_need_a_row(double W, double target) {
  double bar = W - 4 * target - 42;  // between the reset and the undo button
  double label = std::min(bar, std::max(3 * target, 180.0));
  return (bar - 12 - label - 4) / double(DISCOVERIES.size()) < 24;
}

}  // namespace

void Toy::layout(bool preserve_grasp) {
  const double W = size.x, H = size.y;
  // 1. The gesture survives only when asked to and when there is one.
  bool keep = preserve_grasp && grab.size() != 0;
  Vec2 start_at, pointer_at;
  if (keep) {
    start_at = world(grab.get("start").as_vec2());
    pointer_at = world(pointer);
  } else {
    cancel();
  }

  // 2-4. Shape, button size and the header; on a narrow window the playground's header
  // grows a row for its discovery strip.
  wide = W > 1.2 * H;
  target = 62;
  if (platform.browser && platform.host) {
    double canvas_width = platform.host->canvas_width();
    if (canvas_width > 0) target = std::max(62.0, 44 * W / canvas_width);
  }
  double header = target + 14;
  if (screen_mode() == "addition" && discoveries_need_a_row(W, target)) header += DISCOVERY_ROW;
  home_rect = {12, 6, target, target};
  reset_rect = {home_rect.x + target + 6, 6, target, target};
  redo_rect = {W - 12 - target, 6, target, target};
  undo_rect = {redo_rect.x - 4 - target, 6, target, target};

  // 5-6. The dock's depth and the table's room. Below a tall window's table the dock
  // takes only what its tray needs, so no band is left under the slots.
  one_page = screen_mode() != "sandbox" && screen_mode() != "world" && fits_one_page();
  TrayGrid tallest = tallest_grid(tray_kind(*this));
  // Beside the table the dock is wide enough, where the window allows, for each panel to
  // hold two finger-sized buttons (an operator and the equality).
  const double two_fingers = 3 * (2 * FINGER + 2 * FINGER_GAP);
  double depth = wide ? std::min(0.44 * W, std::max({0.28 * W, 4 * (target + 4), two_fingers}))
                      : std::min(0.56 * H, std::max(0.34 * H, 6 * (target + 4) + 16));
  if (!wide) depth = dock_depth_for(W - 24, depth, target, tallest);
  Rect room;
  if (wide) {
    room = {12, header, W - 24 - depth - 8, H - header - 12};
    dock = {room.x + room.w + 8, header, depth, room.h};
  } else {
    room = {12, header, W - 24, H - header - 12 - depth - 8};
    dock = {12, room.y + room.h + 8, room.w, depth};
  }
  // A window too small for the header leaves no room; keep the mapping finite.
  room.w = std::max(room.w, 1.0);
  room.h = std::max(room.h, 1.0);

  // 7-8. The table grows here only, by at least 30 % at a time, when the board reaches
  // beyond the table shown; then the mapping. The table shown reaches across the whole
  // room; the world's stays within its cap, where nothing of it may stand.
  auto map_table = [&] {
    scale_px = std::min(room.w / (2 * world_half.x), room.h / (2 * world_half.y));
    table_half = filled_half(world_half, scale_px, room.w, room.h);
    if (living())
      table_half = {std::min(table_half.x, WORLD_HALF_CAP.x),
                    std::min(table_half.y, WORLD_HALF_CAP.y)};
  };
  Vec2 wanted = world_extent();
  bool unset = world_half.x <= 0 || world_half.y <= 0;
  if (!unset) map_table();
  if (unset || outgrown(wanted)) {
    world_half = {std::max(wanted.x, 1.3 * world_half.x), std::max(wanted.y, 1.3 * world_half.y)};
    if (living())
      world_half = {std::min(world_half.x, WORLD_HALF_CAP.x),
                    std::min(world_half.y, WORLD_HALF_CAP.y)};
    map_table();
  }
  origin = {room.x + room.w / 2, room.y + room.h / 2};
  board = {origin.x - table_half.x * scale_px, origin.y - table_half.y * scale_px,
           2 * table_half.x * scale_px, 2 * table_half.y * scale_px};

  // 9. The three panels, then the rest of the dock.
  DockBands bands = dock_bands(dock.w, dock.h, target, tallest);
  double third = dock.w / 3;
  context.clear();
  for (int i = 0; i < 3; ++i)
    context.push_back({dock.x + i * third, dock.y, third - 4, bands.span});
  Rect rest = {dock.x, dock.y + bands.span + 6, dock.w, dock.h - bands.span - 6};

  // 10-11. Tabs and key slots.
  place_tray(rest, bands.tab_row);

  // 12. Menu buttons.
  menu_buttons.clear();
  place_home();
  double bw = std::min(W - 48, 420.0), bh = std::clamp(0.1 * H, 58.0, 84.0);
  Rect card = {(W - bw) / 2, header + 0.9 * bh, bw, bh};
  menu_buttons.push_back({"addition", card});
  speaker_rect = screen_mode() == "home" ? Rect{W - 70, 12, 58, 58} : Rect{};
  // The note stands at the top, as high as the music switch and clear of it.
  notice_rect = {};
  if (shows_notice()) {
    double right = W - 82, w = std::min(560.0, right - 12);
    if (w > 0) notice_rect = {std::max(12.0, std::min((W - w) / 2, right - w)), 12, w, 58};
  }

  // 13. The next button fills the bar between reset and undo.
  double next_x = reset_rect.x + reset_rect.w + 4;
  next_rect = {next_x, 6, std::max(0.0, undo_rect.x - 4 - next_x), target};

  // 14. The station map.
  place_station_map(card.y + card.h + 16);

  // 15-16. A kept gesture follows its table points to their new screen places.
  if (keep) {
    grab.set("start", Value(screen(start_at)));
    pointer = screen(pointer_at);
    session->admission.clear();
    preview = Value::map();
    preview_model.reset();
  }
  refresh();
  if (keep && grab.get("moving").as_bool()) motion(pointer);
}

bool Toy::outgrown(Vec2 wanted) const {
  const double ROUNDING = 1e-9;
  return wanted.x > table_half.x + ROUNDING || wanted.y > table_half.y + ROUNDING;
}

// The home screen's three buttons, under the emblem and title as the Part stacks them; a
// window too low for that stack puts the title on the left half and the buttons,
// stacked in the middle of the height, on the right.
void Toy::place_home() {
  const double W = size.x, H = size.y;
  double bw = std::min(W - 48, 420.0), bh = std::clamp(0.1 * H, 58.0, 84.0);
  bool stacked = H / 2 + 3 * bh + 34 <= H - 12 || !wide;
  if (stacked) {
    double bx = (W - bw) / 2;
    home_title = {bx, H / 2 - 2.75 * bh, bw, 2.53 * bh};
    menu_buttons.push_back({"world", {bx, H / 2 + 10, bw, bh}});
    menu_buttons.push_back({"sandbox", {bx, H / 2 + bh + 22, bw, bh}});
    menu_buttons.push_back({"challenges", {bx, H / 2 + 2 * bh + 34, bw, bh}});
    return;
  }
  bw = std::min(W / 2 - 36, 420.0);
  home_title = {W / 4 - bw / 2, (H - 2.53 * bh) / 2, bw, 2.53 * bh};
  double bx = 3 * W / 4 - bw / 2, top = (H - 3 * bh - 24) / 2;
  menu_buttons.push_back({"world", {bx, top, bw, bh}});
  menu_buttons.push_back({"sandbox", {bx, top + bh + 12, bw, bh}});
  menu_buttons.push_back({"challenges", {bx, top + 2 * bh + 24, bw, bh}});
}

void Toy::place_tray(Rect rest, double tab_row) {
  page_tabs.clear();
  bool sandbox = screen_mode() == "sandbox";
  slots.assign(sandbox ? std::size_t(KEY_COUNT) : 20, Rect{});
  TrayGrid grid = tray_grid(tray_kind(*this), page());
  if (grid.tabs > 0) {
    double share = rest.w / grid.tabs;
    for (int i = 0; i < grid.tabs; ++i)
      page_tabs.push_back({rest.x + i * share, rest.y, share - 4, tab_row - 2});
    rest = {rest.x, rest.y + tab_row + 4, rest.w, rest.h - tab_row - 4};
  }
  double cw = rest.w / grid.columns;
  double ch = std::min(cw, rest.h / grid.height_rows);
  for (std::size_t r = 0; r < grid.rows.size(); ++r)
    for (std::size_t c = 0; c < grid.rows[r].size(); ++c) {
      std::int64_t slot = grid.rows[r][c];
      if (slot < 0 || std::size_t(slot) >= slots.size()) continue;
      slots[std::size_t(slot)] = {rest.x + double(c) * cw, rest.y + double(r) * ch,
                                  std::max(0.0, cw - 4), std::max(0.0, ch - 4)};
    }
}

// The Part's map first; where its stops come out under a finger, the tight spacing, and
// then the "1 + 1" card moved into the header (the title left out) to give the rows its
// height. The first that gives finger-sized stops is kept, else the one with the largest.
void Toy::place_station_map(double top) {
  world_rows.clear();
  map_in_header = false;
  std::vector<std::int64_t> counts;
  for (const Value& w : worlds.items()) counts.push_back(std::int64_t(w.get("stations").size()));
  StationMapLayout map = station_map(counts, size.x, size.y, top);
  if (map.columns > 0 && map.stop < FINGER) {
    StationMapLayout tight = station_map(counts, size.x, size.y, top, true);
    if (tight.stop > map.stop) map = std::move(tight);
  }
  if (map.columns > 0 && map.stop < FINGER) {
    double header = target + 14;
    StationMapLayout low = station_map(counts, size.x, size.y, header + 8, true);
    double w = std::min(size.x - 2 * (target + 24), 420.0);
    if (low.stop > map.stop && w >= 3 * target) {
      map = std::move(low);
      map_in_header = true;
      for (Button& b : menu_buttons)
        if (b.name == "addition") b.rect = {(size.x - w) / 2, 6, w, target};
    }
  }
  std::size_t i = 0;
  for (const Value& w : worlds.items()) {
    world_rows.push_back({map.icons[i], std::string(w.get("icon").as_string())});
    const Value& list = w.get("stations");
    for (std::size_t j = 0; j < list.size() && j < map.stops[i].size(); ++j) {
      std::string_view id = list.at(j).get("id").as_string();
      if (!id.empty()) menu_buttons.push_back({std::string(id), map.stops[i][j]});
    }
    ++i;
  }
}

Rect Toy::menu_button(std::string_view name) const {
  for (const Button& b : menu_buttons)
    if (b.name == name) return b.rect;
  return Rect{};
}

}  // namespace tabrilo
