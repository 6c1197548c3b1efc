// commit_preview.cpp: committing the prepared plan and the view's reaction to the
// outcome: what becomes selected, which tone sounds, what arrives, what is lit.
#include "surface/input/gestures.h"
#include "surface/sound/feedback.h"
#include "surface/view/toy.h"

namespace tabrilo {

namespace {

// Commits the prepared plan and turns its outcome into selection, tones and highlights. An empty
// outcome returns before the view's own state is touched. Otherwise arrivals and the pressed key
// are settled first, then a single branch chosen by the plan adjusts the selection, and finally
// any newly appeared body is sounded and played. The current `grab` is read throughout, so it has
// to be cleared after this call, not before.
void clear_part(Toy& v) {
  v.selected_part = Value::map();
  v.selected_seam = Value::map();
}

// After a contact, the body of the new board that the grasped piece became: the last one
// of the root whose node is the plan's `part`, or, for a grasped variable, the last one
// carrying that variable's number.
void select_contact_part(Toy& v, const Value& plan, const Value& grasped) {
  // For a grasped variable the plan's `part` is ignored and only the number counts; for other
  // pieces a `part` of 0 matches nothing.
  std::int64_t root = plan.get("root_id").as_int();
  std::int64_t part = plan.get("part").as_int();
  bool variable = is_variable(grasped);
  std::int64_t number = grasped.get("variable").as_int();
  const Model& m = v.model();
  for (const Body& b : project_scene(m.roots, m.folded)) {
    if (b.root != root) continue;
    bool same = variable ? (is_variable(b.node) && b.node.get("variable").as_int() == number)
                         : (part != 0 && node_id(b.node) == part);
    if (!same) continue;
    // There is no break, so a later match overwrites an earlier one. The seam is set only when
    // that body is a seam.
    v.selected_part = b.node;
    v.selected_seam = b.seam ? b.node : Value::map();
  }
}

}  // namespace

Value Toy::commit_preview(const std::optional<Recording>& record) {
  Value out = session->commit(record);
  if (out.size() == 0) return Value::map();
  outcome = out;

  const Value& appeared = out.get("appeared");
  // Cleared on each commit that has an outcome, so roots from an earlier gesture do not arrive
  // twice.
  arrivals.clear();
  for (const Value& a : appeared.items()) arrivals.push_back(a.get("root").as_int());
  if (!arrivals.empty()) arrival = reduced_motion ? 0 : ARRIVAL;
  if (out.has("recorded_slot")) lit_slot = out.get("recorded_slot").as_int();

  const Value& plan = out.get("plan");
  const std::string op(plan.get("op").as_string());
  // Done before the branches because they may override it: forgetting resets the key to -1, and
  // retaining selects the slot it kept.
  if (grab.has("slot") && op != "access") {
    selected_key = grab.get("slot").as_int();
    material_armed = false;
  }
  if (grab.has("paint_on_tap") || grab.has("empty_tap") || grab.has("result_source"))
    material_armed = false;
  // Several branches hold back their tone when something appeared, since the block at the end then
  // sounds the new body instead.
  const bool nothing_new = appeared.size() == 0;

  // The order decides: the fields `forget`, `remove`, `paint_key` and `retain` are tested before
  // the other op names, so a plan with both takes the field's branch.
  if (op == "access") {
    if (plan.has("selected_key")) selected_key = plan.get("selected_key").as_int();
    if (plan.has("armed")) material_armed = plan.get("armed").as_bool();
  } else if (plan.has("forget")) {
    selected_key = -1;
    feedback(REMOVE_TONE);
  } else if (plan.has("remove")) {
    selected = 0;
    clear_part(*this);
    feedback(REMOVE_TONE);
  } else if (plan.has("paint_key")) {
    feedback(RETAIN_TONE);
  } else if (plan.has("retain")) {
    std::int64_t slot = plan.get("retain").as_int();
    selected_key = slot;
    material_armed = false;
    feedback(out.get("fresh").as_bool() ? DISCOVERY_TONE : RETAIN_TONE);
    // A key kept in a saved slot shows where it went.
    if (screen_mode() == "sandbox" && saved_slot(slot) && page() != 2) {
      session->turn_page(2);
      layout();
    }
    std::string_view token = out.get("discovered").as_string();
    if (!token.empty()) lit_token = std::string(token);
  } else if (op == "separation") {
    selected = plan.get("focus").as_int();
    clear_part(*this);
    if (nothing_new) feedback(plan.get("joined").as_int() != 0 ? RETAIN_TONE : REMOVE_TONE);
  } else if (op == "contact") {
    selected = plan.get("root_id").as_int();
    clear_part(*this);
    // Runs after the clearing, so if no body matches, no part stays selected.
    select_contact_part(*this, plan, grab.get("definition"));
    if (plan.has("target") && nothing_new) feedback(RETAIN_TONE);
  } else if (op == "machine") {
    feedback(tool_ok() ? RETAIN_TONE : REFUSE_TONE);
  } else if (op == "world") {
    feedback(RETAIN_TONE);
    std::int64_t focus = plan.get("focus").as_int();
    // This map holds the id alone, unlike the full nodes stored by a contact.
    if (focus != 0) selected_part = Value::map({{"id", focus}});
  } else if (op == "share") {
    if (platform.clipboard) platform.clipboard->write(share_text(plan.get("definition")));
    lit_slot = SHARE;
    feedback(RETAIN_TONE);
  } else if (op == "play") {
    lit_slot = plan.get("slot").as_int(-1);
  } else if (op == "open") {
    selected_key = -1;
    feedback(JOIN_TONE);
  } else if (op == "record") {
    record_target = plan.get("target").as_int();
    // Emptied so that the next gesture's first motion sample starts both the path and its clock.
    rec_path = Value::list();
    feedback(JOIN_TONE);
  } else if (op == "exposure") {
    selected = plan.get("source").as_int();
    selected_seam = Value::map();
    Value root = model().root(selected).get("node");
    Value group = group_by_id(root, plan.get("focus").as_int());
    // If the focused group is not in the root, the whole root is selected.
    selected_part = group.size() != 0 ? group : root;
    if (nothing_new) feedback(JOIN_TONE);
  }

  if (!nothing_new) {
    const Value& first = appeared.at(0);
    Model& m = model();
    Value whole = m.root(first.get("root").as_int()).get("node");
    Rational q = measure(m, first.get("node"));
    // An empty measure counts as 0, which gives the base pitch 1.0; 3/2 becomes 1.5. Only the
    // first appeared body is sounded.
    double amount = q.empty() ? 0.0 : static_cast<double>(q.n) / static_cast<double>(q.d);
    feedback(RETAIN_TONE, result_pitch(amount));
    play_construction(whole, first.get("node"));
  }
  return out;
}

}  // namespace tabrilo
