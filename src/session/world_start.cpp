/*
 * Builds the roots in list order, handing the same counter to every build so ids follow on.
 */
#include "session/world_start.h"

#include <utility>

#include "living/living.h"

namespace tabrilo {

Value world_roots(const Value& things, const Value& paints, Counter& counter) {
  Value roots = Value::list();
  for (const Value& thing : things.items()) {
    Value node = Living::made(thing, paints, counter);
    const Value& pos = thing.get("pos");
    // A thing whose node comes back empty adds no root.
    if (node.size() != 0)
      roots.push(placed_node(std::move(node), Vec2{pos.at(0).as_number(), pos.at(1).as_number()}));
  }
  return roots;
}

}  // namespace tabrilo
