// selection.cpp: what the view has selected and what the dock's panels offer for it.
#include <algorithm>

#include "surface/input/gestures.h"
#include "surface/view/layout.h"
#include "surface/view/toy.h"

namespace tabrilo {

Value Toy::focused() const {
  if (is_group(selected_part)) return selected_part;
  if (selected != 0) {
    Value root = model().root(selected);
    if (root.present()) return root.get("node");
  }
  return Value::map();
}

Value Toy::focused_operator() const {
  const Model& m = model();
  if (is_variable(selected_part)) {
    std::int64_t number = selected_part.get("variable").as_int();
    Value found;
    int count = 0;
    for (const MapEntry& e : m.inverses.entries())
      if (e.value.get("variable").as_int() == number) {
        found = e.value.get("node");
        ++count;
      }
    return count == 1 ? found : equality_operator();
  }
  if (selected_seam.size() != 0) {
    const Value& inverse = m.inverses.get(node_id(selected_seam)).get("node");
    if (inverse.size() != 0) return inverse;
    return open_form(selected_seam);
  }
  Value n = focused();
  if (is_operator(n)) return open_form(n);
  if (is_group(n)) {
    const Value& parts = n.get("parts");
    std::int64_t out = output(parts, n.get("inputs"));
    const Value& last = by_id(parts, out).get("node");
    if (is_operator(last)) return open_form(last);
  }
  return n.size() != 0 ? equality_operator() : Value::map();
}

namespace {

// The right end of a panel, `share` of its width but never narrower than a finger, and
// leaving a finger's width to the rest where the panel has it: on a narrow dock a third
// of a panel is less than one.
Rect panel_end(Rect r, double share) {
  double w = std::clamp(share * r.w, FINGER, std::max(FINGER, r.w - FINGER));
  w = std::min(w, r.w);
  return {r.x + r.w - w, r.y, w, r.h};
}

}  // namespace

Rect Toy::equality_rect() const {
  if (context.size() < 2) return {};
  return panel_end(context[1], 0.33);
}

Rect Toy::surface_rect() const {
  if (context.size() < 3) return {};
  Rect r = context[2];
  if (is_group(focused()) || is_variable(selected_part)) return panel_end(r, 0.32);
  return r;
}

void Toy::unselect() {
  selected = 0;
  selected_part = Value::map();
  selected_seam = Value::map();
  selected_key = -1;
  material_armed = false;
}

}  // namespace tabrilo
