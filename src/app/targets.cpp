/*
 * Translates a target that describes something on screen into one the view can be given by id,
 * slot or table point, with an optional shift. `described` tells whether a target needs the state
 * record at all; `plain_target` then checks its fields and searches that record. The find
 * functions check a selector with selector_fault before reading its fields, keep the entries that
 * fit, and mostly leave the choice among them to `pick`. Failures travel back as text in Found and
 * end in `refused`. Nothing is kept between calls.
 */
#include "app/targets.h"

#include <cmath>
#include <optional>
#include <vector>

namespace tabrilo {

namespace {

using Json = nlohmann::ordered_json;

constexpr double AT_BAY = 0.3;  // table units: a root this close to a bay stands in it

// The names a target goes by; one of them names it, "by" and "carrying" only refine.
constexpr const char* NAMES[] = {"slot", "body", "root", "result", "button", "table", "bay", "key"};

// Either `item` is set or `error` says why not; callers test `item` first.
struct Found {
  std::optional<Json> item;  // the root, body or key found
  std::string error;
};

// Invalid UTF-8 is replaced because dump would otherwise throw, and this text goes into error
// messages that may quote arbitrary input.
std::string shown(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Null, a wrong length or a non-number gives no value, so callers can pass a missing field's null
// default straight in.
std::optional<Vec2> pair_of(const Json& j) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return {};
  return Vec2{j[0].get<double>(), j[1].get<double>()};
}

// Expects [x, y, width, height] and does not check it: [10, 20, 40, 60] gives (30, 50).
Vec2 middle(const Json& rect) {
  return {rect[0].get<double>() + rect[2].get<double>() / 2,
          rect[1].get<double>() + rect[3].get<double>() / 2};
}

// The field checks of a selector: every key known, each of its type.
std::string selector_fault(const Json& s,
                           std::initializer_list<std::pair<const char*, char>> known) {
  if (!s.is_object()) return "a selector is an object, such as {\"label\": \"3\"}";
  // The letters stand for string, boolean, integer and, for 'r', a root given by id or by its own
  // selector. The inside of that nested selector is checked later, by find_root. A type still 0
  // after the lookup means an unknown key.
  for (auto& [key, value] : s.items()) {
    char type = 0;
    for (auto& [name, t] : known)
      if (key == name) type = t;
    bool fits = (type == 's' && value.is_string()) || (type == 'b' && value.is_boolean()) ||
                (type == 'i' && value.is_number_integer()) ||
                (type == 'r' && (value.is_number_integer() || value.is_object()));
    if (!type) return "\"" + key + "\" is no field of this selector";
    if (!fits) return "\"" + key + "\" has the wrong type";
  }
  return {};
}

// The nth of the matches (from the end when negative).
Found pick(const std::vector<Json>& matches, const Json& selector, const char* what) {
  // With three matches, nth -1 becomes 2, the last one; 3 and -4 fall outside and are refused. The
  // message then adds how many did match, which tells a bad nth from a selector that fits nothing.
  long long nth = selector.value("nth", 0LL);
  long long count = static_cast<long long>(matches.size());
  long long at = nth < 0 ? count + nth : nth;
  if (at < 0 || at >= count)
    return {{},
            std::string("no ") + what + " matches " + shown(selector) +
                (count ? " (" + std::to_string(count) + " do)" : "")};
  return {matches[static_cast<std::size_t>(at)], {}};
}

// A root counts as in bay k if its own `bays` list says so, or if its table point lies less than
// AT_BAY away on both axes. A bay at [2, 1] takes a root at [2.2, 0.9]. The caller must pass a k
// that is a valid index into `goals`.
bool at_bay(const Json& root, const Json& goals, long long k) {
  for (const Json& b : root.value("bays", Json::array()))
    if (b.is_number_integer() && b.get<long long>() == k) return true;
  std::optional<Vec2> at = pair_of(root.value("table", Json()));
  std::optional<Vec2> bay = pair_of(goals[static_cast<std::size_t>(k)].value("table", Json()));
  return at && bay && std::abs(at->x - bay->x) < AT_BAY && std::abs(at->y - bay->y) < AT_BAY;
}

// With no goals this is false, so each root then counts as loose.
bool at_any_bay(const Json& root, const Json& goals) {
  for (std::size_t k = 0; k < goals.size(); ++k)
    if (at_bay(root, goals, static_cast<long long>(k))) return true;
  return false;
}

Found find_root(const Json& selector, const Json& state) {
  const Json roots = state.value("roots", Json::array());
  // A bare number is an id and must be handled before selector_fault, which refuses anything but
  // an object.
  if (selector.is_number_integer()) {
    for (const Json& r : roots)
      if (r.value("id", 0LL) == selector.get<long long>()) return {r, {}};
    return {{}, "no such root"};
  }
  std::string fault = selector_fault(selector, {{"label", 's'},
                                                {"loose", 'b'},
                                                {"bay", 'i'},
                                                {"closed", 'b'},
                                                {"moving", 'b'},
                                                {"nth", 'i'}});
  if (!fault.empty()) return {{}, fault};
  const Json goals = state.value("goals", Json::array());
  std::vector<Json> matches;
  for (const Json& r : roots) {
    // Fields combine with "and", and one left out of the selector filters nothing. A root lacking
    // a field is compared as if it held the default, "" or false.
    if (selector.contains("label") && r.value("label", "") != selector["label"]) continue;
    if (selector.contains("closed") && r.value("closed", false) != selector["closed"]) continue;
    if (selector.contains("moving") && r.value("moving", false) != selector["moving"]) continue;
    // `loose` means standing at no bay, so a root is dropped when the two booleans are equal.
    if (selector.contains("loose") && at_any_bay(r, goals) == selector["loose"].get<bool>())
      continue;
    if (selector.contains("bay")) {
      long long k = selector["bay"].get<long long>();
      // Negative bays count from the end: with four goals, -1 is bay 3. A number out of range
      // matches no root, so it ends as the ordinary "no root matches" error.
      if (k < 0) k += static_cast<long long>(goals.size());
      if (k < 0 || k >= static_cast<long long>(goals.size()) || !at_bay(r, goals, k)) continue;
    }
    matches.push_back(r);
  }
  return pick(matches, selector, "root");
}

Found find_body(const Json& selector, const Json& state) {
  // The id is passed on without being looked up, so an item here does not prove that such a body
  // exists.
  if (selector.is_number_integer()) return {Json{{"id", selector}}, {}};
  std::string fault = selector_fault(
      selector,
      {{"root", 'r'}, {"seam", 'b'}, {"symbol", 's'}, {"label", 's'}, {"nth", 'i'}, {"most", 's'}});
  if (!fault.empty()) return {{}, fault};
  std::string most = selector.value("most", "");
  if (!most.empty() && most != "left" && most != "right" && most != "up" && most != "down")
    return {{}, "\"most\" is \"left\", \"right\", \"up\" or \"down\""};
  std::vector<Json> roots;
  // A root selector narrows the search to that one root's bodies, and its own error is handed back
  // unchanged.
  if (selector.contains("root")) {
    Found root = find_root(selector["root"], state);
    if (!root.item) return root;
    roots.push_back(*root.item);
  } else {
    for (const Json& r : state.value("roots", Json::array())) roots.push_back(r);
  }
  std::vector<Json> matches;
  for (const Json& r : roots)
    for (const Json& b : r.value("bodies", Json::array())) {
      if (selector.contains("seam") && b.value("seam", false) != selector["seam"]) continue;
      if (selector.contains("symbol") && b.value("symbol", "") != selector["symbol"]) continue;
      if (selector.contains("label") && b.value("label", "") != selector["label"]) continue;
      matches.push_back(b);
    }
  if (!most.empty() && !matches.empty()) {
    // The body drawn furthest that way, whatever the order of its group's parts.
    auto reach = [&](const Json& b) {
      // Signs are turned so that a larger number always means further that way; drawn y grows
      // downwards, so "up" negates it. For "left", centres at x 10 and 50 become -10 and -50, and
      // the first wins.
      Vec2 c = middle(b["rect"]);
      return most == "left" ? -c.x : most == "right" ? c.x : most == "up" ? -c.y : c.y;
    };
    Json best = matches[0];
    // The strict comparison keeps the earliest body on a tie. This path returns without `pick`, so
    // `nth` plays no part beside `most`.
    for (const Json& b : matches)
      if (reach(b) > reach(best)) best = b;
    return {best, {}};
  }
  return pick(matches, selector, "body");
}

Found find_key(const Json& selector, const Json& state) {
  std::string fault =
      selector_fault(selector, {{"symbol", 's'}, {"label", 's'}, {"kind", 's'}, {"nth", 'i'}});
  if (!fault.empty()) return {{}, fault};
  const Json slots = state.value("slots", Json::object());
  std::vector<Json> matches;
  const Json keys = state.value("keys", Json::object());
  // The member names of `keys` are slot numbers written as text. They must be decimal, as stoll
  // throws on anything else, and the answer is a plain slot target.
  for (auto& [slot, key] : keys.items()) {
    if (!slots.contains(slot)) continue;  // on another page of the tray
    bool fits = true;
    for (const char* field : {"symbol", "label", "kind"})
      fits = fits && (!selector.contains(field) || key.value(field, "") == selector[field]);
    if (fits) matches.push_back(Json{{"slot", std::stoll(slot)}});
  }
  return pick(matches, selector, "key shown");
}

// Where the body's root, held by that body, must be dropped to stand centred on the point:
// the body's centre less the middle of the root's drawn extent.
std::optional<Vec2> held_off_centre(const Json& body_id, const Json& state) {
  for (const Json& r : state.value("roots", Json::array())) {
    const Json bodies = r.value("bodies", Json::array());
    // The extent must cover every body of the root, so `grasp` is tested only after the inner
    // loop. For rects [0, 0, 40, 40] and [40, 0, 40, 40] the middle is (40, 20); held by the
    // second, whose centre is (60, 20), the shift is (20, 0).
    std::optional<Vec2> grasp;
    // The bounds start inside out so that the first rect replaces all four.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Json& b : bodies) {
      const Json& rect = b["rect"];
      if (b.value("id", 0LL) == body_id.get<long long>()) grasp = middle(rect);
      x0 = std::min(x0, rect[0].get<double>());
      y0 = std::min(y0, rect[1].get<double>());
      x1 = std::max(x1, rect[0].get<double>() + rect[2].get<double>());
      y1 = std::max(y1, rect[1].get<double>() + rect[3].get<double>());
    }
    if (grasp) return Vec2{grasp->x - (x0 + x1) / 2, grasp->y - (y0 + y1) / 2};
  }
  return {};
}

PlainTarget refused(std::string error) { return {false, {}, {}, std::move(error)}; }

}  // namespace

// {"body": 7} is plain already, while {"body": {"label": "3"}} has to be searched for. `carrying`
// needs no test of its own, since it is accepted only beside `bay`.
bool described(const Json& target) {
  if (!target.is_object()) return false;
  if (target.contains("by") || target.contains("bay") || target.contains("key")) return true;
  for (const char* name : {"body", "root", "result"})
    if (target.contains(name) && target[name].is_object()) return true;
  return false;
}

PlainTarget plain_target(const Json& target, const Json& state) {
  if (!target.is_object()) return refused("a point is [x, y] or a target");
  std::string name;
  // Exactly one key may name the thing, in whatever order the keys come. `by` refines any name,
  // `carrying` only a bay.
  for (auto& [key, value] : target.items()) {
    bool naming = false;
    for (const char* n : NAMES) naming = naming || key == n;
    if (naming && !name.empty()) return refused("a target names one thing, such as {\"slot\": 3}");
    if (naming)
      name = key;
    else if (key != "by" && !(key == "carrying" && target.contains("bay")))
      return refused("\"" + key + "\" refines no target here");
  }
  if (name.empty()) return refused("a target names one thing, such as {\"slot\": 3}");

  // The named part alone is copied, so refinements never reach the answer's target. A slot, a
  // button or a numeric id passes through as it stands; the branches below replace the rest.
  PlainTarget out{true, Json{{name, target[name]}}, {}, {}};
  const Json& what = target[name];
  if (name == "root" && what.is_object()) {
    Found root = find_root(what, state);
    if (!root.item) return refused(root.error);
    out.target = Json{{"root", (*root.item)["id"]}};
  } else if (name == "result" && what.is_object()) {
    // A result is addressed by the id of its root, so the search is the same as for a root.
    Found root = find_root(what, state);
    if (!root.item) return refused(root.error);
    out.target = Json{{"result", (*root.item)["id"]}};
  } else if (name == "body" && what.is_object()) {
    Found body = find_body(what, state);
    if (!body.item) return refused(body.error);
    out.target = Json{{"body", (*body.item)["id"]}};
  } else if (name == "key") {
    Found key = find_key(what, state);
    if (!key.item) return refused(key.error);
    out.target = *key.item;
  } else if (name == "bay") {
    const Json goals = state.value("goals", Json::array());
    if (!what.is_number_integer()) return refused("a bay is named by its number");
    long long k = what.get<long long>();
    if (k < 0) k += static_cast<long long>(goals.size());
    if (k < 0 || k >= static_cast<long long>(goals.size())) return refused("no such bay");
    // A bay becomes the table point of its goal, so nothing after this needs to know about bays.
    out.target = Json{{"table", goals[static_cast<std::size_t>(k)]["table"]}};
    if (target.contains("carrying")) {
      Found body = find_body(target["carrying"], state);
      if (!body.item) return refused(body.error);
      // Dropping the held body exactly on the bay would leave its root off centre; this shift
      // makes up the difference. It also catches a numeric body id that no root holds.
      std::optional<Vec2> off = held_off_centre((*body.item)["id"], state);
      if (!off) return refused("the carried body is not drawn");
      out.shift = *off;
    }
  }
  if (target.contains("by")) {
    std::optional<Vec2> by = pair_of(target["by"]);
    if (!by) return refused("\"by\" is [dx, dy] in table units");
    // Converts table units to the units of the shift: at a scale of 80, [0.5, -1] adds (40, -80).
    // It is added to what `carrying` set, so the two work together.
    double scale = state.value("scale_px", 0.0);
    out.shift = Vec2{out.shift.x + by->x * scale, out.shift.y + by->y * scale};
  }
  return out;
}

}  // namespace tabrilo
