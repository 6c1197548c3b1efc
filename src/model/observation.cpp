// observation.cpp: the value of a node as the board shows it, through the model's caches,
// and the text on its face.
#include <algorithm>

#include "model/equalities.h"
#include "model/evaluation.h"
#include "model/functions.h"
#include "model/toy_model.h"
#include "value/hash.h"

namespace tabrilo {

namespace {

bool is_node(const Value& n) { return n.is_map() && n.size() > 0; }

std::int64_t hash_key(const Value& n) { return static_cast<std::int64_t>(content_hash(n)); }

// Whether a form node stands anywhere in the tree: without one (and without variables)
// every form met while evaluating is constant, so the value cannot be a form node.
bool holds_form(const Value& n) {
  if (n.has("form")) return true;
  for (const Value& p : n.get("parts").items())
    if (holds_form(p.get("node"))) return true;
  return false;
}

}  // namespace

Value observe(Model& model, const Value& n) {
  if (!is_node(n) || is_operator(n)) return {};
  const Value& stored = model.observations.get(node_id(n));
  if (stored.present() && stored.get("source") == n) return stored.get("result");
  std::int64_t key = hash_key(n);
  // A missing key answers the shared empty value; a stored "no value" is an entry of its own.
  if (const Value& cached = model.seen.get(key); &cached != &empty_value()) return cached;
  Counter scratch;
  Value v = normal(model, n, scratch, false);
  if (v.has("form")) v = Value();
  if (model.seen.size() > SEEN_LIMIT) model.seen = Value::map();
  model.seen.set(Key(key), v);
  return v;
}

Rational measure(Model& model, const Value& n) {
  Value v = observe(model, n);
  if (!is_node(v) || is_material(v)) return {};
  if (v.has("measure")) return Relation::read_rational(v.get("measure"));
  return Relation::rational(material_quantity(v));
}

double quantity(Model& model, const Value& n) {
  Rational q = measure(model, n);
  if (q.empty()) return -1;
  return static_cast<double>(q.n) / static_cast<double>(q.d);
}

bool resolved(Model& model, const Value& n) { return observe(model, n).present(); }

std::string label(Model& model, const Value& n) {
  Value v = observe(model, n);
  if (is_material(v)) return "";
  if (is_node(v)) {
    Rational q = v.has("measure") ? Relation::read_rational(v.get("measure"))
                                  : Relation::rational(material_quantity(v));
    if (!q.empty()) return Relation::label(q);
  }
  if (is_variable(n)) return "?";
  if (variables(n).size() > 0) return "?";
  Counter scratch;
  if (holds_form(n) && normal(model, n, scratch, false).has("form")) return "?";
  if (is_group(n)) {
    Value found = Value::list();
    collect_equalities(model, n, found, false);
    if (found.size() > 0) {
      bool conflict = false, unsupported = false, all_satisfied = true;
      for (const Value& c : found.items()) {
        const Value& s = model.equalities.get(c.get("id").as_int());
        std::string_view status = s.is_string() ? s.as_string() : STATUS_OPEN;
        conflict = conflict || status == STATUS_CONFLICT;
        unsupported = unsupported || status == STATUS_UNSUPPORTED;
        all_satisfied = all_satisfied && status == STATUS_SATISFIED;
      }
      if (conflict) return "≠";
      if (unsupported) return "!";
      return all_satisfied ? "=" : "…";
    }
  }
  return complete(n) ? "!" : "…";
}

bool complete(const Value& n) {
  if (!is_node(n) || is_operator(n)) return false;
  if (!is_group(n)) return true;
  const Value& parts = n.get("parts");
  const Value& inputs = n.get("inputs");
  for (const Value& p : parts.items()) {
    const Value& node = p.get("node");
    if (is_operator(node)) {
      if (effective_args(node, inputs.get(node_id(node))).size() != 2) return false;
    } else if (!complete(node)) {
      return false;
    }
  }
  return output(parts, inputs) != 0 && valid_inputs(parts, inputs);
}

}  // namespace tabrilo
