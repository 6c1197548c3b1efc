// proposal_taps.cpp: the decision list for a tap: painting by tap, opening, playing,
// importing and authoring from keys, selecting a key, placing the selected key, and
// folding or unfolding the selected construction.
#include "admission/bays.h"
#include "admission/challenges.h"
#include "admission/proposal.h"
#include "admission/proposal_rules.h"
#include "admission/sharing.h"
#include "admission/slots.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

// {`op` "keys", `retain`: the lowest free saved slot, `definition`}, or nothing when every
// saved slot is taken.
Value kept_in_free_slot(const Working& w, const Value& definition) {
  std::vector<std::int64_t> free = free_slots(w.keys);
  // The empty plan passes through tapped unchanged, so nothing is overwritten when the tray is
  // full.
  if (free.empty()) return Value::map();
  return Value::map({{"op", "keys"}, {"retain", free.front()}, {"definition", definition}});
}

// Rule 10: folding or unfolding the selected construction by tapping it.
Value exposed(Working& w) {
  std::int64_t selected = w.context.get("selected").as_int();
  if (selected == 0) return Value::map();
  Value r = w.model.root(selected);
  if (r.size() == 0) return Value::map();
  const Value& root = r.get("node");
  bool on_result = w.grab.get("result_source").as_int() != 0;
  bool on_frame = w.grab.get("frame").as_int() != 0;
  // A tap on the group result or the frame addresses no part, so the grabbed entry is ignored. A
  // frame tap therefore leaves the plan empty.
  Value subject = on_result || on_frame ? Value() : w.grab.get("entry").get("node");
  Value plan;
  if (on_result) {
    plan = fold_candidate(w.model, selected, scope_output(root, w.model.folded), false);
  } else if (subject.size() != 0 && is_operator(subject)) {
    plan = fold_candidate(w.model, selected, node_id(subject), true);
  } else if (subject.size() != 0 && is_group(subject)) {
    // Unfolding is tried first. Only if that yields nothing, and the tapped group is the selected
    // root and already open, does the same tap fold it at its output.
    plan = beside_track(w, unfold_candidate(w.model, selected, node_id(subject), Rect{}));
    bool open = is_group(root) && !exposure_closed(selected, w.model.folded, false);
    if (plan.size() == 0 && node_id(subject) == selected && open)
      plan = fold_candidate(w.model, selected, scope_output(root, w.model.folded), true);
  }
  return tag(plan, "exposure", selected);
}

}  // namespace

// The order decides: the delete tool and the paint markers in the grab come before the source
// slot, and exposure is reached only when no earlier rule has returned.
Value tapped(Working& w, const Pointer& p, const Value& n) {
  const Value& grab = w.grab;
  if (grab.has("delete_tool")) return Value::map();
  if (grab.has("paint_key_on_tap")) {
    std::int64_t slot = grab.get("paint_key_on_tap").as_int();
    return tag(paint_plan(w, grab.get("tap_material"), slot, p.g, true), "keys");
  }
  // Slot -1 keeps this paint on the board, and allow_source lets it reach the root the gesture
  // started on.
  if (grab.has("paint_on_tap"))
    return tag(paint_plan(w, grab.get("paint_on_tap"), -1, p.g, true), "contact");

  std::int64_t source = source_slot(w);
  if (source >= 0) {
    if (n.has("collection")) return Value::map({{"op", "open"}, {"slot", source}});
    if (n.has("challenge")) return Value::map({{"op", "play"}, {"slot", source}});
    if (n.has("import")) {
      // The new ids continue from the model's counter. The advanced counter joins the plan only
      // when a free slot was found, since otherwise no imported key is kept.
      Value decoded = decode_key(w.context.get("clipboard").as_string(), w.model.next_id);
      if (decoded.size() == 0) return Value::map();
      Value plan = kept_in_free_slot(w, decoded.get("definition"));
      if (plan.size() != 0) plan.set("next_id", decoded.get("next_id"));
      return plan;
    }
    // Outside the sandbox a flag key falls through and is selected like an ordinary key.
    if (n.has("flag") && in_sandbox(w)) {
      Value challenge = authored_challenge(w.model, w.keys);
      if (challenge.size() == 0) return Value::map();
      return kept_in_free_slot(w, Value::map({{"id", 0}, {"challenge", challenge}}));
    }
    // Selecting also arms the key when it observes as a material, even if its own fields do not
    // make it one.
    return Value::map(
        {{"op", "access"}, {"selected_key", source}, {"armed", is_material(observe(w.model, n))}});
  }
  if (grab.has("empty_tap")) {
    Value plan = key_placement(w, n, p.g, p.at);
    // When the selected key fits nowhere, the tap still answers with a plan, which disarms it.
    if (plan.size() == 0) return Value::map({{"op", "access"}, {"armed", false}});
    return tag(plan, "contact");
  }
  return exposed(w);
}

}  // namespace tabrilo
