// looking.cpp: what the world's facts panels look at: the selected thing, and the limb
// the selection lies in.
#include "surface/toy.h"

namespace tabrilo {

Value Toy::looked_at() const {
  Value out = Value::list();
  const Value& placed = by_id(model().roots, selected);
  if (placed.size() == 0) return out;
  const Value& thing = placed.get("node");
  out.push(thing);
  // A limb is a group among the thing's own parts that holds the selected part.
  std::int64_t part = selected_part.get("id").as_int();
  if (part == 0 || part == thing.get("id").as_int()) return out;
  for (const Value& p : thing.get("parts").items()) {
    const Value& limb = p.get("node");
    if (is_group(limb) && (limb.get("id").as_int() == part || way_in(limb, {}, part).size() > 0)) {
      out.push(limb);
      break;
    }
  }
  return out;
}

}  // namespace tabrilo
