// proposal_keys.cpp: the decision list for a drag that is not a board body, and the tray
// rules every drag meets first: drawn paths, deleting, flags, offers, the machine, joins,
// sharing, collections, keeping keys, carried results and frames, and keys over the board.
#include <vector>

#include "admission/bays.h"
#include "admission/challenges.h"
#include "admission/proposal.h"
#include "admission/proposal_rules.h"
#include "admission/slots.h"
#include "admission/tools.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

// What every rule below reads about the gesture.
struct Drop {
  // The three references point at key_dropped's arguments, so a Drop is valid only during that
  // call.
  Working& w;
  const Pointer& p;
  const Value& n;            // the held node
  bool key = false;          // the gesture carries a definition, not a board body
  std::int64_t source = -1;  // the slot it started on, or -1
  Value target;              // the key under the pointer, or empty
};

bool owns(const Working& w, std::int64_t slot) {
  if (slot < 0) return false;
  if (in_sandbox(w)) return saved_slot(slot);
  // Outside the sandbox the slots below `given` cannot be forgotten: with `given` 3, slots 0 to 2
  // stay and slot 3 may go.
  return slot >= w.context.get("given").as_int();
}

Value toggled_goal(const Value& n) {
  // The field is removed rather than set to false, because a goal is recognised by the field being
  // there.
  return n.has("goal") ? n.without("goal") : n.with("goal", true);
}

Value kept_in_free_slot(const Working& w, const Value& definition) {
  std::vector<std::int64_t> free = free_slots(w.keys);
  // A full tray gives an empty plan, so the definition is not kept and no key is overwritten.
  if (free.empty()) return Value::map();
  return Value::map({{"op", "keys"}, {"retain", free.front()}, {"definition", definition}});
}

// Rule 11: a chain of unit blocks drawn along the stroke, painted with the held shape.
Value drawn(Working& w, const Value& stroke, const Value& n) {
  const Value& cells = stroke.get("cells");
  // A stroke of fewer than two cells does nothing, and as key_dropped returns this result
  // directly, no later rule tries it.
  if (cells.size() < 2) return Value::map();
  // Ids are drawn from a local counter, so the model's next_id stays as it is while the plan is
  // only proposed; counter.next then goes to placement, past the ids used here.
  Counter counter{w.model.next_id};
  Value item = Value::map({{"pos", Vec2{}}, {"shape", cells}});
  Value built = built_items(Value::list({item}), counter);
  Value node = built.at(0).get("node");
  if (node.size() == 0) return Value::map();
  if (n.size() != 0) node = painted(node, n);
  Value plan = placement(w.model, node, stroke.get("center").as_vec2(), area_of(w), folded_copy(w),
                         counter.next);
  return tag(plan, "contact");
}

// Rule 15: the flag toggling a tool's goal, or a key offered to a challenge; nothing to
// let the later rules try.
std::optional<Value> flagged_or_offered(const Drop& d) {
  const Value& n = d.n;
  if (n.has("flag")) {
    // The empty plan, unlike nullopt, ends the list, so a flag dropped on a key that is no tool is
    // not joined or gathered with it.
    if (tool_kind(d.target).empty()) return Value::map();
    return Value::map(
        {{"op", "keys"}, {"paint_key", d.p.slot}, {"definition", toggled_goal(d.target)}});
  }
  // Held challenges, folders, share keys and import keys are not offered; they fall through to
  // nullopt and the later rules.
  if (d.target.has("challenge") && !n.has("challenge") && !n.has("collection") && !n.has("share") &&
      !n.has("import"))
    return tag(offered(d.w.keys, d.p.slot, n, d.w.context.get("earned")), "keys");
  return std::nullopt;
}

// Rule 16: the held construction or key dropped in the testing machine.
Value tested(const Drop& d) {
  Working& w = d.w;
  Value subject = d.n;
  // A board drag is tested as its whole root, since the held node may be only an operator's open
  // form, or empty when a result or frame was grabbed.
  if (!d.key) subject = w.model.root(held_root(w)).get("node");
  Value tokens = rule_with(w.model, subject, w.context.get("tool"), w.context.get("tokens"),
                           w.context.get("tool_ok").as_bool());
  // Without tokens the drop does nothing, and the construction is not moved onto the machine
  // either.
  if (tokens.size() == 0) return Value::map();
  Counter counter{ids_after(w.model.next_id, RULE_IDS)};
  return Value::map({{"op", "machine"},
                     {"definition", rule(w.model, tokens, counter, w.clock)},
                     {"tokens", tokens}});
}

// Rule 17: two keys joined; nothing when they do not join.
std::optional<Value> joined_keys(const Drop& d) {
  Working& w = d.w;
  Counter counter{w.model.next_id};
  Value join = joined(w.model, d.n, d.target, counter, w.clock);
  if (join.size() == 0) return std::nullopt;
  // In the sandbox the target is repainted only when both slots are saved ones; otherwise the join
  // goes to the first free slot and both keys stay.
  if (in_sandbox(w) && !(saved_slot(d.source) && saved_slot(d.p.slot)))
    return kept_in_free_slot(w, join);
  Value plan = Value::map({{"op", "keys"}, {"paint_key", d.p.slot}, {"definition", join}});
  // projected_keys paints first and clears second: a key from slot 5 joined onto slot 2 leaves the
  // join in 2 and empties 5. The two slots must differ or the join would be erased, which
  // other_filled in key_dropped ensures.
  if (!in_sandbox(w) && d.source >= 0) plan.set("clear", d.source);
  return plan;
}

// Rule 19: the held key gathered with the target key into a folder.
Value gathered(const Drop& d) {
  // A target that is not yet a folder becomes entry 0 of a new one, so the held key lands at index
  // 1.
  Value folder = d.target.has("collection")
                     ? d.target
                     : Value::map({{"id", 0}, {"collection", Value::map({{0, d.target}})}});
  const Value& collection = folder.get("collection");
  // A folder has eight places, 0 to 7, and the held key takes the lowest gap.
  for (std::int64_t i = 0; i < 8; ++i) {
    if (collection.has(i)) continue;
    // Kept in index order, as closing a collection rebuilds it, so that opening and
    // closing the folder later changes no byte of the tray.
    Value ordered = Value::map();
    // With 0 and 2 filled, i is 1 and the map is rebuilt in the order 0, 1, 2.
    for (std::int64_t j = 0; j < 8; ++j) {
      if (j == i)
        ordered.set(j, d.n);
      else if (collection.has(j))
        ordered.set(j, collection.get(j));
    }
    folder.set("collection", std::move(ordered));
    Value plan = Value::map({{"op", "keys"}, {"retain", d.p.slot}, {"definition", folder}});
    if (saved_slot(d.source)) plan.set("clear", d.source);
    return plan;
  }
  // A full folder takes nothing, and the held key stays where it was.
  return Value::map();
}

// Rule 21: the held node kept in the slot, swapping with the source slot where it moves.
Value retained(const Drop& d) {
  Value plan = Value::map({{"op", "keys"}, {"retain", d.p.slot}, {"definition", d.n}});
  bool filled = d.target.size() != 0;
  // In the sandbox, a key from a slot that is not saved, dropped on an empty one, gets no swap, so
  // its source keeps it and the slot receives a copy.
  if (d.source >= 0 && (!in_sandbox(d.w) || filled || saved_slot(d.source))) {
    plan.set("swap", d.source);
    // An empty prior makes projected_keys just erase the source, which is a move. With a filled
    // target it is an exchange: from slot 5 to slot 2, the old key of 2 ends up in 5.
    plan.set("prior", filled ? d.target : Value::map());
  }
  return plan;
}

// Rule 26: a division's result dealt out at the pointer, unless a part would overlap
// another root; nothing when it cannot be dealt out.
std::optional<Value> dealt(Working& w, std::int64_t root, Vec2 at) {
  Counter counter{w.model.next_id};
  Value plan = distribution(w.model, root, at, counter);
  // Here nullopt lets key_dropped go on to carried_result, while the empty plan returned for an
  // overlap below stops the drop altogether.
  if (plan.size() == 0) return std::nullopt;
  const Value& closed = plan.get("closed");
  for (const Value& other : w.model.roots.items()) {
    // The divided root is skipped, as its own parts take its place.
    if (node_id(other.get("node")) == root) continue;
    Rect theirs = visible_extent(other, closed);
    // The other root's extent shrinks by 0.01 on each side, so parts that merely touch it do not
    // count as overlapping: x 1 with width 2 is tested as 1.01 to 2.99.
    theirs = Rect{theirs.x + 0.01, theirs.y + 0.01, theirs.w - 0.02, theirs.h - 0.02};
    for (const Value& part : plan.get("parts").items())
      if (intersects(visible_extent(part, closed), theirs)) return Value::map();
  }
  return tag(plan, "separation", root);
}

// Rule 27: a group's result carried as one closed block onto a construction or aside.
Value carried_result(Working& w, const Pointer& p, std::int64_t root) {
  Value r = w.model.root(root);
  if (r.size() == 0) return Value::map();
  const Value& node = r.get("node");
  Value closed = folded_copy(w);
  // The root is closed only in this copy, which travels with the plan; the model's own folded map
  // is unchanged.
  closed.set(root, true);
  Value plan = put_to(w, node, root, p.g, closed, w.model.next_id);
  // Placing it aside is the fallback for when put_to finds nothing to join.
  if (plan.size() == 0)
    plan = placement(w.model, node, drop_pose(w, node, p.at, root), area_of(w), closed,
                     w.model.next_id, root);
  return tag(off_track(w, plan), "contact", root);
}

// Rule 29: a challenge key laid out on the board as editable items.
Value challenge_items(Working& w, const Value& challenge, Vec2 at) {
  const Value& cars = challenge.get("cars");
  std::vector<Value> wanted;
  for (const Value& car : cars.items())
    wanted.push_back(car.is_map() && car.has("shape") ? Value::map({{"shape", car.get("shape")}})
                                                      : Value::map({{"q", car}}));
  Value others = Value::list();
  for (const Value& piece : challenge.get("pieces").items()) {
    if (piece.is_list()) {
      // A piece that is a list adds no item of its own: its second element is the index of the car
      // to paint. One that is not a number reads as -1 and is skipped, as is an index past the
      // last car.
      std::int64_t car = static_cast<std::int64_t>(piece.at(1).as_number(-1));
      if (car >= 0 && static_cast<std::size_t>(car) < wanted.size())
        wanted[static_cast<std::size_t>(car)].set("paint", "carriage");
    } else {
      others.push(piece);
    }
  }
  const Value& tool = challenge.get("tool");
  for (const Value& example : tool.get("examples").items()) {
    // Example inputs become wanted items too: a list as a shape, anything else as a `q`, except
    // for a motion tool, whose other inputs are left out.
    const Value& input = example.at(0);
    if (input.is_list())
      wanted.push_back(Value::map({{"shape", input}}));
    else if (tool.get("kind").as_string() != "motion")
      wanted.push_back(Value::map({{"q", input}}));
  }

  Value items = Value::list();
  for (const Value& item : laid_out(Value::list(wanted), -2.6).items())
    items.push(item.with("goal", true));
  const Value& goal = challenge.get("goal");
  std::int64_t moving_count = static_cast<std::int64_t>(goal.get("moving").as_number(0));
  const char* how = goal.get("relative").as_bool() ? "within" : "whole";
  std::int64_t i = 0;
  for (const Value& item : laid_out(others, 0.0).items()) {
    Value one = item;
    // The first moving_count pieces in laid_out's order become goals as well: with 2 moving out of
    // 3, the third stays a plain piece.
    if (i++ < moving_count) {
      one.set("goal", true);
      one.set("moves", how);
    }
    items.push(one);
  }

  Value shifted = Value::list();
  // Both layouts are made around a common origin and shifted together by the pointer, which keeps
  // their distance from each other.
  for (const Value& item : items.items())
    shifted.push(item.with("pos", plus(item.get("pos").as_vec2(), at)));
  Counter counter{w.model.next_id};
  Value built = built_items(shifted, counter);
  Value closed = folded_copy(w);
  Value parts = Value::list();
  for (const Value& b : built.items()) {
    const Value& node = b.get("node");
    // Groups start closed unless their item says `open`.
    if (is_group(node) && !b.get("open").as_bool()) closed.set(node_id(node), true);
    parts.push(placed_node(node, b.get("pos").as_vec2()));
  }
  return tag(Value::map({{"parts", parts}, {"closed", closed}, {"next_id", counter.next}}),
             "separation");
}

// Rule 30: the record key choosing a construction, or the stop key pausing or resuming
// a motion.
Value recorded_or_stopped(Working& w, const Pointer& p, const Value& n) {
  if (p.g.size() == 0) return Value::map();
  std::int64_t root_id = p.g.get("root").as_int();
  if (n.has("record")) return Value::map({{"op", "record"}, {"target", root_id}});
  Value r = w.model.root(root_id);
  const Value& root = r.get("node");
  if (root.size() == 0) return Value::map();
  bool open = is_group(root) && !exposure_closed(root_id, w.model.folded, false);
  // A part can be addressed only in an open group; on a seam or a closed group the key acts on the
  // whole root.
  Value subject = !p.g.get("seam").as_bool() && open ? p.g.get("node") : root;
  Value motion = subject.get("motion");
  if (motion.size() == 0) motion = root.get("motion");
  if (motion.size() == 0) return Value::map();
  // When the motion came from the root, the subject must become the root too, or the changed
  // motion would be written onto a part that had none.
  if (!subject.has("motion")) subject = root;
  double now = w.clock.wall_seconds();
  Value next = motion.without("since");
  // The phase is worked out from the old motion and stored with the present time as its epoch, so
  // pausing or resuming carries on from the phase reached.
  next.set("phase",
           motion_phase(motion, now, static_cast<double>(w.clock.monotonic_ms()) / 1000.0));
  next.set("epoch", now);
  next.set("paused", !motion.get("paused").as_bool());
  Value changed = with_property(root, node_id(subject), "motion", next);
  return tag(Value::map({{"root", placed_node(changed, r.get("pos").as_vec2())},
                         {"target", root_id},
                         {"closed", folded_copy(w)},
                         {"next_id", w.model.next_id}}),
             "contact");
}

// Rule 31: any other key over the board.
Value key_over_board(Working& w, const Pointer& p, const Value& n) {
  // Acting on what is under the pointer comes before placing a copy; root id 0 says that n is a
  // key and not a construction on the board.
  Value plan = waiting_sign(w, n, p.g, 0);
  if (plan.size() == 0) plan = acted(w, n, p.g);
  if (plan.size() != 0) return tag(plan, "contact");
  // A transform or motion key that found nothing to act on is not placed as a block of its own.
  if (is_transform(n) || moving(n)) return Value::map();
  return tag(key_placement(w, n, p.g, p.at), "contact");
}

}  // namespace

// The rules run from top to bottom and the first match decides, so their order is part of the
// behaviour. An empty plan means no action; nullopt is returned only for a board body that no rule
// here took, which then goes to body_dragged.
std::optional<Value> key_dropped(Working& w, const Pointer& p, const Value& n) {
  const Value& grab = w.grab;
  Drop d{
      w, p, n, grab.has("definition"), source_slot(w), p.slot >= 0 ? w.keys.get(p.slot) : Value()};
  bool sandbox = in_sandbox(w);
  bool on_delete = p.slot == deletion_slot(w.screen_mode);
  // The source slot is excluded, so a key dropped back on its own slot is not joined or gathered
  // with itself.
  bool other_filled = p.slot >= 0 && p.slot != d.source && d.target.size() != 0;

  if (grab.has("stroke")) return drawn(w, grab.get("stroke"), n);
  if (grab.has("delete_tool"))
    return p.on_board ? tag(deletion_plan(w, p.g), "remove") : Value::map();
  // A key from a slot the player does not own fails this test and goes on to the rules below.
  if (on_delete && d.key && owns(w, d.source))
    return Value::map({{"op", "keys"}, {"forget", d.source}});
  if (on_delete && grab.has("entry")) return tag(deletion_plan(w, grab.get("entry")), "remove");
  if (sandbox && d.key && other_filled && saved_slot(p.slot))
    if (std::optional<Value> plan = flagged_or_offered(d)) return *plan;
  Rect machine = w.context.get("machine").as_rect();
  // A machine rectangle without width or height means there is none to drop on.
  if (p.on_board && machine.w > 0 && machine.h > 0 && inside(machine, p.at)) return tested(d);
  if (d.key && other_filled)
    if (std::optional<Value> plan = joined_keys(d)) return *plan;
  if (sandbox && d.key && p.slot == SHARE && !n.has("share") && !n.has("import"))
    return Value::map({{"op", "share"}, {"definition", n}});
  // Gathering must follow joining, since it accepts keys that would also join. It returns even for
  // a full folder, so such a drop never reaches retained and the target is not swapped out.
  if (sandbox && d.key && other_filled && saved_slot(p.slot)) return gathered(d);
  bool retain = can_retain(w, n, p.slot);
  // A folder that cannot be kept stops here, before the rules that would put it on the board.
  if (n.has("collection") && !retain) return Value::map();
  if (retain) return retained(d);

  std::int64_t origin = grab.get("result_source").as_int();
  if (origin == 0) origin = grab.get("frame").as_int();
  std::int64_t recording = w.context.get("recording").as_int();
  std::int64_t held = held_root(w);
  // The construction being recorded is only moved, by the pointer's travel, and skips the bays and
  // joins below: from (1, 2), a drag from (3, 3) to (4, 5) puts it at (2, 4).
  if (recording != 0 && recording == held) {
    Value r = w.model.root(held);
    if (r.size() == 0) return Value::map();
    Vec2 moved = plus(r.get("pos").as_vec2(), minus(p.at, w.context.get("start").as_vec2()));
    return tag(Value::map({{"root", placed_node(r.get("node"), moved)},
                           {"closed", folded_copy(w)},
                           {"next_id", w.model.next_id}}),
               "contact", held);
  }
  // With a shaped bay the result or frame goes to goal_pose, and neither the train nor the
  // ordinary bay is tried.
  if (origin != 0 && p.on_board && shaped_bay(w))
    return tag(contact(w.model, origin, goal_pose(w, p.at), area_of(w)), "contact", origin);
  if (origin != 0 && p.on_board) {
    Value plan = fill_train(w, origin, p.at);
    if (plan.size() != 0) return tag(plan, "separation", origin);
    plan = into_bay(w, origin, p.at);
    if (plan.size() != 0) return tag(plan, "contact", origin);
  }
  // Read again because origin may be a frame, and only a result can be dealt out or carried.
  std::int64_t result = grab.get("result_source").as_int();
  if (result != 0 && p.on_board)
    if (std::optional<Value> plan = dealt(w, result, p.at)) return *plan;
  if (result != 0) return p.on_board ? carried_result(w, p, result) : Value::map();

  if (d.key) {
    // The flag toggles the goal of the whole root, whichever part is under the pointer.
    if (n.has("flag") && sandbox && p.on_board) {
      if (p.g.size() == 0) return Value::map();
      Value r = w.model.root(p.g.get("root").as_int());
      if (r.size() == 0) return Value::map();
      return tag(
          Value::map({{"root", placed_node(toggled_goal(r.get("node")), r.get("pos").as_vec2())},
                      {"target", node_id(r.get("node"))},
                      {"closed", folded_copy(w)},
                      {"next_id", w.model.next_id}}),
          "contact");
    }
    if (n.has("challenge") && sandbox && p.on_board)
      return challenge_items(w, n.get("challenge"), p.at);
    if ((n.has("record") || n.has("stop")) && p.on_board) return recorded_or_stopped(w, p, n);
    if (p.on_board) return key_over_board(w, p, n);
    return tag(paint_plan(w, n, p.slot, p.g, false), "keys");
  }
  // A drag with neither a key nor a board body, such as a frame that no bay took, ends with no
  // action.
  if (!grab.has("entry")) return Value::map();
  return std::nullopt;
}

}  // namespace tabrilo
