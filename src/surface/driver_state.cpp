// driver_state.cpp: the view as the automation driver sees it: the state record of every
// field a script checks, and where each target a script may name lies on screen.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "surface/hints/hint.h"
#include "surface/view/focus.h"
#include "surface/view/layout.h"
#include "surface/view/toy.h"

namespace tabrilo {

namespace {

Value rect_list(Rect r) { return Value::list({Value(r.x), Value(r.y), Value(r.w), Value(r.h)}); }
Value point_list(Vec2 p) { return Value::list({Value(p.x), Value(p.y)}); }
Vec2 middle(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

std::int64_t id_of(const Value& n) { return n.get("id").as_int(); }

// An empty quantity goes out as a null value rather than a made-up number; otherwise the exact
// pair is kept, so n = 3 and d = 4 gives [3, 4] and no rounding enters a script's check.
Value measure_of(Model& m, const Value& n) {
  Rational q = measure(m, n);
  if (q.empty()) return Value();
  return Value::list({Value(q.n), Value(q.d)});
}

// The first kind that applies, in the order the driver's manual lists them.
std::string_view key_kind(const Value& k) {
  // The order of the tests decides the answer when a key carries several fields: one with both
  // "share" and "shape" is a "mark", because the marks are tried first. Moving a test changes the
  // kind that scripts see.
  for (std::string_view mark : {"record", "stop", "flag", "share", "import"})
    if (k.has(mark)) return "mark";
  if (k.has("collection")) return "collection";
  if (k.has("challenge")) return "challenge";
  if (k.has("shape")) return "shape";
  if (is_material(k)) return "material";
  if (is_transform(k)) return "transform";
  if (k.has("motion")) return "motion";
  if (is_operator(k)) return "operator";
  if (is_variable(k)) return "variable";
  if (is_group(k)) return "group";
  // A key that passes none of the tests above is reported as a plain value, so the result is never
  // an empty string.
  return "value";
}

// The bounds test stands before the element access, so an index past the end is simply not shown.
// `state` and `locate` both ask here, which keeps the slots a script reads the same as those it
// can target.
bool shown_slot(const Toy& v, std::size_t i) {
  return v.playable() && i < v.slots.size() && has_area(v.slots[i]);
}

}  // namespace

Value Toy::state() const {
  Model m = model();  // a copy: observing fills caches, and the state changes nothing
  Value out = Value::map();
  out.set("mode", Value(screen_mode()));
  out.set("playable", Value(playable()));
  out.set("page", Value(page()));
  // Sizes are rounded to the nearest whole number, so a width of 1023.6 is reported as 1024.
  out.set("size", Value::list({Value(std::int64_t(std::lround(size.x))),
                               Value(std::int64_t(std::lround(size.y)))}));
  out.set("scale_px", Value(scale_px));
  out.set("store", Value(session->store));
  out.set("save_failed", Value(save_failed()));
  out.set("progress_damaged", Value(session->progress_damaged));
  out.set("rescue_copy", Value(session->rescue_copy));
  out.set("music_on", Value(music_on()));
  // Only string keys of the two maps are copied; entries under another type of key are passed
  // over.
  Value solved_ids = Value::list(), earned_ids = Value::list();
  for (const MapEntry& e : solved().entries())
    if (e.key.is_string()) solved_ids.push(Value(e.key.as_string()));
  for (const MapEntry& e : earned().entries())
    if (e.key.is_string()) earned_ids.push(Value(e.key.as_string()));
  out.set("solved", solved_ids);
  out.set("earned", earned_ids);
  out.set("goal_ready", Value(goal_ready()));
  out.set("history", Value::map({{"past", Value(std::int64_t(past().size()))},
                                 {"future", Value(std::int64_t(future().size()))}}));
  out.set("collections", Value(std::int64_t(collections().size())));
  out.set("selected", Value(selected));
  out.set("selected_part", Value(id_of(selected_part)));
  out.set("selected_seam", Value(id_of(selected_seam)));
  out.set("selected_key", Value(selected_key));
  out.set("material_armed", Value(material_armed));
  out.set("record_target", Value(record_target));

  // The train goals, and which roots occupy them.
  Value goals = Value::list();
  // Runs parallel to the train's goals: entry i is the id of the root occupying goal i, or 0 when
  // the bay is empty. The push must happen for every goal, since the position alone later gives
  // the bay number.
  std::vector<std::int64_t> occupants;
  for (const Value& goal : train_goal().items()) {
    Value occupant = session->goal_occupant(goal, m);
    std::int64_t who = id_of(occupant.get("node"));
    occupants.push_back(who);
    goals.push(Value::map({{"table", point_list(goal.get("pos").as_vec2())},
                           {"quantity", goal.get("quantity")},
                           {"asset", goal.get("asset")},
                           {"shape", goal.get("shape")},
                           {"ready", Value(who != 0)}}));
  }

  Value roots = Value::list();
  for (const Value& r : m.roots.items()) {
    const Value& n = r.get("node");
    std::int64_t id = id_of(n);
    Value bays = Value::list();
    // Turns the occupants round from goal to root: with occupants {0, 7}, root 7 gets bays [1] and
    // the empty bay is listed under no root.
    for (std::size_t i = 0; i < occupants.size(); ++i)
      if (occupants[i] == id) bays.push(Value(std::int64_t(i)));
    Value bodies = Value::list();
    for (const Value& g : geometry.items()) {
      // The geometry holds the entries of all the roots together, so it is filtered afresh for
      // each one; `bodies` keeps the geometry's order.
      if (g.get("root").as_int() != id) continue;
      const Value& b = g.get("node");
      // A seam reports its symbol and an empty label, any other body the reverse. Both fields are
      // present either way, so a script can read them without first testing `seam`.
      bool is_seam = g.get("seam").as_bool();
      bodies.push(Value::map({{"id", Value(id_of(b))},
                              {"seam", Value(is_seam)},
                              {"symbol", Value(is_seam ? symbol(b) : std::string())},
                              {"label", Value(is_seam ? std::string() : label(m, b))},
                              {"rect", rect_list(rect(g))}}));
    }
    // A root that is not a group counts as closed without asking `exposure_closed`; a group is
    // closed according to the folded set of the copied model.
    roots.push(Value::map({{"id", Value(id)},
                           {"table", point_list(r.get("pos").as_vec2())},
                           {"label", Value(label(m, n))},
                           {"measure", measure_of(m, n)},
                           {"closed", Value(!is_group(n) || exposure_closed(id, m.folded, false))},
                           {"complete", Value(complete(n))},
                           {"moving", Value(moving_in(n))},
                           {"goal", Value(n.has("goal"))},
                           {"bays", bays},
                           {"bodies", bodies}}));
  }
  out.set("roots", roots);

  Value key_records = Value::map();
  for (const MapEntry& e : keys().entries()) {
    // Keys that are not whole numbers and empty values are left out, so a missing number in `keys`
    // means that there is no key to describe there.
    if (!e.key.is_int() || e.value.size() == 0) continue;
    const Value& k = e.value;
    // The slot number becomes a string because it is used as a map key here. An operator has its
    // symbol as both `label` and `symbol`; other keys have an empty `symbol`.
    key_records.set(std::to_string(e.key.as_int()),
                    Value::map({{"kind", Value(key_kind(k))},
                                {"label", Value(is_operator(k) ? symbol(k) : label(m, k))},
                                {"symbol", Value(is_operator(k) ? symbol(k) : std::string())},
                                {"measure", measure_of(m, k)},
                                {"goal", Value(k.has("goal"))}}));
  }
  out.set("keys", key_records);

  Value slot_rects = Value::map();
  // Hidden slots are omitted but the rest keep their own numbers: if only slots 0 and 2 are shown,
  // the keys are "0" and "2". The same numbers work as the "slot" target of `locate`.
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (shown_slot(*this, i)) slot_rects.set(std::to_string(i), rect_list(slots[i]));
  out.set("slots", slot_rects);
  Value buttons = Value::map();
  for (const Button& b : named_buttons(*this)) buttons.set(b.name, rect_list(b.rect));
  out.set("buttons", buttons);
  // The table's panel on a playable screen, so that a check can tell it from the dock and
  // the top bar.
  out.set("board", playable() ? rect_list(board) : Value());

  // The goals were gathered whatever the screen, because the roots' bays need the occupants;
  // outside a station an empty list is reported instead.
  out.set("goals", is_station() ? goals : Value::list());
  Value tool = station().get("tool");
  if (is_station() && tool.is_map() && tool.size() > 0) {
    // The area's corner goes through `screen`, which applies the view's placement, while its width
    // and height need only the scale: at 60 pixels per unit, a width of 3 becomes 180.
    Rect a = machine_area();  // table units
    Vec2 corner = screen({a.x, a.y});
    out.set(
        "machine",
        Value::map({{"tokens", Value(std::int64_t(session->tool_tokens.size()))},
                    {"results", tool_results()},
                    {"ok", Value(tool_ok())},
                    {"rect", rect_list({corner.x, corner.y, a.w * scale_px, a.h * scale_px})}}));
  } else {
    out.set("machine", Value());
  }

  Value found = Value::list();
  if (screen_mode() == "addition") {
    std::vector<std::string> tokens;
    for (const MapEntry& e : keys().entries()) tokens.push_back(discovery(e.value));
    // Walking the fixed list, not the keys, gives an order that doesn't depend on where the keys
    // lie, and two keys with the same token add it only once per listed name.
    for (std::string_view t : DISCOVERIES)
      if (std::find(tokens.begin(), tokens.end(), t) != tokens.end()) found.push(Value(t));
  }
  out.set("discoveries", found);

  // Of a pending preview only the operation is reported; without an "op" the field is null.
  out.set("preview", preview.has("op") ? Value::map({{"op", preview.get("op")}}) : Value());
  Value hint = Value::list();
  for (Vec2 p : shown_hint(*this)) hint.push(point_list(p));
  out.set("hint", hint);
  // A negative x means that no drop is marked as refused; `draw` uses the same test for its cross.
  out.set("refused", refused.x < 0 ? Value() : point_list(refused));
  std::optional<Focusable> thing = focused_thing(*this);
  out.set("focus",
          thing ? Value::map({{"id", thing->id}, {"rect", rect_list(thing->rect)}}) : Value());
  out.set("carrying", finger == KEYBOARD_ID);
  out.set("spoken", spoken);
  out.set("reduced_motion", reduced_motion);
  // An empty outcome is reported as null, so a script can tell "nothing has happened" from an
  // outcome whose flags are all false.
  if (outcome.size() > 0) {
    const Value& plan = outcome.get("plan");
    out.set("outcome",
            Value::map({{"op", plan.get("op")},
                        {"changed", Value(outcome.get("changed").as_bool())},
                        {"completed", Value(outcome.get("completed").as_bool())},
                        {"discovered", Value(outcome.get("discovered").as_string())},
                        {"fresh", Value(outcome.get("fresh").as_bool())},
                        {"appeared", Value(std::int64_t(outcome.get("appeared").size()))}}));
  } else {
    out.set("outcome", Value());
  }
  out.set("sounds", sound_log);
  // The log is emptied once it has been handed over, so each sound appears in one record only and
  // a second call straight after reports none. This is the one piece of the view's own record that
  // the method clears, despite being const.
  sound_log = Value::list();
  return out;
}

// A smaller query than `state`: it reads the same buttons but leaves the sound log alone, so
// calling it between two checks loses no sounds.
Value Toy::labels() const {
  Value buttons = Value::map();
  for (const Button& b : named_buttons(*this)) buttons.set(b.name, rect_list(b.rect));
  return Value::map({{"playable", playable()}, {"buttons", buttons}});
}

// The first recognised field decides, in the order slot, body or root, result, button, table;
// further fields are ignored. Success carries a screen point, failure a message for the script's
// writer.
Located Toy::locate(const Value& target) const {
  if (target.has("slot")) {
    const Value& s = target.get("slot");
    if (!s.is_int()) return {false, {}, "\"slot\" is a slot number"};
    std::int64_t i = s.as_int();
    if (i < 0 || !shown_slot(*this, std::size_t(i))) return {false, {}, "no such slot"};
    return {true, middle(slots[std::size_t(i)]), {}};
  }
  if (target.has("body") || target.has("root")) {
    // When a target names both, the root wins.
    bool by_root = target.has("root");
    const Value& want = target.get(by_root ? "root" : "body");
    if (!want.is_int()) return {false, {}, "a body or root is named by its id"};
    for (const Value& g : geometry.items()) {
      std::int64_t id = by_root ? g.get("root").as_int() : id_of(g.get("node"));
      // The first matching entry in the geometry's order is taken. For a root this is the middle
      // of one of its bodies, not the middle of the whole construction, so the point lies on
      // something that can be pressed.
      if (id == want.as_int()) return {true, middle(rect(g)), {}};
    }
    return {false, {}, by_root ? "no such root" : "no such body"};
  }
  if (target.has("result")) {
    const Value& want = target.get("result");
    if (!want.is_int()) return {false, {}, "a result is named by its root's id"};
    // Only the selected root's result is shown, in the value panel.
    for (const Value& r : group_results().items())
      if (r.get("root").as_int() == want.as_int())
        return {true, middle(r.get("rect").as_rect()), {}};
    return {false, {}, "no such result"};
  }
  if (target.has("button")) {
    const Value& want = target.get("button");
    if (!want.is_string()) return {false, {}, "a button is named by a string"};
    for (const Button& b : named_buttons(*this))
      if (b.name == want.as_string()) return {true, middle(b.rect), {}};
    return {false, {}, "no such button"};
  }
  if (target.has("table")) {
    const Value& t = target.get("table");
    // The length is tested before the elements are read, so a list that is too short gets the
    // message.
    if (!t.is_list() || t.size() != 2 || !t.at(0).is_number() || !t.at(1).is_number())
      return {false, {}, "\"table\" is [x, y] in table units"};
    // The point is converted without a test against the board, so a place outside the table is
    // still reported as found; scripts can use that to drop things off it.
    return {true, screen({t.at(0).as_number(), t.at(1).as_number()}), {}};
  }
  return {false, {}, "unknown target"};
}

}  // namespace tabrilo
