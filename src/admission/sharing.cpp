// sharing.cpp: encoding and decoding share codes, the soundness checks of outside
// definitions and challenges, and renewing ids.
#include "admission/sharing.h"

#include <cmath>
#include <optional>
#include <vector>

#include "admission/slots.h"
#include "model/relation.h"
#include "value/base64.h"
#include "value/serialize.h"

namespace tabrilo {

namespace {

// ---- values the type table cannot see into ----------------------------------------

const KnownKey* known(const Key& key) {
  // Null marks a key outside the table, which sound_definition treats as a refusal.
  for (const KnownKey& k : KNOWN)
    if (key.matches(k.key)) return &k;
  return nullptr;
}

// "+" and its stackings and reversals; "=" only as a whole law, since equalities never
// stack.
bool law_value(const Value& law, bool whole) {
  // The flag is true only for the outermost call, so "=" passes alone while ["=", "+"] fails and
  // ["+", "+"] passes.
  if (law.is_string()) return law.as_string() == "+" || (whole && law.as_string() == "=");
  if (law.is_list())
    return law.size() == 2 && law_value(law.at(0), false) && law_value(law.at(1), false);
  // The size test leaves room for `forward` and `port` alone, so an extra entry is refused.
  if (!law.is_map() || law.size() != 2 || !law.has("forward")) return false;
  const Value& port = law.get("port");
  return port.is_int() && (port.as_int() == 0 || port.as_int() == 1) &&
         law_value(law.get("forward"), false);
}

// A rational stored as the game stores one: [n, d] in lowest terms and in range.
bool rational_value(const Value& v) {
  // Writing the rational back and comparing exposes other spellings of the same number: [2, 4] is
  // refused because its lowest terms are [1, 2].
  Rational q = Relation::read_rational(v);
  return !q.empty() && Relation::to_value(q) == v;
}

bool channels(const Value& v) {
  if (v.size() != 3) return false;
  for (const Value& c : v.items())
    if (!rational_value(c)) return false;
  return true;
}

bool form_value(const Value& v) {
  if (Relation::read_form(v).empty()) return false;
  // A form that can be read may still hold coefficients in another spelling, so each one must also
  // pass the exact test.
  for (const MapEntry& e : v.entries())
    if (!rational_value(e.value)) return false;
  return true;
}

// The finite test also refuses NaN and infinities, and the limit applies to both signs.
bool coordinate(double x) { return std::isfinite(x) && std::fabs(x) <= COORDINATE_LIMIT; }

bool point(const Value& p) {
  return p.is_list() && p.size() == 2 && p.at(0).is_number() && p.at(1).is_number() &&
         coordinate(p.at(0).as_number()) && coordinate(p.at(1).as_number());
}

bool motion_value(const Value& m) {
  const Value& path = m.get("path");
  if (!path.is_list() || !m.get("period").is_number() ||
      !std::isfinite(m.get("period").as_number()))
    return false;
  for (const Value& p : path.items())
    if (!point(p)) return false;
  return true;
}

bool shape_name(std::string_view s) {
  return s == "rect" || s == "ellipse" || s == "polygon" || s == "path";
}

// The values inside a definition that other parts of the game read as numbers, colours,
// forms and motions. A key holding anything else is refused whole rather than read with
// parts of it missing.
bool sound_values(const Value& n) {
  // Each test applies only to a key that is present. The type table has settled the outer kinds of
  // all but `law`; this looks inside the values.
  if (n.has("law") && !law_value(n.get("law"), true)) return false;
  if (n.has("measure") && !rational_value(n.get("measure"))) return false;
  if (n.has("rgb") && !channels(n.get("rgb"))) return false;
  if (n.has("tint") && !channels(n.get("tint"))) return false;
  if (n.has("form") && !form_value(n.get("form"))) return false;
  if (n.has("motion") && !motion_value(n.get("motion"))) return false;
  if (n.has("shape") && !shape_name(n.get("shape").as_string())) return false;
  return true;
}

// ---- challenge records -------------------------------------------------------------

bool number(const Value& v) {
  // NaN fails both comparisons, so no separate finite test is needed; 0 and 1000 themselves pass.
  return v.is_number() && v.as_number() >= 0 && v.as_number() <= NUMBER_LIMIT;
}

bool shape(const Value& v) {
  if (!v.is_list() || v.size() < 1 || v.size() > SHAPE_CELL_LIMIT) return false;
  for (const Value& c : v.items())
    if (!c.is_list() || c.size() != 2 || !number(c.at(0)) || !number(c.at(1))) return false;
  return true;
}

bool item(const Value& v) {
  if (number(v)) return true;
  if (!v.is_map()) return false;
  // A map with a `shape` is judged by it alone; `q` is read only when there is none.
  return v.has("shape") ? shape(v.get("shape")) : number(v.get("q"));
}

bool pair(const Value& v) { return v.is_list() && v.size() == 2; }

bool sound_tool(const Value& tool) {
  if (!tool.is_map()) return false;
  std::string_view kind = tool.get("kind").as_string();
  if (kind != "function" && kind != "generator" && kind != "turn" && kind != "motion") return false;
  const Value& examples = tool.get("examples");
  if (!examples.is_list() || examples.size() < 1 || examples.size() > EXAMPLE_LIMIT) return false;
  for (const Value& e : examples.items()) {
    // Examples are pairs for all four kinds. "turn" needs two shapes and "function" and
    // "generator" two numbers, while for "motion" the members of the pair are not looked at here.
    if (!pair(e)) return false;
    if (kind == "turn" && !(shape(e.at(0)) && shape(e.at(1)))) return false;
    if ((kind == "function" || kind == "generator") && !(number(e.at(0)) && number(e.at(1))))
      return false;
  }
  return true;
}

}  // namespace

// ---- codes -------------------------------------------------------------------------

std::string encode_key(const Value& n) {
  // The 1 under "tabrilo" is the mark decode_key demands, so the two must change together.
  Value record = Value::map({{"tabrilo", 1}, {"key", n}});
  return std::string(CODE_PREFIX) + base64_encode(serialize(record));
}

// The checks run from cheap to costly: trimmed length and prefix, base64, deserializing within
// limits, the record's outline, then the whole definition. Ids are renewed only after all of them
// have passed.
Value decode_key(std::string_view text, std::int64_t next_id) {
  constexpr std::string_view blank = " \t\n\r\f\v";
  std::size_t first = text.find_first_not_of(blank);
  if (first == std::string_view::npos) return {};
  // Trimming comes before the length test, so blanks around a pasted code do not count towards the
  // limit. A non-blank character is known to exist, so the search from the end finds one too.
  text = text.substr(first, text.find_last_not_of(blank) - first + 1);
  if (text.size() > CODE_LIMIT || !text.starts_with(CODE_PREFIX)) return {};

  std::optional<std::string> bytes = base64_decode(text.substr(CODE_PREFIX.size()));
  if (!bytes) return {};
  // Every value takes at least one byte, so the text's length bounds the count as well.
  Decoded decoded = deserialize(*bytes, DecodeLimits{.max_depth = 256, .max_elements = CODE_LIMIT});
  const Value& record = decoded.value;
  // A missing mark reads as 0 and is refused like a wrong one.
  if (!decoded.ok() || !record.is_map() || record.get("tabrilo").as_int(0) != 1) return {};
  const Value& key = record.get("key");
  // An empty map is no key at all: it would leave a slot that holds nothing.
  if (!key.is_map() || key.size() == 0) return {};

  // One budget is shared by reference through the whole recursion, so many small definitions side
  // by side are bounded as well as deep ones.
  std::int64_t budget = DEFINITION_BUDGET;
  if (!sound_definition(key, 0, budget)) return {};
  Counter counter{next_id};
  Value definition = renewed(key, counter);
  return Value::map({{"definition", std::move(definition)}, {"next_id", counter.next}});
}

// ---- checks ------------------------------------------------------------------------

bool sound_definition(const Value& n, std::int64_t depth, std::int64_t& budget) {
  // The budget is charged before anything else is read. Depths 0 to 40 pass and 41 fails.
  if (--budget < 0 || depth > DEFINITION_DEPTH || !n.is_map()) return false;
  for (const MapEntry& e : n.entries()) {
    // A law may be a string, a list or a map, so it has no single kind to compare; law_value
    // judges it through sound_values.
    if (e.key.matches("law")) continue;
    const KnownKey* k = known(e.key);
    if (k == nullptr || e.value.kind() != k->kind) return false;
  }
  if (!sound_values(n)) return false;
  if (n.has("surface") && !sound_definition(n.get("surface"), depth + 1, budget)) return false;

  if (n.get("times").as_int(0) > TIMES_LIMIT) return false;
  // Each step is a definition in its own right and draws on the same budget one level deeper, as
  // surfaces, parts, folder entries and tools do.
  for (const Value& step : n.get("acts").items())
    if (!sound_definition(step, depth + 1, budget)) return false;

  if (n.has("parts")) {
    const Value& parts = n.get("parts");
    for (const Value& p : parts.items()) {
      // The outline of a part is settled before its position is read or its node entered.
      if (!p.is_map() || !p.get("node").is_map() || !p.get("pos").is_vec2()) return false;
      Vec2 pos = p.get("pos").as_vec2();
      if (!coordinate(pos.x) || !coordinate(pos.y)) return false;
      if (!sound_definition(p.get("node"), depth + 1, budget)) return false;
    }
    // Links and inputs are judged against the parts list, so they are checked once every part in
    // it has passed.
    if (!valid_links(parts, n.get("links")) || !valid_inputs(parts, n.get("inputs"))) return false;
  }

  // A folder holds at most eight keys, at the indices 0 to 7.
  for (const MapEntry& e : n.get("collection").entries()) {
    if (!e.key.is_int() || e.key.as_int() < 0 || e.key.as_int() > 7) return false;
    if (!sound_definition(e.value, depth + 1, budget)) return false;
  }

  if (n.has("challenge")) {
    const Value& c = n.get("challenge");
    // This must come first: it establishes that `tools` is a list within the limits before the
    // loop treats each entry as a definition.
    if (!sound_challenge(c)) return false;
    for (const Value& tool : c.get("tools").items())
      if (!sound_definition(tool, depth + 1, budget)) return false;
  }
  return true;
}

bool sound_challenge(const Value& c) {
  if (!c.is_map()) return false;
  const Value& cars = c.get("cars");
  const Value& pieces = c.get("pieces");
  const Value& keys = c.get("keys");
  // Tools may be left out and then count as an empty list; cars, pieces and keys must be present
  // as lists.
  const Value& tools = c.has("tools") ? c.get("tools") : Value::list();
  if (!cars.is_list() || !pieces.is_list() || !keys.is_list() || !tools.is_list()) return false;
  // Keys and tools share one limit of 12: eight keys with four tools pass, eight with five do not.
  if (cars.size() > CAR_LIMIT || pieces.size() > PIECE_LIMIT ||
      keys.size() + tools.size() > OFFER_LIMIT)
    return false;

  for (const Value& k : keys.items())
    if (!k.is_string() || !station_key(k.as_string())) return false;
  for (const Value& car : cars.items())
    if (!item(car)) return false;
  for (const Value& piece : pieces.items()) {
    if (item(piece)) continue;
    // A piece that is no item must be a pair whose second number lies below the count of cars.
    // With two cars [5, 1] passes and [5, 2] is refused; without cars no pair passes.
    bool carried = pair(piece) && number(piece.at(0)) && number(piece.at(1)) &&
                   piece.at(1).as_number() < static_cast<double>(cars.size());
    if (!carried) return false;
  }

  if (c.has("goal")) {
    const Value& goal = c.get("goal");
    if (!goal.is_map() || (goal.has("moving") && !number(goal.get("moving")))) return false;
  }
  // The single `tool` is a record of kind and examples, judged apart from the definitions in
  // `tools`.
  return !c.has("tool") || sound_tool(c.get("tool"));
}

// ---- renewal -----------------------------------------------------------------------

Value renewed(const Value& n, Counter& counter) {
  // Folders are handled before groups and entered recursively, so nested ones are renewed too.
  // Entries keep their indices, and the one counter runs through all of them so that no two groups
  // draw the same ids.
  if (n.has("collection")) {
    std::vector<MapEntry> entries;
    for (const MapEntry& e : n.get("collection").entries())
      entries.push_back(MapEntry{e.key, renewed(e.value, counter)});
    return n.with("collection", Value::map(std::move(entries)));
  }
  if (is_group(n)) return instantiate(n, counter);
  // Anything that is neither a folder nor a group keeps its id and leaves the counter where it
  // was.
  return n;
}

}  // namespace tabrilo
