// layout.h: the pure geometry behind the view's layout: which key slots each tray page
// shows in which grid, how the dock shares its height between panels, tabs and slots,
// how far the table stretches into its room, and where the station map puts its worlds
// and stops. `Toy::layout` (layout.cpp) places these into the window; the functions here
// take plain numbers (logical pixels) and answer plain rectangles, so they are tested
// without a view.
//
// Sections: tray grids · the dock · the table · the station map.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "surface/view/rects.h"
#include "value/value.h"

namespace tabrilo {

inline constexpr double FINGER = 44;     // pixels: the least a press target measures either way
inline constexpr double FINGER_GAP = 4;  // pixels: the least room between two press targets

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
// The grid of the kind's page that needs the most rows, so the dock keeps one height
// whichever page is shown.
TrayGrid tallest_grid(TrayKind kind);

// ---- the dock ----------------------------------------------------------------------

// How a dock of `width` × `height` shares its height: the three panels on top (`span`
// high, then 6 px), the tab row when the grid has tabs (then 4 px), the slots below.
struct DockBands {
  double span = 0;     // the panels' height
  double tab_row = 0;  // the tab row's height; 0 without tabs
  double grid = 0;     // what is left for the slot grid
};

// The bands of a dock for `grid`: the panels are min(width / 3, max(target, 0.17 height))
// high and the tab row min(target + 4, 0.24 × what the panels leave), but not under
// FINGER + FINGER_GAP. When the grid's rows would be too low for a finger (under FINGER +
// FINGER_GAP), the tab row and then the panels give way, neither below that.
DockBands dock_bands(double width, double height, double target, const TrayGrid& grid);

// The least height, at most `most`, at which a dock `width` wide gives `grid` square
// cells: a tall window's dock takes only what its tray needs, and the table the rest.
double dock_depth_for(double width, double most, double target, const TrayGrid& grid);

// ---- the table ---------------------------------------------------------------------

// The half extent `half` drawn at `scale` pixels a unit, widened along the axis where the
// room (`room_w` × `room_h` pixels) has more space than it needs, so that the table fills
// its room instead of leaving a band beside or below it.
Vec2 filled_half(Vec2 half, double scale, double room_w, double room_h);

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
//
// `tight` is the arrangement for windows where the stops would come out under a finger:
// 12 px margins instead of 24, stops 4 px apart instead of 8, and the world icons giving
// way (down to 32 px) so that six stops of FINGER px fit a row.
StationMapLayout station_map(const std::vector<std::int64_t>& counts, double W, double H,
                             double top, bool tight = false);

}  // namespace tabrilo
