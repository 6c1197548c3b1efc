// looking.cpp: what the world's facts panels look at: the selected thing, and the limb
// the selection lies in.
#include "living/living.h"
#include "surface/view/toy.h"

namespace tabrilo {

Value Toy::looked_at() const {
  Value out = Value::list();
  const Value& roots = model().roots;
  Value way = Living::run(Living::way_to(roots, selected_part.get("id").as_int()));
  if (way.size() == 0) return out;
  Value meant = Living::meant(way);
  out.push(way.at(0).get("node"));
  if (meant.size() > 1) out.push(meant.at(meant.size() - 1).get("node"));
  return out;
}

}  // namespace tabrilo
