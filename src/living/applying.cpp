// applying.cpp: what a key dropped or tapped on a block does: paint it, act on it, turn or
// move the thing or limb it belongs to, or grow that limb's mirrored or turned twins.
#include <utility>

#include "living/living.h"
#include "living/support.h"
#include "model/toy_model.h"

namespace tabrilo {

using namespace living;

namespace {

// Group n with its direct part of this id replaced by `node` standing at `pos`.
Value with_standing(const Value& n, std::int64_t id, const Value& node, Vec2 pos) {
  Value out = n;
  Value* parts = out.edit("parts");
  for (std::size_t i = 0; parts && i < parts->size(); ++i)
    if (node_id(node_of(parts->at(i))) == id) {
      // The part keeps its index, which matters because the first part of a whole is read as its
      // body. When no part has the id, the group comes back as it was.
      parts->set_at(i, placed_node(node, pos));
      break;
    }
  return out;
}

// The centre of the blocks of a whole's body, in the whole's own frame.
Vec2 body_centre(const Value& whole) {
  const Value& body = whole.get("parts").at(0);
  return Living::middle(blocks(node_of(body), pos_of(body)));
}

// A variable or operator that has a color is not taken for paint; it goes on to the later cases of
// `applied`.
bool paint_key(const Value& n) {
  return n.has("color") && !is_group(n) && !is_variable(n) && !is_operator(n);
}

// Whether the block (an entry of `blocks`) lies in the node of this id.
bool inside(const Value& block, std::int64_t id) {
  // Enclosing nodes count as well as the block itself, so a limb's id finds its blocks however
  // deeply they are nested.
  if (node_id(node_of(block)) == id) return true;
  for (const Value& holder : block.get("within").items())
    if (node_id(holder) == id) return true;
  return false;
}

}  // namespace

// Tries the readings of a key in a fixed order: images, steps, paint, a group with variables, and
// last a plain act on the block. Paint and the plain act change the block at the end of `way`; the
// other cases change the thing or limb that `meant` picks from it. No value means the key changes
// nothing.
std::optional<Value> Living::applied(Model& model, const Value& things, std::int64_t id,
                                     const Value& n, Counter& counter, const Clock& clock) {
  Value way = way_to(things, id);
  if (way.size() == 0) return std::nullopt;
  Value target = meant(way);
  const Value& block = node_of(last(way));

  Value images = terms(n);
  if (images.size() != 0) return imaged(model, things, target, images, counter, clock);

  if (is_transform(n) || moving(n) || steps(n) || n.has("times")) {
    Value list;
    if (steps(n)) {
      if (pending(n).size() != 0) return std::nullopt;
      list = unrolled(n);
    } else if (n.has("times")) {
      if (waiting(n)) return std::nullopt;
      // The key is wrapped as the one act of a bare map, so that `unrolled` can treat it like a
      // key that holds acts.
      list = unrolled(Value::map({{"acts", Value::list({n})}}));
    } else {
      list = Value::list({n});
    }
    if (!list.is_list()) return std::nullopt;
    return stood(model, things, target, list, counter, clock);
  }

  if (paint_key(n)) {
    // The old surface goes first, so a key without a surface also clears the block's. Repainting
    // with the same color and surface then compares equal and counts as no change.
    Value now = block.with("color", n.get("color")).without("surface");
    if (n.has("surface")) now.set("surface", n.get("surface"));
    if (now == block) return std::nullopt;
    return change(things, way, now, counter);
  }

  // A refusal here is not final: the same key may still act on the single block below.
  if (is_group(n) && variables(n).size() != 0) {
    if (std::optional<Value> done = stood(model, things, target, Value::list({n}), counter, clock))
      return done;
  }

  Value now = act(model, n, block, counter, clock);
  // The observed result takes the block's id, so that the comparison and the replacement concern
  // the same node. A result that is still a group is refused, since one block cannot become
  // several.
  if (is_group(now)) now = observe(model, now).with("id", node_id(block));
  if (now.size() == 0 || is_group(now) || !now.has("color") || now == block) return std::nullopt;
  return change(things, way, now, counter);
}

// Reads a sum over one variable: the bare term stands for the limb itself, each other term gives
// the steps of one image. With x as the variable, x + xa + xb has count 3 and bare 1, so two step
// lists come back. A second bare term, another variable, another law or a pending term gives an
// empty list.
Value Living::terms(const Value& n) {
  if (!is_group(n)) return Value::list();
  Value images = Value::list();
  std::int64_t number = 0, count = 0, bare = 0;
  for (const Value& p : n.get("parts").items()) {
    const Value& part = node_of(p);
    if (is_operator(part)) {
      if (!(part.get("law") == Value("+"))) return Value::list();
      continue;
    }
    if (!is_variable(part)) return Value::list();
    std::int64_t v = part.get("variable").as_int();
    if (count > 0 && v != number) return Value::list();
    number = v;
    ++count;
    if (pending(part).size() != 0) return Value::list();
    if (part.get("acts").size() == 0) {
      ++bare;
      continue;
    }
    Value steps = unrolled(part);
    if (!steps.is_list()) return Value::list();
    images.push(std::move(steps));
  }
  if (count < 2 || bare != 1) return Value::list();
  return images;
}

// Carries a node through the steps in order, each starting from the last one's result, with `c`
// fixed throughout. One step that cannot be carried out refuses them all.
std::optional<NodeAt> Living::standing(Model& model, const Value& node, Vec2 pos, Vec2 c,
                                       const Value& steps, Counter& counter, const Clock& clock) {
  NodeAt out{node, pos};
  for (const Value& step : steps.items()) {
    if (is_transform(step)) {
      std::int64_t k = step.get("rotate").as_int();
      bool flip = step.get("flip").as_bool();
      out.node = turned(out.node, k, flip);
      // The position turns about `c` along with the node: with c at (1, 1), a half turn takes a
      // node from (3, 1) to (-1, 1).
      out.pos = plus(c, posed(minus(out.pos, c), k, flip));
    } else if (moving(step)) {
      out.node = moved(out.node, step.get("motion"), clock);
    } else {
      // Any other step may only tint: the world keeps its shapes.
      Value result = act(model, step, out.node, counter, clock);
      if (is_group(result)) result = observe(model, result);
      if (!result.has("tint")) return std::nullopt;
      out.node.set("tint", result.get("tint"));
    }
  }
  return out;
}

std::optional<Value> Living::stood(Model& model, const Value& things, const Value& way,
                                   const Value& steps, Counter& counter, const Clock& clock) {
  if (way.size() == 0) return std::nullopt;
  // A way of one entry is a thing on the table, which turns about the middle of its own blocks. A
  // longer way ends in a limb, which turns about the centre of its whole's body.
  if (way.size() == 1) {
    const Value& thing = last(way);
    Vec2 c = middle(blocks(node_of(thing), pos_of(thing)));
    std::optional<NodeAt> now =
        standing(model, node_of(thing), pos_of(thing), c, steps, counter, clock);
    if (!now) return std::nullopt;
    std::int64_t id = node_id(node_of(thing));
    Value result = spread(with_thing(things, id, placed_node(now->node, now->pos)), id, counter);
    if (crowded(things, result)) return std::nullopt;
    return result;
  }
  const Value& whole = node_of(before_last(way));
  const Value& limb = node_of(last(way));
  std::int64_t id = node_id(limb);
  Vec2 at = pos_of(by_id(whole.get("parts"), id));
  std::optional<NodeAt> now = standing(model, limb, at, body_centre(whole), steps, counter, clock);
  if (!now) return std::nullopt;
  // `crowded` compares different things with each other, so a limb landing on the rest of its own
  // whole has to be caught here.
  Value rest = Value::list();
  for (const Value& b : blocks(whole).items())
    if (!inside(b, id)) rest.push(b);
  for (const Value& b : blocks(now->node, now->pos).items())
    for (const Value& r : rest.items())
      if (over(pos_of(b), pos_of(r))) return std::nullopt;
  Value result =
      change(things, shortened(way), with_standing(whole, id, now->node, now->pos), counter);
  if (crowded(things, result)) return std::nullopt;
  return result;
}

std::optional<Value> Living::imaged(Model& model, const Value& things, const Value& way,
                                    const Value& images, Counter& counter, const Clock& clock) {
  // Twins grow on the whole that holds the limb, so a thing standing by itself has nowhere to put
  // them.
  if (way.size() < 2) return std::nullopt;
  Value whole = node_of(before_last(way));
  Value limb = node_of(last(way));
  std::int64_t id = node_id(limb);
  // The number is set before any copy is made, and written back into the whole, so that the
  // original limb belongs to the family too.
  if (!limb.has("twin")) {
    limb.set("twin", _next(counter));
    whole = with_part(whole, id, limb);
  }
  Vec2 at = pos_of(by_id(whole.get("parts"), id));
  std::int64_t body = node_id(node_of(whole.get("parts").at(0)));
  Vec2 c = body_centre(whole);
  // The original limb's blocks are included and each accepted image is added, so an image may
  // cover neither the limb nor an earlier image.
  Value taken = blocks(whole);
  for (const Value& steps : images.items()) {
    Value copy = instantiate(limb, counter);
    std::optional<NodeAt> image = standing(model, copy, at, c, steps, counter, clock);
    if (!image) return std::nullopt;
    Value grown = blocks(image->node, image->pos);
    for (const Value& b : grown.items())
      for (const Value& t : taken.items())
        if (over(pos_of(b), pos_of(t))) return std::nullopt;
    for (const Value& b : grown.items()) taken.push(b);
    whole = attached(whole, body, image->node, image->pos, counter);
    if (whole.is_empty()) return std::nullopt;
  }
  // The twins must not cover another thing either, nor meet it while they move.
  Value result = change(things, shortened(way), whole, counter);
  if (crowded(things, result)) return std::nullopt;
  return result;
}

}  // namespace tabrilo
