// layout.h: the pure geometry behind the view's layout: which key slots each tray page
// shows in which grid, and where the station map puts its worlds and stops. `Toy::layout`
// (layout.cpp) places these into the window; the functions here take plain numbers and
// answer plain rectangles, so they are tested without a view.
//
// Sections: tray grids · the station map.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "surface/view/rects.h"
#include "value/value.h"

namespace tabrilo {

// ---- tray grids --------------------------------------------------------------------

// What the tray shows on one page: the tabs above the grid, the grid's columns, how many
// rows share its height, and the slot numbers row by row.
struct TrayGrid {
  int tabs = 0;         // page tabs above the grid (0: none)
  int columns = 4;      // cells per row; a cell is rest width / columns wide
  int height_rows = 4;  // a cell is min(its width, rest height / height_rows) high
  std::vector<std::vector<std::int64_t>> rows;  // slot numbers, row by row
};

// The kind of tray a mode has.
enum class TrayKind { sandbox, world, one_page, paged };

// The grid of a tray kind on `page` (the sandbox's 0 to 2, a paged tray's 0 or 1).
TrayGrid tray_grid(TrayKind kind, std::int64_t page);

// ---- the station map ---------------------------------------------------------------

// Where each world's icon and each of its stops lie.
struct StationMapLayout {
  int columns = 0;                            // the column count chosen (0: nothing to place)
  double row_height = 0, icon = 0, stop = 0;  // pixels
  std::vector<Rect> icons;                    // one per world
  std::vector<std::vector<Rect>> stops;       // per world, one per station
};

// The map of worlds holding `counts[i]` stations each, in a view W × H whose map starts at
// `top`. Up to three columns; the count giving the largest stops wins. When no world holds
// a station there is nothing to lay out: every icon and stop list is empty.
StationMapLayout station_map(const std::vector<std::int64_t>& counts, double W, double H,
                             double top);

}  // namespace tabrilo
