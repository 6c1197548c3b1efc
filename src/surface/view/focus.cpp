/*
 * Builds the list of things the keyboard can focus from the view's mode and rectangles.
 * named_buttons gathers the buttons of the current mode, focusables sorts them into regions and
 * adds the bodies and slots, and focused_thing looks up the view's focus id in that list. Nothing
 * is cached here: each call reads the view afresh, so its answer follows the current layout.
 */
#include "surface/view/focus.h"

#include <algorithm>

#include "surface/view/rects.h"

namespace tabrilo {

namespace {

Vec2 middle(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// Goes by the name alone, so the names settled in named_buttons decide the region; a name that
// matches no case falls to the bar.
Region region_of(std::string_view button) {
  if (button.rfind("panel:", 0) == 0 || button == "equality") return Region::dock;
  if (button.rfind("page:", 0) == 0) return Region::tray;
  return Region::bar;
}

}  // namespace

std::vector<Toy::Button> named_buttons(const Toy& v) {
  std::vector<Toy::Button> named;
  const std::string& mode = v.screen_mode();
  if (mode != "home") named.push_back({"", v.home_rect});
  if (mode == "home") {
    named.push_back({"", v.notice_rect});
    named.push_back({"", v.speaker_rect});
    for (std::string_view name : {"world", "sandbox", "challenges"})
      named.push_back({"", v.menu_button(name)});
  } else if (mode == "challenges") {
    named.push_back({"", v.menu_button("addition")});
    for (const Value& id : v.station_order().items())
      named.push_back({"", v.menu_button(id.as_string())});
  } else if (v.playable()) {
    named.push_back({"", v.undo_rect});
    named.push_back({"", v.redo_rect});
    named.push_back({"", v.reset_rect});
    // Listed only while button_at answers at its middle. The fixed name keeps the duplicate check
    // below from dropping it when that answer equals the home button's.
    if (!v.button_at(middle(v.next_rect)).empty()) named.push_back({"next", v.next_rect});
    for (Rect r : v.page_tabs) named.push_back({"", r});
    static constexpr std::string_view PANELS[] = {"panel:value", "panel:operator", "panel:result"};
    for (std::size_t i = 0; i < 3 && i < v.context.size(); ++i)
      named.push_back({std::string(PANELS[i]), v.context[i]});
    named.push_back({"equality", v.equality_rect()});
  }
  std::vector<Toy::Button> out;
  for (Toy::Button& b : named) {
    if (!has_area(b.rect)) continue;
    // An empty name means button_at is asked what lies at the rectangle's middle; where it answers
    // nothing, the entry is left out.
    if (b.name.empty()) b.name = v.button_at(middle(b.rect));
    if (b.name.empty()) continue;
    bool seen = false;
    for (const Toy::Button& o : out) seen = seen || o.name == b.name;
    // Names become focus ids, so the first rectangle with a name wins and later ones are dropped.
    if (!seen) out.push_back(std::move(b));
  }
  return out;
}

std::vector<Focusable> focusables(const Toy& view) {
  // Buttons are filed before the slots are added, which puts the page tabs ahead of the slots in
  // the tray.
  std::vector<Focusable> bar, table, dock, tray;
  for (const Toy::Button& b : named_buttons(view)) {
    Focusable f{region_of(b.name), "button:" + b.name, b.rect, middle(b.rect)};
    if (b.name == "equality") f.id = "equality";
    if (b.name.rfind("panel:", 0) == 0) f.id = b.name;
    (f.region == Region::dock ? dock : f.region == Region::tray ? tray : bar).push_back(f);
  }
  if (view.playable()) {
    for (const Value& g : view.geometry.items()) {
      Rect r = view.rect(g);
      if (!has_area(r)) continue;
      std::string id = "body:" + std::to_string(g.get("node").get("id").as_int());
      // Repeat 0 keeps the plain id; the suffix tells the other repeats of one node apart.
      if (g.get("repeat").as_int() != 0) id += "#" + std::to_string(g.get("repeat").as_int());
      table.push_back({Region::table, id, r, middle(r)});
    }
    // Reading order: rows of bodies whose middles lie within half a block, left to right.
    const double row = 0.5 * view.scale_px;
    std::stable_sort(table.begin(), table.end(), [row](const Focusable& a, const Focusable& b) {
      if (std::abs(a.at.y - b.at.y) > row) return a.at.y < b.at.y;
      return a.at.x < b.at.x;
    });
    for (std::size_t i = 0; i < view.slots.size(); ++i)
      if (has_area(view.slots[i]))
        tray.push_back(
            {Region::tray, "slot:" + std::to_string(i), view.slots[i], middle(view.slots[i])});
  }
  std::vector<Focusable> out;
  for (auto* part : {&bar, &table, &dock, &tray}) out.insert(out.end(), part->begin(), part->end());
  return out;
}

std::optional<Focusable> focused_thing(const Toy& view) {
  if (view.focus.empty()) return std::nullopt;
  for (Focusable& f : focusables(view))
    if (f.id == view.focus) return f;
  return std::nullopt;
}

}  // namespace tabrilo
