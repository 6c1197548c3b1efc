// playground.cpp: the way on in the "1 + 1" playground. Its goal is a tray that shows
// every token of ADDITION_GOAL, so the hint aims at the first token still missing: a
// number is made on the table with the arithmetic search (joining what lies there and
// what the tray holds, or pulling a block off), then kept in the tray; "+" is kept from
// the operator panel. Every suggested gesture is first tried through the admission, and
// only one that does what it is meant to is shown.
#include <optional>
#include <set>
#include <string>

#include "model/evaluation.h"
#include "model/nodes.h"
#include "surface/hints/hint.h"
#include "surface/hints/search.h"
#include "surface/view/rects.h"
#include "surface/view/toy.h"

namespace tabrilo {

namespace {

// A root on the table worth a whole number, and its bodies that are not seams.
struct Piece {
  std::int64_t id = 0;
  std::int64_t value = 0;
  Value bodies = Value::list();
};

std::vector<Piece> pieces(Toy& view) {
  Model& m = view.model();
  std::vector<Piece> out;
  for (const Value& r : m.roots.items()) {
    const Value& node = r.get("node");
    if (Toy::moving_in(node)) continue;
    Rational q = measure(m, node);
    if (q.empty() || q.d != 1 || q.n <= 0) continue;
    Piece p{node_id(node), q.n, Value::list()};
    for (const Value& g : view.geometry.items())
      if (g.get("root").as_int() == p.id && !g.get("seam").as_bool()) p.bodies.push(g);
    if (p.bodies.size() != 0) out.push_back(std::move(p));
  }
  return out;
}

// The centre of the first empty slot on the page shown, other than the deletion slot.
std::optional<Vec2> empty_slot(const Toy& view) {
  for (std::size_t i = 0; i < view.slots.size(); ++i) {
    if (!has_area(view.slots[i]) || std::int64_t(i) == view.delete_slot()) continue;
    if (view.keys().get(std::int64_t(i)).size() == 0) return center_of(view.slots[i]);
  }
  return std::nullopt;
}

Value body_subject(Toy& view, const Value& body) {
  const Value& root = view.model().root(body.get("root").as_int());
  return Value::map({{"entry", body}, {"pos", root.get("pos")}});
}

// Whether the projected model holds a root worth `value` that the table lacked.
bool makes(Toy& view, const std::optional<Model>& after_model, std::int64_t value) {
  if (!after_model) return false;
  auto count = [&](Model& m) {
    int n = 0;
    for (const Value& r : m.roots.items()) {
      Rational q = measure(m, r.get("node"));
      if (!q.empty() && q.d == 1 && q.n == value) ++n;
    }
    return n;
  };
  Model projected = *after_model;
  return count(projected) > count(view.model());
}

// A gesture that keeps `subject` (grasped at `from`) in the tray showing `token`.
std::vector<Vec2> keep(Toy& view, const Value& subject, std::int64_t root, Vec2 from,
                       std::string_view token) {
  std::optional<Vec2> to = empty_slot(view);
  if (!to) return {};
  Preview p = simulated(view, subject, root, from, *to);
  if (!p.plan.has("retain") || view.discovery(p.plan.get("definition")) != token) return {};
  return {from, *to};
}

std::vector<Vec2> keep_piece(Toy& view, const Piece& piece, std::string_view token) {
  for (const Value& b : piece.bodies.items()) {
    std::optional<Vec2> from = grasp_point(view, b);
    if (!from) continue;
    std::vector<Vec2> way = keep(view, body_subject(view, b), piece.id, *from, token);
    if (!way.empty()) return way;
  }
  return {};
}

// "+": dragged out of the operator panel into the tray, once the panel offers it; before
// that, a tap on a sum selects it.
std::vector<Vec2> keep_plus(Toy& view, const std::vector<Piece>& table) {
  const Value op = view.focused_operator();
  if (view.context.size() >= 2 && is_operator(op) && symbol(op) == "+") {
    Vec2 from = center_of(view.context[1]);
    std::vector<Vec2> way = keep(view, Value::map({{"definition", op}}), 0, from, "+");
    if (!way.empty()) return way;
  }
  Model& m = view.model();
  for (const Piece& p : table) {
    const Value& node = m.root(p.id).get("node");
    if (!is_group(node)) continue;
    const Value& parts = node.get("parts");
    const Value& last = by_id(parts, output(parts, node.get("inputs"))).get("node");
    if (!is_operator(last) || symbol(last) != "+") continue;
    if (std::optional<Vec2> at = grasp_point(view, p.bodies.at(0))) return {*at};
  }
  // No sum on the table yet: join two pieces into one.
  if (table.size() >= 2)
    if (std::optional<Vec2> from = grasp_point(view, table[1].bodies.at(0)))
      if (std::optional<Vec2> to = grasp_point(view, table[0].bodies.at(0)))
        if (makes(view,
                  after(view, body_subject(view, table[1].bodies.at(0)), table[1].id, *from, *to),
                  table[0].value + table[1].value))
          return {*from, *to};
  return {};
}

const Piece* piece_worth(const std::vector<Piece>& table, std::int64_t value, std::int64_t not_id) {
  for (const Piece& p : table)
    if (p.value == value && p.id != not_id) return &p;
  return nullptr;
}

std::int64_t slot_worth(Toy& view, std::int64_t value) {
  Model& m = view.model();
  for (const MapEntry& e : view.keys().entries()) {
    std::size_t i = std::size_t(e.key.as_int());
    if (i >= view.slots.size() || !has_area(view.slots[i])) continue;
    Rational q = measure(m, e.value);
    if (!q.empty() && q.d == 1 && q.n == value) return e.key.as_int();
  }
  return -1;
}

// a + b: the piece or the key worth b dropped on a body of the piece worth a.
std::vector<Vec2> join(Toy& view, const std::vector<Piece>& table, std::int64_t a, std::int64_t b) {
  const Piece* onto = piece_worth(table, a, 0);
  if (!onto) return {};
  struct From {
    Vec2 at;
    Value subject;
    std::int64_t root;
  };
  std::vector<From> froms;
  if (const Piece* other = piece_worth(table, b, onto->id))
    for (const Value& body : other->bodies.items())
      if (std::optional<Vec2> at = grasp_point(view, body))
        froms.push_back({*at, body_subject(view, body), other->id});
  std::int64_t slot = slot_worth(view, b);
  if (slot >= 0) {
    Value subject = Value::map({{"definition", view.keys().get(slot)}, {"slot", slot}});
    froms.push_back({center_of(view.slots[std::size_t(slot)]), subject, 0});
  }
  for (const From& f : froms)
    for (const Value& body : onto->bodies.items()) {
      std::optional<Vec2> to = grasp_point(view, body);
      if (to && makes(view, after(view, f.subject, f.root, f.at, *to), a + b)) return {f.at, *to};
    }
  return {};
}

// Pulling [cut] off the piece worth `whole`: a tap opens it first when it is folded.
std::vector<Vec2> split(Toy& view, const std::vector<Piece>& table, std::int64_t whole,
                        std::int64_t cut) {
  const Piece* piece = piece_worth(table, whole, 0);
  if (!piece) return {};
  // A seam pulled away cuts the row there, as the station hints pull seams.
  const double u = view.scale_px;
  const Vec2 pulls[] = {{0.3 * u, 1.5 * u},  {-0.3 * u, 1.5 * u}, {1.5 * u, 0.3 * u},
                        {-1.5 * u, 0.3 * u}, {0.3 * u, -1.5 * u}, {-0.3 * u, -1.5 * u}};
  for (const Value& g : view.geometry.items()) {
    if (g.get("root").as_int() != piece->id || !g.get("seam").as_bool()) continue;
    std::optional<Vec2> from = grasp_point(view, g);
    if (!from) continue;
    for (Vec2 d : pulls) {
      Vec2 to = {from->x + d.x, from->y + d.y};
      if (!rect_contains(view.board, to)) continue;
      std::optional<Model> m = after(view, body_subject(view, g), piece->id, *from, to);
      if (makes(view, m, cut)) return {*from, to};
    }
  }
  // Folded: a tap opens it.
  Model& m = view.model();
  if (is_group(m.root(piece->id).get("node")))
    if (std::optional<Vec2> at = grasp_point(view, piece->bodies.at(0))) {
      std::optional<Model> opened =
          after(view, body_subject(view, piece->bodies.at(0)), piece->id, *at, *at);
      if (opened && opened->folded != m.folded) return {*at};
    }
  return {};
}

// A key worth t set down on an empty part of the table.
std::vector<Vec2> start_from(Toy& view, std::int64_t t) {
  std::int64_t slot = slot_worth(view, t);
  if (slot < 0) return {};
  Vec2 from = center_of(view.slots[std::size_t(slot)]);
  Value subject = Value::map({{"definition", view.keys().get(slot)}, {"slot", slot}});
  Vec2 to = center_of(view.board);
  if (makes(view, after(view, subject, 0, from, to), t)) return {from, to};
  return {};
}

std::vector<Vec2> make_number(Toy& view, const std::vector<Piece>& table, std::int64_t n) {
  Model& m = view.model();
  Value have = Value::list(), supply = Value::list();
  for (const Piece& p : table) have.push(Value::list({Value(p.value)}));
  for (const MapEntry& e : view.keys().entries()) {
    Rational q = measure(m, e.value);
    if (!q.empty() && q.d == 1 && q.n > 0) supply.push(Value::list({Value(q.n)}));
  }
  const Value wants = Value::list({Value::list({Value(n)})});
  Value way = way_to(view.ways, have, wants, Value::list(), Value::list(), supply);
  // The search splits only without supplies: a smaller number comes from pulling apart.
  if (way.size() == 0) way = way_to(view.ways, have, wants, Value::list());
  if (way.size() == 0) return {};
  const Value& step = way.at(0);
  std::string_view law = step.at(0).as_string();
  auto first = [](const Value& q) { return q.at(0).as_int(); };
  if (law == "+") return join(view, table, first(step.at(1)), first(step.at(2)));
  if (law == "split") return split(view, table, first(step.at(1)), first(step.at(2)));
  if (law.empty() && step.at(1).is_list()) return start_from(view, first(step.at(1)));
  return {};
}

}  // namespace

std::vector<Vec2> playground_way(Toy& view) {
  if (view.solved().has("addition")) return {};
  const std::vector<Piece> table = pieces(view);
  // The first moves, before anything was kept: join the two blocks, then keep the two.
  if (view.keys().size() == 0) {
    const Value& roots = view.model().roots;
    if (roots.size() == 2 && table.size() == 2 && is_unit_block(roots.at(0).get("node")) &&
        is_unit_block(roots.at(1).get("node")))
      return join(view, table, 1, 1);
    if (table.size() == 1 && table[0].value == 2) return keep_piece(view, table[0], "2");
  }
  std::set<std::string> tokens;
  for (const MapEntry& e : view.keys().entries()) tokens.insert(view.discovery(e.value));
  std::string_view wanted;
  for (std::string_view t : ADDITION_GOAL)
    if (!tokens.count(std::string(t))) {
      wanted = t;
      break;
    }
  if (wanted.empty()) return {};
  if (wanted == "+") return keep_plus(view, table);
  const std::int64_t n = wanted[0] - '0';
  if (const Piece* p = piece_worth(table, n, 0)) return keep_piece(view, *p, wanted);
  return make_number(view, table, n);
}

}  // namespace tabrilo
