// participation.cpp: the semantic wiring of a joined construction: which seam consumes
// which operand, with operator precedence, and the outputs of each side.
#include <algorithm>
#include <utility>
#include <vector>

#include "model/evaluation.h"
#include "model/geometry.h"
#include "model/joining.h"
#include "model/nodes.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

// Rewires the argument map when a left and a right construction are joined, so that each operand
// ends up under the seam that operator precedence gives it. The join first merges the wiring of
// both sides, then finds the right side's output and the left operand to attach to, and finally
// edits one copy of the state. An open root group exposes its inner wiring and output; any other
// node takes part as a single operand under its own id. The empty value means the join is refused,
// and it is passed up at once.
bool open_root_group(const Value& n, const Value& closed) {
  return is_group(n) && !exposure_closed(node_id(n), closed, false);
}

bool holds(const std::vector<std::int64_t>& ids, std::int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::vector<std::int64_t> part_ids(const Value& parts) {
  std::vector<std::int64_t> ids;
  ids.reserve(parts.size());
  for (const Value& p : parts.items()) ids.push_back(node_id(p.get("node")));
  return ids;
}

// The parts an argument stands for: itself when it is a part, else what survives of the
// arguments it consumed, walked with a stack of our own (a long chain must not exhaust the
// call stack) and each consumer once (a shared operand, or a wiring that loops, costs one
// visit).
void surviving(std::int64_t id, const std::vector<std::int64_t>& parts, const Value& inputs,
               std::vector<std::int64_t>& out, std::vector<std::int64_t>& seen,
               std::vector<std::int64_t>& todo) {
  todo.assign(1, id);
  while (!todo.empty()) {
    std::int64_t at = todo.back();
    todo.pop_back();
    if (holds(parts, at)) {
      // Each part is recorded once, so the caller can read the size of out as the number of
      // distinct survivors.
      if (!holds(out, at)) out.push_back(at);
      continue;
    }
    if (holds(seen, at)) continue;
    seen.push_back(at);
    for (const Value& a : inputs.get(at).items()) todo.push_back(a.as_int());
  }
}

Value semantic_append(Value state, std::int64_t consumer, std::int64_t arg) {
  // The role is one past the last argument and has to be read before state is moved into the call.
  std::int64_t role = static_cast<std::int64_t>(state.get("inputs").get(consumer).size());
  return replace(std::move(state),
                 Value::map({{"kind", "semantic"}, {"consumer", consumer}, {"role", role}}), arg,
                 true);
}

std::size_t argument_count(const Value& state, std::int64_t consumer) {
  return state.get("inputs").get(consumer).size();
}

// Left's inputs followed by right's; empty when one consumer is in both.
Value joined_inputs(const Value& left, const Value& right) {
  std::vector<MapEntry> entries(left.entries().begin(), left.entries().end());
  for (const MapEntry& e : right.entries()) {
    if (left.has(e.key)) return Value();
    entries.push_back(e);
  }
  return Value::map(std::move(entries));
}

}  // namespace

// ---- sides and scopes --------------------------------------------------------------

Value scope_inputs(const Value& n, const Value& closed) {
  if (!open_root_group(n, closed)) return Value::map();
  const Value& inputs = n.get("inputs");
  return inputs.is_map() ? inputs : Value::map();
}

std::int64_t scope_output(const Value& n, const Value& closed) {
  if (!open_root_group(n, closed)) return node_id(n);
  return output(n.get("parts"), n.get("inputs"));
}

// The output of the side of an equality that anchor stands on. Equality parts are dropped, the
// rest is split into components along the links, and the component holding anchor gives the
// result; without an equality the whole group's output is used. An anchor that is not among the
// kept parts, such as the equality itself, is returned unchanged.
std::int64_t scope_output_at(const Value& n, const Value& closed, std::int64_t anchor) {
  if (!open_root_group(n, closed)) return node_id(n);
  const Value& parts = n.get("parts");
  std::vector<Value> sides;
  sides.reserve(parts.size());
  for (const Value& p : parts.items())
    if (!is_equality(p.get("node"))) sides.push_back(p);
  if (sides.size() == parts.size()) return output(parts, n.get("inputs"));

  Value kept = Value::list(std::move(sides));
  std::vector<std::int64_t> ids = part_ids(kept);
  if (!holds(ids, anchor)) return anchor;
  std::vector<Value> among;
  Value chain = primary(n.get("links"));
  for (const Value& e : chain.items())
    if (holds(ids, e.at(0).as_int()) && holds(ids, e.at(1).as_int())) among.push_back(e);
  Value split = components(kept, Value::list(std::move(among)));
  for (const Value& component : split.items())
    for (const Value& p : component.items())
      if (node_id(p.get("node")) == anchor)
        return output(component, restrict_inputs(component, n.get("inputs")));
  return 0;
}

// Climbs from id to the largest operand that a new seam with this law should take. A consumer of
// higher order binds tighter and is climbed: under a seam of order 2, a new "+" (order 1) takes
// that whole seam. At equal order the climb happens only if one of the two laws is reversed, which
// groups to the left; two forward laws stay at id.
std::int64_t scope_of(const Value& parts, const Value& inputs, std::int64_t id, const Value& law) {
  std::int64_t rank = order(law);
  bool reversed = reversed_law(law);
  // Each climb goes one consumer up; more climbs than parts means the wiring loops.
  for (std::size_t climbs = 0; climbs <= parts.size(); ++climbs) {
    std::int64_t next = 0;
    for (const MapEntry& e : inputs.entries()) {
      bool uses = false;
      for (const Value& a : e.value.items()) uses = uses || a.as_int() == id;
      if (!uses) continue;
      const Value& op = by_id(parts, e.key.as_int()).get("node");
      if (!is_operator(op) || is_equality(op)) continue;
      std::int64_t k = order(op.get("law"));
      if (k > rank || (k == rank && (reversed || reversed_law(op.get("law"))))) {
        next = e.key.as_int();
        break;
      }
    }
    if (next == 0) return id;
    id = next;
  }
  return id;
}

// Keeps the consumers among parts and replaces an argument outside them by its single survivor.
// With parts 1, 2, 5 and inputs 5:[1,7], 7:[2,3], argument 7 leads only to 2, giving 5:[1,2]. No
// survivor or several drop the argument, so an entry can end up with fewer than two.
Value restrict_inputs(const Value& parts, const Value& inputs) {
  std::vector<std::int64_t> ids = part_ids(parts);
  std::vector<MapEntry> out;
  std::vector<std::int64_t> found, seen, todo;
  for (const MapEntry& e : inputs.entries()) {
    if (!e.key.is_int() || !holds(ids, e.key.as_int())) continue;
    std::vector<Value> args;
    for (const Value& a : e.value.items()) {
      found.clear();
      seen.clear();
      surviving(a.as_int(), ids, inputs, found, seen, todo);
      if (found.size() == 1) args.emplace_back(found[0]);
    }
    out.push_back(MapEntry{e.key, Value::list(std::move(args))});
  }
  return Value::map(std::move(out));
}

// Two observed values that are not materials may always be added, including absent ones; once
// either is a material, both need `rgb`.
bool additive_contact(Model& model, const Value& a, const Value& b) {
  Value va = observe(model, a);
  Value vb = observe(model, b);
  if (!is_material(va) && !is_material(vb)) return true;
  return va.has("rgb") && vb.has("rgb");
}

Value still_path(const Value& result, const Value& sources) {
  if (!is_group(result.get("node"))) return result;
  Value out = result;
  for (const Value& source : sources.items()) {
    const Value& paint = source.get("surface");
    // With several path surfaces among the sources, the last one wins.
    if (paint.get("shape").as_string() == "path") out.edit("node")->set("surface", paint);
  }
  return out;
}

// ---- the wiring of a join ----------------------------------------------------------

Value constitute_participation(Model& model, const Value& state, const Value& left,
                               const Value& right, const Value& a, const Value& b,
                               const Value& closed, std::int64_t seam_id, bool whole) {
  Value left_inputs = scope_inputs(left, closed);
  Value right_inputs = scope_inputs(right, closed);
  Value inputs = joined_inputs(left_inputs, right_inputs);
  if (inputs.is_empty()) return Value();
  Value s = state;
  s.set("inputs", std::move(inputs));
  std::int64_t ia = node_id(a), ib = node_id(b);
  // Taken from right's own wiring, before any edit to s.
  std::int64_t out = scope_output_at(right, closed, ib);
  bool seam_a = is_operator(a), seam_b = is_operator(b);

  if (seam_a && seam_b) {
    std::vector<Value> combined;
    for (const Value& v : left_inputs.get(ia).items()) combined.push_back(v);
    for (const Value& v : right_inputs.get(ib).items()) combined.push_back(v);
    if (out == ib) out = ia;
    // Both entries go, so the combined arguments are appended again under ia from role 0.
    s.edit("inputs")->erase(ia);
    s.edit("inputs")->erase(ib);
    s = replace_unique_semantic(s, ib, ia);
    if (s.is_empty()) return Value();
    if (out != ia) {
      s = replace_unique_semantic(s, ia, out);
      if (s.is_empty()) return Value();
    }
    for (const Value& v : combined) {
      s = semantic_append(std::move(s), ia, v.as_int());
      if (s.is_empty()) return Value();
    }
    return s;
  }

  if (seam_a) {
    // An operator holds at most two arguments, so a full seam refuses the join.
    if (out == 0 || argument_count(s, ia) >= 2) return Value();
    return semantic_append(std::move(s), ia, out);
  }

  if (seam_b) {
    if (is_equality(b)) {
      // An equality takes the entire side as its argument, so no precedence climb is made here.
      std::int64_t side = scope_output_at(left, closed, ia);
      if (side == 0 || argument_count(s, ib) >= 2) return Value();
      return semantic_append(std::move(s), ib, side);
    }
    if (out == 0) return Value();
    // Only left's wiring is climbed, which keeps the port on the left side.
    std::int64_t port = scope_of(s.get("parts"), left_inputs, ia, b.get("law"));
    // The port's old place must go to out before the port is put under ib; otherwise the port
    // would occur twice. With left 5:[1,2] for "+", ia 2 and a lone seam 9 of order 2, the port is
    // 2 and the result is 5:[1,9], 9:[2].
    s = replace_unique_semantic(s, port, out);
    if (s.is_empty()) return Value();
    return semantic_append(std::move(s), ib, port);
  }

  if (out == 0 || !additive_contact(model, whole ? left : a, right)) return Value();
  // With whole set, the new seam adds to the complete left side; otherwise it goes in at the
  // operand a belongs to. For 5:[1,2], ia 2, right output 3 and seam 8: if 5 is "+", the result is
  // 5:[1,8], 8:[2,3]; if 5 has order 2, it is 8:[5,3] with 5 unchanged.
  std::int64_t port = whole ? scope_output_at(left, closed, ia)
                            : scope_of(s.get("parts"), left_inputs, ia, Value("+"));
  if (port == 0) return Value();
  s = replace_unique_semantic(s, port, seam_id);
  if (s.is_empty()) return Value();
  // Added after the replacement, so the port inside the new seam is not itself redirected to
  // seam_id.
  s.edit("inputs")->set(seam_id, Value::list({port, out}));
  return s;
}

}  // namespace tabrilo
