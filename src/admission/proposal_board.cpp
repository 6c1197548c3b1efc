// proposal_board.cpp: the decision list for a dragged board body: filling the train with a
// worked construction, pulling a construction apart at a seam, handing it to a waiting
// sign, painting with it, folding two of its parts together, dropping it onto another, into
// a bay or cutting a part off into one, and finally moving it.
#include "admission/bays.h"
#include "admission/proposal.h"
#include "admission/proposal_rules.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

// Rule 35: the seam a drag pulls off, decided on the first move and kept in the grab.
std::int64_t decided_pull(Working& w, const Value& r, const Value& body, Vec2 delta) {
  if (w.grab.has("pull")) return w.grab.get("pull").as_int();
  std::int64_t id = node_id(r.get("node"));
  const Value& root = r.get("node");
  std::int64_t pull = 0;
  if (!body.get("seam").as_bool() && !shaped_bay(w) && is_group(root) &&
      !exposure_closed(id, w.model.folded, false))
    pull = end_seam(w, r, body, delta);
  w.grab.set("pull", pull);
  return pull;
}

// Rule 36: the cut fixed on the first move that yields one, carried by the delta.
Value separated(Working& w, std::int64_t id, const Value& body, std::int64_t pull, Vec2 delta) {
  if (!w.grab.has("held")) {
    bool seam = body.get("seam").as_bool();
    std::int64_t at = seam ? node_id(body.get("node")) : pull;
    Value cut = seam ? separate(w.model, id, at, area_of(w), 0, delta)
                     : separate(w.model, id, at, area_of(w), node_id(body.get("node")));
    if (cut.size() == 0) return Value::map();
    w.grab.set("cut", cut);
    w.grab.set("held", cut.get("held"));
  }
  Value cut = w.grab.get("cut");
  return tag(transport_cut(w.model, id, cut, delta, area_of(w)), "separation", id);
}

// The top-level body of the root that holds the grabbed body: what a move is anchored on.
std::int64_t anchor_of(const Value& r, std::int64_t body) {
  Value path = scope_path(r, body);
  if (path.size() == 0) return node_id(r.get("node"));
  if (path.size() == 1) return body;
  return node_id(path.at(1).get("node"));
}

}  // namespace

Value body_dragged(Working& w, const Pointer& p) {
  Value body = w.grab.get("entry");
  std::int64_t id = body.get("root").as_int();
  Value r = w.model.root(id);
  if (r.size() == 0) return Value::map();
  const Value& root = r.get("node");
  Vec2 delta = minus(p.at, w.context.get("start").as_vec2());
  Vec2 from = w.grab.get("pos").as_vec2(r.get("pos").as_vec2());
  Vec2 moved = plus(from, delta);
  // A bay takes the root where the body held lands, not where the middle of an open
  // group happens to come.
  Vec2 landing = plus(body.get("center").as_vec2(from), delta);

  if (in_station(w) && complete(root) && worked(root)) {
    Value plan = fill_train(w, id, p.at);
    if (plan.size() != 0) return tag(plan, "separation", id);
    plan = into_bay(w, id, landing);
    if (plan.size() != 0) return tag(plan, "contact", id);
  }
  std::int64_t pull = decided_pull(w, r, body, delta);
  if ((body.get("seam").as_bool() || pull != 0) && is_group(root))
    return separated(w, id, body, pull, delta);
  if (p.g.size() != 0 && p.g.get("root").as_int() != id) {
    Value plan = waiting_sign(w, root, p.g, id);
    if (plan.size() != 0) return tag(plan, "contact", id);
  }
  Value plan = paint_plan(w, root, p.slot, p.g, false);
  // A painted or shaped construction dropped on a key repaints that key, as a key would.
  if (plan.has("paint_key")) return tag(plan, "keys");
  if (plan.size() == 0) {
    plan = put_together(w, r, body, p.g);
    if (plan.size() != 0) return tag(plan, "exposure", id);
  }
  if (plan.size() == 0 && !body.get("seam").as_bool())
    plan = put_to(w, root, id, p.g, w.model.folded, w.model.next_id);
  if (plan.size() == 0) plan = into_bay(w, id, landing);
  if (plan.size() == 0) {
    plan = part_for_bay(w, r, body, p.at);
    if (plan.size() != 0) return tag(plan, "separation", id);
  }
  if (plan.size() == 0)
    plan = off_track(w, contact(w.model, id, drop_pose(w, root, moved, id), area_of(w),
                                anchor_of(r, node_id(body.get("node")))));
  return tag(plan, "contact", plan.get("paint").as_bool() ? 0 : id);
}

}  // namespace tabrilo
