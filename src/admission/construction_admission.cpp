// construction_admission.cpp: prepare and commit, and the commit of a recorded motion.
#include "admission/construction_admission.h"

#include <utility>

#include "admission/projection.h"
#include "admission/proposal.h"
#include "admission/tools.h"
#include "living/living.h"
#include "value/serialize.h"

namespace tabrilo {

namespace {

// The prepared result of a recorded motion: the motion set on every root holding the
// target, twins made alike, and a motion key in the first free slot of the range.
Value recorded(const Model& m, const Value& k, const Recording& record, double now) {
  // With the epoch at now and phase 0, motion_phase starts the path from its beginning at the
  // moment of the commit.
  Value motion = Value::map(
      {{"path", record.path}, {"period", record.period}, {"epoch", now}, {"phase", 0.0}});
  Value roots = m.roots;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    const Value& node = roots.at(i).get("node");
    if (find_node(node, record.target).size() == 0) continue;
    Value moved = with_property(node, record.target, "motion", motion);
    roots.set_at(i, roots.at(i).with("node", std::move(moved)));
  }
  // spread draws ids from this counter, so next_id is read only afterwards; otherwise the new key
  // could share an id with a node.
  Counter counter{m.next_id};
  roots = spread(roots, record.target, counter);
  // In the world, a path that would carry a thing into another is not set.
  if (m.folded.has(std::int64_t{0}) && Living::crowded(m.roots, roots)) return {};
  std::int64_t next_id = counter.next;

  Value result = Value::map({{"plan", Value::map({{"op", "recorded"}})}});
  for (std::int64_t slot = record.first; slot < record.end; ++slot) {
    // Only the first empty slot gets the key. If none is free, or the range is empty, the motion
    // is still committed and the result has no keys or recorded_slot.
    if (k.get(slot).size() != 0) continue;
    Value key =
        Value::map({{"id", next_id},
                    {"motion", Value::map({{"path", record.path}, {"period", record.period}})}});
    result.set("keys", k.with(slot, std::move(key)));
    result.set("recorded_slot", slot);
    next_id = ids_after(next_id, 1);
    break;
  }
  result.set("state",
             Value::map({{"roots", std::move(roots)}, {"folded", m.folded}, {"next_id", next_id}}));
  return result;
}

// A missing or mistyped field falls back to an empty list, an empty map or id 1. Only these three
// fields are restored, so observations have to be filled in afterwards.
Model model_of(const Value& state) {
  Model model;
  model.roots = state.get("roots").is_list() ? state.get("roots") : Value::list();
  model.folded = state.get("folded").is_map() ? state.get("folded") : Value::map();
  model.next_id = state.get("next_id").as_int(1);
  return model;
}

}  // namespace

Preview Admission::prepare(Model& m, const Value& k, Value& grasp, const Value& ctx,
                           std::int64_t slot, const Value& g, Vec2 at, bool on_board, bool tap) {
  clear();
  model_ = &m;
  screen_mode_ = std::string(ctx.get("mode").as_string());
  // Kept before anything is proposed, and even when no result follows, because consume needs it to
  // commit a recording without prepared bytes.
  base_ = Base{m.roots, m.folded, m.next_id, k};

  Working w{m, k, grasp, ctx, screen_mode_, clock_};
  Value plan = _propose_address(w, slot, g, at, on_board, tap);
  Projected projected = projection(m, k, grasp, ctx, plan);

  Preview out;
  // An empty or invalid plan still goes back to the view, but prepared_ stays empty, so a release
  // without a recording is refused.
  bool shown_only = plan.size() == 0 || plan.get("invalid").as_bool();
  if (projected.prepared.size() != 0) {
    // As bytes, the result is cut off from the plan and model handed to the view, so changes to
    // those cannot reach the commit.
    prepared_ = serialize(projected.prepared);
    out.plan = std::move(plan);
    out.model = std::move(projected.model);
  } else if (shown_only) {
    out.plan = std::move(plan);
  } else {
    // An op without a projection, or an accept that takes nothing: no action.
    out.plan = Value::map();
  }
  // The pointer refers to the caller's model and must not outlive this call.
  model_ = nullptr;
  return out;
}

Accepted Admission::consume(const Model& m, const Value& k,
                            const std::optional<Recording>& record) {
  // Both are taken out and cleared before any check, so a refusal uses up the preparation too. The
  // clear is needed because a moved-from optional still counts as holding a value.
  std::string prepared = std::move(prepared_);
  std::optional<Base> base = std::move(base_);
  clear();
  // All four must match. A different next_id alone refuses the commit, since the prepared nodes
  // may carry ids that have been given out since.
  if (!base || !(base->roots == m.roots && base->folded == m.folded && base->next_id == m.next_id &&
                 base->keys == k))
    return {};
  // A recording needs only the matching base; its result is made here and now.
  if (prepared.empty() && !record) return {};

  Value result;
  if (record) {
    result = recorded(m, k, *record, clock_.wall_seconds());
  } else {
    Decoded decoded = deserialize(prepared);
    if (!decoded.ok()) return {};
    result = std::move(decoded.value);
  }

  Accepted out;
  out.plan = result.get("plan");
  out.keys = result.get("keys");
  if (result.get("recorded_slot").is_int())
    out.recorded_slot = result.get("recorded_slot").as_int();
  if (result.has("objective")) {
    // The test runs on a copy because m is const and must stay as it is.
    Model scratch = m;
    Value tool = evaluate_tool(scratch, result.get("objective"), out.plan.get("definition"));
    tool.set("tokens", out.plan.get("tokens"));
    out.tool = std::move(tool);
  }
  if (result.has("state")) {
    Model model = model_of(result.get("state"));
    // The roots the gesture left alone keep what the board knew of them.
    keep_observations(model, m);
    refresh_observations(model);
    std::string_view op = out.plan.get("op").as_string();
    if ((op == "world" || op == "recorded") && model.folded.has(std::int64_t{0})) {
      // The counter continues from the new model's id and is written back, so ids drawn while
      // working out the tray are not given out again.
      Counter counter{model.next_id};
      out.keys = Living::kept(model, k, counter);
      model.next_id = counter.next;
    }
    out.model = std::move(model);
  }
  return out;
}

void Admission::clear() {
  prepared_.clear();
  base_.reset();
  model_ = nullptr;
}

std::string Admission::state_bytes(const Model& m, const Value& k) {
  // The id counter is part of the bytes, so two boards that look alike but would number their next
  // node differently count as different.
  return serialize(Value::list({m.roots, m.folded, m.next_id, k}));
}

Model Admission::model_copy() const {
  return model_ != nullptr ? tabrilo::model_copy(*model_) : Model{};
}

}  // namespace tabrilo
