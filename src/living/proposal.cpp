// proposal.cpp: `propose`, the world's rules for one gesture, the first matching rule
// deciding: tray slots first, then the trash, drags of things and limbs, and keys dropped
// on blocks or beside them.
#include <algorithm>
#include <utility>

#include "living/living.h"
#include "living/support.h"
#include "model/toy_model.h"

namespace tabrilo {

using namespace living;

namespace {

// What one gesture brings to the rules.
struct Gesture {
  Model& model;
  const Value& keys;
  const Value& context;
  const Clock& clock;
  Value things;              // the world's things
  Value held;                // meant way to the pressed table node; empty when none
  Value n;                   // the carried key; empty map when none
  std::int64_t source = -1;  // the slot the gesture started on
  std::int64_t given = 0;    // slots below this hold the world's fixed keys
  Counter counter;
};

Value select(std::int64_t slot) {
  return Value::map({{"op", "access"}, {"selected_key", slot}, {"armed", false}});
}

Value keys_plan(std::string_view field, std::int64_t slot) {
  return Value::map({{"op", "keys"}, {Key(field), slot}});
}

// The point kept `DROP_MARGIN` inside the play area.
Vec2 clamped(Vec2 at, const Value& area) {
  if (!area.is_rect()) return at;
  Rect r = area.as_rect();
  auto one = [](double v, double low, double high) {
    return low <= high ? std::clamp(v, low, high) : (low + high) / 2;
  };
  return Vec2{one(at.x, r.x + DROP_MARGIN, r.x + r.w - DROP_MARGIN),
              one(at.y, r.y + DROP_MARGIN, r.y + r.h - DROP_MARGIN)};
}

Value world_result(std::optional<Value> roots, const Counter& counter, std::int64_t focus) {
  if (!roots) return Value::map();
  return world_change(std::move(*roots), counter, focus);
}

// A change that sets something down is refused when it brings two things together, at
// rest or while they move.
Value apart_result(const Gesture& w, std::optional<Value> roots, std::int64_t focus) {
  if (roots && Living::crowded(w.things, *roots)) return Value::map();
  return world_result(std::move(roots), w.counter, focus);
}

// Rules 2 to 5: a release on a tray slot.
Value on_slot(Gesture& w, std::int64_t slot) {
  bool holding = w.held.size() != 0;
  if (slot == TRASH) {
    if (holding) {
      std::optional<Parted> part = Living::parted(w.things, w.held, w.counter);
      return world_result(part ? std::optional<Value>(part->things) : std::nullopt, w.counter, 0);
    }
    if (w.source >= w.given && w.source != TRASH && w.keys.get(w.source).size() != 0)
      return keys_plan("forget", w.source);
    return Value::map();
  }
  const Value& there = w.keys.get(slot);
  if (slot >= w.given && there.size() != 0 && !holding && slot != w.source) {
    Value join = joined(w.model, w.n, there, w.counter, w.clock);
    if (join.size() != 0) {
      Value plan = keys_plan("retain", slot);
      plan.set("definition", std::move(join));
      return plan;
    }
  }
  Value carried = holding ? node_of(last(w.held)) : w.n;
  if (slot < w.given || slot == w.source || carried.size() == 0 || carried.has("record"))
    return Value::map();
  Value plan = keys_plan("retain", slot);
  plan.set("definition", std::move(carried));
  if (w.source >= w.given) {
    plan.set("swap", w.source);
    plan.set("prior", there.size() != 0 ? there : Value::map());
  }
  return plan;
}

// Rule 17: a paint key off the blocks grows a block beside the nearest free side, or
// stands alone.
Value painted_beside(Gesture& w, Vec2 at) {
  Value world = Living::cells(w.things);
  double best = BLOCK_SNAP_RADIUS;
  std::int64_t to = 0;
  Vec2 spot;
  for (const Value& b : world.items()) {
    for (Vec2 dir : DIRS) {
      Vec2 side = plus(pos_of(b), dir);
      double d = length(minus(side, at));
      if (d >= best) continue;
      bool free = true;
      for (const Value& other : world.items())
        if (Living::over(side, pos_of(other))) {
          free = false;
          break;
        }
      if (!free) continue;
      best = d;
      to = node_id(node_of(b));
      spot = side;
    }
  }
  std::int64_t id = _next(w.counter);
  Value one = w.n.with("id", id);
  if (to == 0) return apart_result(w, w.things.pushed(placed_node(one, at)), id);
  return apart_result(w, Living::grown(w.things, to, one, spot, w.counter), id);
}

}  // namespace

Value Living::propose(Model& model, const Value& keys, const Value& grab, const Value& context,
                      std::int64_t slot, const Value& g, Vec2 at, bool on_board, bool tap,
                      const Clock& clock) {
  std::int64_t pressed = node_id(grab.get("entry").get("node"));
  Gesture w{model,
            keys,
            context,
            clock,
            model.roots,
            pressed != 0 ? meant(way_to(model.roots, pressed)) : Value::list(),
            grab.get("definition").present() ? grab.get("definition") : Value::map(),
            grab.get("slot").is_int() ? grab.get("slot").as_int() : -1,
            context.get("given").as_int(),
            Counter{model.next_id}};

  if (tap && slot >= 0) return select(slot);
  if (slot >= 0) return on_slot(w, slot);
  if (!on_board) return Value::map();
  at = clamped(at, context.get("area"));
  if (tap && w.held.size() != 0) {
    // A tap on a thing applies the armed key instead of moving the thing.
    const Value& armed = context.get("armed");
    w.n = armed.is_map() ? armed : Value::map();
    w.held = Value::list();
  }
  std::int64_t under = node_id(g.get("node"));
  Value block = under != 0 ? way_to(w.things, under) : Value::list();

  if (grab.has("delete_tool")) {
    if (block.size() == 0) return Value::map();
    return world_result(erased(w.things, block, w.counter), w.counter, 0);
  }

  if (w.held.size() != 0) {
    Vec2 delta = minus(at, context.get("start").as_vec2());
    std::int64_t recording = context.get("recording").as_int();
    Value recorded = recording != 0 ? way_to(w.things, recording) : Value::list();
    if (recorded.size() != 0 && way_in(node_of(w.held.at(0)), Vec2{}, recording).size() != 0) {
      // The recorded node and its twins follow the drag, each in its own pose.
      const Value& of = node_of(last(recorded));
      Value roots = Value::list();
      for (const Value& t : w.things.items()) roots.push(nudged(t, of, delta));
      return world_change(std::move(roots), w.counter, 0);
    }
    std::optional<Parted> part = parted(w.things, w.held, w.counter);
    if (!part) return Value::map();
    return apart_result(w, settled(part->things, part->node, plus(part->pos, delta), w.counter),
                        pressed);
  }

  if (w.n.size() == 0) return Value::map();

  if (w.n.has("record")) {
    if (block.size() == 0) return Value::map();
    return Value::map({{"op", "record"}, {"target", node_id(node_of(last(meant(block))))}});
  }

  if (is_group(w.n) && variables(w.n).size() == 0) {
    // A kept thing: a fresh copy with its bounding box centred on the point.
    Value copy = instantiate(w.n, w.counter);
    Value own = blocks(copy);
    if (own.size() == 0) return Value::map();
    Vec2 pos = minus(at, middle(own));
    return apart_result(w, settled(w.things, copy, pos, w.counter), node_id(node_of(own.at(0))));
  }

  if (block.size() != 0)
    return world_result(applied(model, w.things, under, w.n, w.counter, clock), w.counter, under);

  if (!w.n.has("color")) return Value::map();
  return painted_beside(w, at);
}

}  // namespace tabrilo
