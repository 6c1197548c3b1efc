// menu.cpp: the home screen and the station map.
#include "surface/drawing/menu.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "session/construction_session.h"
#include "surface/drawing/frame.h"
#include "surface/drawing/render.h"
#include "surface/drawing/shapes.h"
#include "surface/view/layout.h"
#include "surface/view/toy.h"
#include "surface/view/words.h"

namespace tabrilo {

namespace {

constexpr Color LEFT_BLOCK = hex_color("#65c9df");
constexpr Color RIGHT_BLOCK = hex_color("#ffbd62");
constexpr Color TAGLINE = hex_color("#57767a");
constexpr Color MENU_BORDER = hex_color("#90b9b6");
constexpr Color WORLD_FILL = hex_color("#bde3e5");
constexpr Color MUTED = hex_color("#b55a50");
constexpr Color LAW_FOUND = hex_color("#a7d9ce");
constexpr Color LAW_BORDER = hex_color("#548c88");
constexpr Color LAW_MISSING = hex_color("#a9b7b4");
constexpr Color SUCCESS_INK = hex_color("#397a58");
constexpr Color SOLVED_STOP = hex_color("#a9d8c4");
constexpr Color NEXT_STOP = hex_color("#f2b84b");
constexpr Color NOTICE_FILL = hex_color("#fff3d6");
constexpr Color NOTICE_BORDER = hex_color("#e3b45c");
// The order fixes what each index of AdditionProgress::laws means, since both the lookup and the
// card walk this array by index. The strings are also compared with discovery tokens, so they must
// match those character for character.
constexpr std::array<std::string_view, 4> LAWS = {"+", "\u00d7", "\u2212", "\u00f7"};

// The menu button height: clamp(0.1 H, 58, 84).
double button_height(const Toy& v) { return std::clamp(0.1 * v.size.y, 58.0, 84.0); }
// Leaves 24 px free on either side until the band reaches 420 px: a window 400 px wide gives 352,
// one 800 px wide gives 420.
double band_width(const Toy& v) { return std::min(v.size.x - 48, 420.0); }
Rect band(const Toy& v, double y, double h) {
  double w = band_width(v);
  return {(v.size.x - w) / 2, y, w, h};
}

// Rewrites the view's speaker rectangle from the current window width at every draw, which keeps
// the switch 12 px from the top and right edges after a resize (70 - 58 = 12).
void speaker(Toy& v, Drawing& d) {
  v.speaker_rect = {v.size.x - 70, 12, 58, 58};
  Rect r = v.speaker_rect;
  Canvas& c = d.canvas;
  box(c, d.styles, r, PAPER, 12, EDGE);
  // A speaker: a small box and its cone, facing right.
  double cx = r.x + 0.36 * r.w, cy = r.y + r.h / 2, u = r.w / 58;
  c.fill_rect({cx - 11 * u, cy - 5 * u, 7 * u, 10 * u}, INK);
  std::vector<Vec2> cone = {{cx - 5 * u, cy - 5 * u},
                            {cx + 4 * u, cy - 12 * u},
                            {cx + 4 * u, cy + 12 * u},
                            {cx - 5 * u, cy + 5 * u}};
  c.fill_polygon(cone, INK);
  // Both arcs share this centre just right of the cone's mouth and open about 0.8 radians above
  // and below the horizontal. Music off keeps the same arcs in grey and adds a slash across them.
  Vec2 at{cx + 5 * u, cy};
  if (v.music_on()) {
    c.draw_arc(at, 7 * u, -0.8, 0.8, INK, 2.5);
    c.draw_arc(at, 13 * u, -0.8, 0.8, INK, 2.5);
  } else {
    c.draw_arc(at, 7 * u, -0.8, 0.8, LAW_MISSING, 2.5);
    c.draw_arc(at, 13 * u, -0.8, 0.8, LAW_MISSING, 2.5);
    c.draw_line({at.x + 2 * u, cy + 12 * u}, {at.x + 16 * u, cy - 12 * u}, MUTED, 3.5);
  }
}

// `text` broken into lines no wider than `room` at `fs` pixels, word by word.
std::vector<std::string> wrapped(Canvas& c, std::string_view text, double fs, double room) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string word(text.substr(at, end - at));
    at = end + 1;
    std::string longer = line.empty() ? word : line + " " + word;
    // The test for an empty line lets a word wider than `room` stand on a line of its own and run
    // over; without it an empty line would be pushed ahead of that word.
    if (!line.empty() && c.measure_text(longer, fs) > room) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The note for the grown-up on a damaged progress file, with a cross that says a press
// closes it. Its two sentences take a line each where the window is wide enough and
// wrap where it is not; the note grows downwards to hold them.
void notice(Toy& v, Drawing& d) {
  // A reference, not a copy: the height worked out below stays in the view's rectangle after
  // drawing, while x, y and width are taken as the layout set them.
  Rect& r = v.notice_rect;
  Canvas& c = d.canvas;
  const double cross = 16, pad = 9;
  // What is left for text after 14 px at both sides, the cross and a 12 px gap before it. A note
  // 320 px wide leaves 264, which is under 300 and so selects the 13 px letters.
  const double room = r.w - 28 - cross - 12;
  // A phone's narrow note takes smaller letters, so that it stays above the title.
  const double fs = room < 300 ? 13 : 15, line_h = 1.33 * fs;
  std::vector<std::pair<std::string, Color>> lines;
  for (const auto& [text, ink] :
       {std::pair{words("notice.unread"), INK}, std::pair{notice_second_line(v), TAGLINE}})
    for (std::string& l : wrapped(c, text, fs, room)) lines.emplace_back(std::move(l), ink);
  // At 15 px a line is 19.95 high, so two lines need 57.9 and get the minimum of 58, while three
  // need 77.85 and the note grows.
  r.h = std::max(58.0, 2 * pad + line_h * double(lines.size()));
  box(c, d.styles, r, NOTICE_FILL, 12, NOTICE_BORDER);
  // Centres the block of lines, which matters when the 58 px minimum is more than the text needs.
  double top = r.y + (r.h - line_h * double(lines.size())) / 2;
  for (std::size_t i = 0; i < lines.size(); ++i)
    c.draw_text(lines[i].first, {r.x + 14, top + line_h * double(i) + 0.72 * line_h}, fs,
                lines[i].second);
  Vec2 m{r.x + r.w - 14 - cross / 2, r.y + r.h / 2};
  double k = cross / 2;
  c.draw_line({m.x - k, m.y - k}, {m.x + k, m.y + k}, TAGLINE, 2.5);
  c.draw_line({m.x - k, m.y + k}, {m.x + k, m.y - k}, TAGLINE, 2.5);
}

// The emblem at the top of the title block `t` (see `Toy::home_title`).
void emblem(Toy& v, Drawing& d, Rect t) {
  // The side follows the tighter of width and height: a 400 by 800 window gives min(52, 76) = 52,
  // within the limits of 36 and 82.
  double W = v.size.x, H = v.size.y;
  double side = std::clamp(std::min(0.13 * W, 0.095 * H), 36.0, 82.0);
  double mid = t.x + t.w / 2, top = t.y;
  // The left block ends 3 px before the middle and the right one starts 3 px after it, so the seam
  // drawn at `mid` sits centred on the 6 px gap.
  double left = mid - side - 3;
  Model& m = d.model;
  Counter counter{m.next_id};
  Value a = Value::map({{"id", _next(counter)}, {"color", LEFT_BLOCK}});
  Value b = Value::map({{"id", _next(counter)}, {"color", RIGHT_BLOCK}});
  face(d, {left, top, side, side}, a);
  face(d, {left + side + 6, top, side, side}, b);
  seam(d, {mid, top + side / 2}, 0.34 * side, false, "+");
}

// Draws nothing when the layout gave `name` no area. The letter size comes from the common button
// height `h` rather than from the rectangle, so buttons drawn with the same `h` have equal
// lettering.
void menu_button_box(Toy& v, Drawing& d, std::string_view name, std::string_view text, Color fill,
                     double h) {
  Rect r = v.menu_button(name);
  if (!has_area(r)) return;
  box(d.canvas, d.styles, r, fill, 14, MENU_BORDER);
  centered(d.canvas, r, text, std::clamp(0.38 * h, 23.0, 31.0));
}

// Splits the card by fractions of its own size: the sum in the upper 57%, the law cells from 55%
// to 93% of the height, and the progress in the upper right corner.
void addition_card(Toy& v, Drawing& d, double h) {
  Rect card = v.menu_button("addition");
  if (!has_area(card)) return;
  Canvas& c = d.canvas;
  box(c, d.styles, card, PAPER, 14, MENU_BORDER);
  centered(c, {card.x, card.y, card.w, 0.57 * card.h}, "1 + 1", std::clamp(0.43 * h, 26.0, 38.0));
  AdditionProgress p = addition_progress(v);
  double cell = 0.12 * card.w;
  // Four cells of 0.12 take 0.48 of the width, leaving 0.26 at both sides: on a 400 px card the
  // cells are 48 px wide and start 104 px in.
  double left = card.x + (card.w - 4 * cell) / 2;
  double top = card.y + 0.55 * card.h, tall = 0.38 * card.h;
  double fs = std::clamp(0.29 * h, 18.0, 25.0);
  for (std::size_t i = 0; i < LAWS.size(); ++i) {
    Rect r{left + double(i) * cell, top, cell, tall};
    // The 2 px inset keeps the boxes of neighbouring found laws 4 px apart, as the cells
    // themselves touch.
    if (p.laws[i]) box(c, d.styles, grown(r, -2), LAW_FOUND, 6, LAW_BORDER);
    centered(c, r, LAWS[i], fs, p.laws[i] ? INK : LAW_MISSING);
  }
  std::string corner = progress_text(p);
  if (!corner.empty()) {
    Rect r{card.x + 0.8 * card.w, card.y, 0.18 * card.w, 0.55 * card.h};
    double cfs = p.solved ? std::clamp(0.34 * h, 18.0, 28.0) : std::clamp(0.24 * h, 14.0, 20.0);
    centered(c, r, corner, cfs, SUCCESS_INK);
  }
}

const Value& station_record(const Toy& v, std::string_view id) { return v.stations().get(id); }

}  // namespace

// ---- the screens -------------------------------------------------------------------

void menu(Toy& v, Drawing& d) {
  // Any mode other than "home" shows the map, so a new screen needs its own branch here.
  if (v.screen_mode() == "home")
    draw_home_screen(v, d);
  else
    draw_station_map(v, d);
}

void draw_home_screen(Toy& v, Drawing& d) {
  double h = button_height(v);
  // The title block starts where the Part puts the emblem, H / 2 − 2.75 h, unless a low
  // window moved it beside the buttons.
  Rect t = v.home_title;
  speaker(v, d);
  if (has_area(v.notice_rect)) notice(v, d);
  emblem(v, d, t);
  // Title and tagline hang below the emblem in multiples of the button height. With h = 70 the
  // title's box runs from 77 to 140 px below the block's top and the tagline's from 137.9 to about
  // 177.
  centered(d.canvas, {t.x, t.y + 1.1 * h, t.w, 0.9 * h}, "Tabrilo",
           std::clamp(0.65 * h, 32.0, 55.0));
  centered(d.canvas, {t.x, t.y + 1.97 * h, t.w, 0.56 * h}, "Build. Discover. Play.",
           std::clamp(0.24 * h, 15.0, 20.0), TAGLINE);
  menu_button_box(v, d, "world", "World", WORLD_FILL, h);
  menu_button_box(v, d, "sandbox", "Sandbox", PAPER, h);
  menu_button_box(v, d, "challenges", "Challenges", PAPER, h);
}

// The order of drawing is the stacking order: rails first, then the disc that marks the next stop,
// then the stops, so that a stop covers the middle of both.
void draw_station_map(Toy& v, Drawing& d) {
  double h = button_height(v);
  draw_home(d.canvas, d.styles, v.home_rect);
  Rect card = v.menu_button("addition");
  // A card moved into the header leaves no room for the title above it.
  if (!v.map_in_header)
    centered(d.canvas, band(v, card.y - 0.05 * h - 0.9 * h, 0.9 * h), "Challenges",
             std::clamp(0.45 * h, 26.0, 40.0));
  addition_card(v, d, h);
  for (const Toy::WorldRow& w : v.world_rows) world_icon(v, d, w.icon, w.kind);
  // Rails under each world's stops, one per map row of six.
  for (const Value& w : v.worlds.items()) {
    std::vector<Rect> stops;
    for (const Value& s : w.get("stations").items()) {
      Rect r = v.menu_button(s.get("id").as_string());
      // Stations without a rectangle are left out before the rows are cut, so they take no place
      // in a rail.
      if (has_area(r)) stops.push_back(r);
    }
    // Rows are cut by count, not by position, so the layout must place the stops in list order
    // with WRAP to a row. Eight stops give rails over 0 to 5 and 6 to 7.
    for (std::size_t first = 0; first < stops.size(); first += std::size_t(WRAP)) {
      std::size_t last = std::min(stops.size(), first + std::size_t(WRAP)) - 1;
      Rect a = stops[first], b = stops[last];
      double side = a.w;
      // The rail runs 0.6 of a side beyond the outer centres, so it shows 0.1 of a side past the
      // end stops; a row with one stop still gets a short rail.
      track(d.canvas, a.x + a.w / 2 - 0.6 * side, b.x + b.w / 2 + 0.6 * side, a.y + a.h / 2,
            0.5 * side);
    }
  }
  // Searched over the stations of all worlds in order, so at most one stop on the whole map is
  // marked.
  std::string next = next_stop(v.station_order(), v.solved());
  Rect at = v.menu_button(next);
  // A radius of 0.62 of the width reaches past the stop's half width: around a 50 px stop the disc
  // has radius 31 against 25, which leaves a ring of 6 px.
  if (!next.empty() && has_area(at)) d.canvas.fill_disc(center_of(at), 0.62 * at.w, NEXT_STOP);
  for (const Value& w : v.worlds.items()) {
    // Numbering starts again in every world and counts stations without a rectangle too, so a
    // hidden stop leaves a gap in the numbers.
    std::int64_t number = 1;
    for (const Value& s : w.get("stations").items())
      station_stop(v, d, s.get("id").as_string(), number++);
  }
}

// ---- the "1 + 1" card --------------------------------------------------------------

AdditionProgress addition_progress(const Toy& v) {
  AdditionProgress p;
  p.solved = v.solved().has("addition");
  // A set, because several keys may yield the same discovery and it must count once. With no
  // session record it stays empty, and the laws and the count stay at zero, whatever `solved`
  // says.
  std::set<std::string> tokens;
  if (const ModeRecord* record = find_record(v.sessions(), "addition"))
    for (const MapEntry& e : record->keys.entries()) tokens.insert(v.discovery(e.value));
  for (std::size_t i = 0; i < LAWS.size(); ++i) p.laws[i] = tokens.count(std::string(LAWS[i])) > 0;
  // Counts the goal's tokens that were found, so discoveries outside the goal do not raise the
  // number.
  for (std::string_view t : ADDITION_GOAL) p.found += tokens.count(std::string(t)) > 0 ? 1 : 0;
  return p;
}

std::string progress_text(const AdditionProgress& p) {
  // The tick wins over the count, so a solved playground shows no fraction even if some tokens are
  // absent.
  if (p.solved) return "\u2713";
  // The 10 is written out here rather than taken from ADDITION_GOAL, so the two must be changed
  // together.
  if (p.found > 0) return std::to_string(p.found) + "/10";
  return "";
}

// ---- stops -------------------------------------------------------------------------

std::string next_stop(const Value& station_order, const Value& solved) {
  // Follows the given order, not progress: with the first and third stations solved, the second is
  // returned.
  for (const Value& id : station_order.items())
    if (!solved.has(id.as_string())) return std::string(id.as_string());
  return "";
}

void station_stop(Toy& v, Drawing& d, std::string_view id, std::int64_t index) {
  Rect r = v.menu_button(id);
  if (!has_area(r)) return;
  bool solved = v.solved().has(id);
  Canvas& c = d.canvas;
  c.draw_texture(SEAM_TEXTURE, r, solved ? SOLVED_STOP : PAPER);
  const Value& record = station_record(v, id);
  // The engine takes the place of both tick and number, so on these stops solved or not shows in
  // the tint of the texture alone.
  if (id == "train" || record.get("payoff").as_bool()) {
    v.materials.draw(c, grown(r, -0.14 * r.w), Value::map({{"asset", "engine"}}));
  } else if (solved) {
    centered(c, r, "\u2713", 0.5 * r.h, SUCCESS_INK);
  } else {
    centered(c, r, std::to_string(index), 0.42 * r.h);
  }
}

}  // namespace tabrilo
