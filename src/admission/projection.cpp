// projection.cpp: each op's projection on a copy of the model or the tray.
#include "admission/projection.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tabrilo {

namespace {

// The fresh variable a gesture from an empty slot holds: its number + 1 is the least next
// id that keeps its number unused.
std::int64_t after_fresh_variable(const Value& grab) {
  return grab.get("definition").get("variable").as_int() + 1;
}

bool from_fresh_slot(const Value& grab) { return grab.get("fresh_slot").is_int(); }

// A model copy that keeps the values already observed, so that its refresh recomputes
// only the roots the plan changed: it reuses an entry only for the very node it was
// computed from, and none at all when the bindings changed.
Model observed_copy(const Model& m) {
  Model copy = model_copy(m);
  copy.observations = m.observations;
  copy.bindings = m.bindings;
  return copy;
}

// The copy after the op's accept, or nothing when the accept takes nothing.
std::optional<Model> accepted_copy(const Model& m, const Value& plan, std::string_view op) {
  Model copy = observed_copy(m);
  std::int64_t source = plan.get("source").as_int();
  bool ok = true;
  if (op == "contact") {
    ok = accept_contact(copy, source, plan);
  } else if (op == "separation") {
    ok = accept_separation(copy, source, plan);
  } else if (op == "remove") {
    ok = accept_separation(copy, plan.get("remove").as_int(), plan.get("plan"));
  } else if (op == "exposure") {
    ok = accept_exposure(copy, source, plan);
  } else if (op == "world") {
    copy.roots = plan.get("roots").is_list() ? plan.get("roots") : Value::list();
    copy.next_id = plan.get("next_id").as_int(copy.next_id);
  }
  if (!ok) return std::nullopt;
  return copy;
}

}  // namespace

// ---- its pieces --------------------------------------------------------------------

Model model_copy(const Model& m) {
  Model copy;
  copy.roots = m.roots;
  copy.folded = m.folded;
  copy.next_id = m.next_id;
  return copy;
}

Value projected_keys(const Value& keys, const Value& plan) {
  Value tray = keys.is_map() ? keys : Value::map();
  const Value& definition = plan.get("definition");
  if (plan.has("forget")) {
    tray.erase(plan.get("forget").as_int());
  } else if (plan.has("paint_key")) {
    tray.set(plan.get("paint_key").as_int(), definition);
    if (plan.has("clear")) tray.erase(plan.get("clear").as_int());
  } else if (plan.has("retain")) {
    if (plan.has("clear")) tray.erase(plan.get("clear").as_int());
    if (plan.has("swap")) {
      std::int64_t swap = plan.get("swap").as_int();
      tray.erase(swap);
      if (plan.get("prior").size() != 0) tray.set(swap, plan.get("prior"));
    }
    tray.set(plan.get("retain").as_int(), definition);
  }
  return tray;
}

Value plan_metadata(const Value& plan) {
  static constexpr std::array<std::string_view, 6> NODE_BEARING = {"root",   "roots",   "parts",
                                                                   "closed", "next_id", "plan"};
  Value meta = plan;
  for (std::string_view key : NODE_BEARING) meta.erase(key);
  if (plan.has("root")) meta.set("root_id", node_id(plan.get("root").get("node")));
  return meta;
}

Value state_of(const Model& m) {
  return Value::map({{"roots", m.roots}, {"folded", m.folded}, {"next_id", m.next_id}});
}

// ---- projection --------------------------------------------------------------------

Projected projection(const Model& m, const Value& keys, const Value& grab, const Value& context,
                     const Value& plan) {
  Projected out;
  if (plan.size() == 0 || plan.get("invalid").as_bool()) return out;
  std::string_view op = plan.get("op").as_string();
  Value prepared = Value::map({{"plan", plan_metadata(plan)}});
  bool shown = false;
  std::optional<Model> copy;

  if (op == "keys") {
    prepared.set("keys", projected_keys(keys, plan));
    if (from_fresh_slot(grab) || plan.has("next_id")) {
      copy = observed_copy(m);
      std::int64_t raised =
          plan.has("next_id") ? plan.get("next_id").as_int() : after_fresh_variable(grab);
      copy->next_id = std::max(copy->next_id, raised);
    }
  } else if (op == "contact" || op == "separation" || op == "remove" || op == "exposure" ||
             op == "world") {
    copy = accepted_copy(m, plan, op);
    if (!copy) return out;
    shown = op != "remove";
    if (op == "contact" && from_fresh_slot(grab)) {
      Value tray = keys.is_map() ? keys : Value::map();
      tray.set(grab.get("fresh_slot").as_int(), grab.get("definition"));
      prepared.set("keys", std::move(tray));
      copy->next_id = std::max(copy->next_id, after_fresh_variable(grab));
    }
  } else if (op == "machine") {
    prepared.set("objective", context.get("tool"));
  } else if (op != "access" && op != "record" && op != "open" && op != "play" && op != "share") {
    return out;
  }

  if (copy) {
    refresh_observations(*copy);
    prepared.set("state", state_of(*copy));
    if (shown) out.model = std::move(copy);
  }
  out.prepared = std::move(prepared);
  return out;
}

}  // namespace tabrilo
