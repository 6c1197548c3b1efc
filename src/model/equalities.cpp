// equalities.cpp: collecting equations from equality seams, solving them per component of
// shared variables, the witnesses of simple equations, and the refresh of the caches.
#include "model/equalities.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "model/evaluation.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

// Equations that share variables, solved together; rows and seams stay parallel.
struct Component {
  // Variables that occur in the rows, without repeats and without 0, which marks the constant
  // term.
  std::vector<std::int64_t> ids;
  std::vector<Form> rows;
  // seams[i] is the equality seam that rows[i] was read from.
  std::vector<std::int64_t> seams;
};

bool shares(const Component& a, const std::vector<std::int64_t>& ids) {
  for (std::int64_t v : a.ids)
    if (std::find(ids.begin(), ids.end(), v) != ids.end()) return true;
  return false;
}

// Zero is one constant term with coefficient 0. A form without terms is not zero; it means that
// there is no linear form.
bool is_zero_form(const Form& f) {
  return f.terms.size() == 1 && f.terms[0].var == 0 && f.terms[0].coef.is_zero();
}

// Some seam of the side has fewer than two terms: the side is still being built.
bool awaits_term(const Value& n) {
  if (is_operator(n)) return true;
  const Value& inputs = n.get("inputs");
  for (const Value& p : n.get("parts").items()) {
    const Value& node = p.get("node");
    // A seam is judged by its argument count in this group's inputs, an inner group by its own
    // parts; a plain node has nothing to wait for.
    if (is_operator(node) ? inputs.get(node_id(node)).size() < 2 : awaits_term(node)) return true;
  }
  return false;
}

}  // namespace

void collect_equalities(Model& model, const Value& n, Value& out, bool initialize) {
  if (!is_group(n)) return;
  // One pass over the parts: inner groups are searched at once, this group's own
  // equality seams are taken afterwards, so that inner equations still come first.
  std::vector<const Value*> seams;
  for (const Value& p : n.get("parts").items()) {
    const Value& node = p.get("node");
    if (is_group(node)) collect_equalities(model, node, out, initialize);
    if (is_equality(node)) seams.push_back(&node);
  }
  const Value& inputs = n.get("inputs");
  for (const Value* seam : seams) {
    std::int64_t id = node_id(*seam);
    // Set before the arguments are checked, so a seam that still lacks a side has a status
    // although it yields no equation.
    if (initialize) model.equalities.set(Key(id), STATUS_OPEN);
    const Value& args = inputs.get(id);
    if (args.size() != 2) continue;
    Value left = semantic_expression(n, args.at(0).as_int());
    if (left.is_empty()) continue;
    Value right = semantic_expression(n, args.at(1).as_int());
    if (right.is_empty()) continue;
    out.push(Value::map({{"id", id}, {"left", std::move(left)}, {"right", std::move(right)}}));
  }
}

Value semantic_expression(const Value& n, std::int64_t id) {
  const Value& parts = n.get("parts");
  const Value* top = nullptr;
  for (const Value& p : parts.items())
    if (node_id(p.get("node")) == id) {
      top = &p.get("node");
      break;
    }
  // An equality has no value of its own, so it cannot be a side of another equation.
  if (!top || is_equality(*top)) return {};
  const Value& inputs = n.get("inputs");
  Value marks = Value::map();
  if (!visit(id, node_map(parts), inputs, marks)) return {};
  // Only the part itself was marked, so it depends on nothing else and needs no group around it.
  // In 1 + 2 = 3 with "+" seam 4, the side 3 is returned alone, while the side 4 becomes group -4
  // with parts 1, 4 and 2.
  if (marks.size() == 1) return *top;
  Value members = Value::list();
  for (const Value& p : parts.items())
    if (marks.has(node_id(p.get("node")))) members.push(p);
  Value links = Value::list();
  // A link with one end outside, such as the one to the equality seam, would point at a part the
  // temporary group does not have.
  for (const Value& e : n.get("links").items())
    if (marks.has(e.at(0).as_int()) && marks.has(e.at(1).as_int())) links.push(e);
  Value wiring = Value::map();
  for (const MapEntry& e : inputs.entries()) {
    if (!marks.has(e.key)) continue;
    Value args = Value::list();
    for (const Value& a : e.value.items())
      if (marks.has(a.as_int())) args.push(a);
    wiring.set(e.key, std::move(args));
  }
  return Value::map({{"id", -id},
                     {"parts", std::move(members)},
                     {"links", std::move(links)},
                     {"inputs", std::move(wiring)}});
}

// Tries both ways round, since the variable may stand left or right of the equality. For x + 3 = 5
// with x bound to 2, the port is 0, known is 3 and whole is 5.
Value inverse_witness(const Model& model, const Value& constraint) {
  const Value* sides[2][2] = {{&constraint.get("left"), &constraint.get("right")},
                              {&constraint.get("right"), &constraint.get("left")}};
  for (const auto& side : sides) {
    const Value& e = *side[0];
    const Value& whole = *side[1];
    if (!is_group(e)) continue;
    const Value& parts = e.get("parts");
    // Exactly two operands and the seam between them.
    if (parts.size() != 3) continue;
    const Value* op = nullptr;
    int operators = 0;
    for (const Value& p : parts.items())
      if (is_operator(p.get("node"))) {
        op = &p.get("node");
        ++operators;
      }
    if (operators != 1) continue;
    const Value& law = op->get("law");
    // Only a forward law of order 1 or 2 is reversed here.
    if (reversed_law(law) || is_equality(*op) || order(law) > 2) continue;
    const Value& args = e.get("inputs").get(node_id(*op));
    if (args.size() != 2) continue;
    Value terms[2] = {by_id(parts, args.at(0).as_int()).get("node"),
                      by_id(parts, args.at(1).as_int()).get("node")};
    if (terms[0].is_empty() || terms[1].is_empty()) continue;
    for (int port = 0; port < 2; ++port) {
      const Value& x = terms[port];
      if (!is_variable(x)) continue;
      std::int64_t number = x.get("variable").as_int();
      Rational bound = Relation::read_rational(model.bindings.get(number));
      if (bound.empty()) continue;
      Form known = symbolic_form(model, terms[1 - port]);
      Form whole_form = symbolic_form(model, whole);
      if (!known.is_constant() || !whole_form.is_constant()) continue;
      // The reversed law is worked out and must give the value the variable is bound to, so a
      // witness never disagrees with the solver.
      if (!(Relation::determine(order(law), port, whole_form, known) == Relation::constant(bound)))
        continue;
      Value reversed = Value::map({{"forward", law}, {"port", port}});
      return Value::map(
          {{"variable", number},
           {"node", Value::map({{"id", node_id(*op)}, {"law", std::move(reversed)}})}});
    }
  }
  return {};
}

void refresh_observations(Model& model) {
  // Kept for the comparison near the end, which decides whether the stored observations may still
  // be used.
  Value previous = model.bindings;
  model.seen = Value::map();
  model.equalities = Value::map();
  model.inverses = Value::map();
  model.bindings = Value::map();

  Value constraints = Value::list();
  for (const Value& r : model.roots.items())
    collect_equalities(model, r.get("node"), constraints, true);

  std::vector<Component> components;
  for (const Value& c : constraints.items()) {
    std::int64_t seam = c.get("id").as_int();
    Form left = symbolic_form(model, c.get("left"));
    Form right = symbolic_form(model, c.get("right"));
    // Brings the equation to the form left - right = 0, so x + 3 = 5 becomes the row x - 2.
    Form row = Relation::sum(left, Relation::scale(right, Rational{-1, 1}));
    if (row.empty()) {
      // A side whose seam still waits for a term is being built, not wrong.
      bool building = awaits_term(c.get("left")) || awaits_term(c.get("right"));
      model.equalities.set(Key(seam), building ? STATUS_OPEN : STATUS_UNSUPPORTED);
      continue;
    }
    model.equalities.set(Key(seam), STATUS_OPEN);
    Component fresh;
    for (const Term& t : row.terms)
      if (t.var != 0) fresh.ids.push_back(t.var);
    fresh.rows.push_back(std::move(row));
    fresh.seams.push_back(seam);
    // The new equation absorbs each component it shares a variable with, and may bridge several:
    // {x, y} and {z} become one when {y, z} arrives. Components have no variable in common, so ids
    // taken over from one cannot match another that was already passed.
    for (auto it = components.begin(); it != components.end();) {
      if (!shares(*it, fresh.ids)) {
        ++it;
        continue;
      }
      for (std::int64_t v : it->ids)
        if (std::find(fresh.ids.begin(), fresh.ids.end(), v) == fresh.ids.end())
          fresh.ids.push_back(v);
      fresh.rows.insert(fresh.rows.end(), it->rows.begin(), it->rows.end());
      fresh.seams.insert(fresh.seams.end(), it->seams.begin(), it->seams.end());
      it = components.erase(it);
    }
    components.push_back(std::move(fresh));
  }

  for (const Component& component : components) {
    Solution solution = Relation::solve(component.rows);
    for (const Term& t : solution.bindings)
      if (!model.bindings.has(t.var)) model.bindings.set(Key(t.var), Relation::to_value(t.coef));
    for (std::size_t i = 0; i < component.seams.size(); ++i) {
      const char* status = Relation::status_name(solution.status);
      // A consistent system may still have free variables, so each row is checked on its own: it
      // is satisfied only if the bindings reduce it to zero. A lone x + y = 3 stays open.
      if (solution.status == SolveStatus::consistent)
        status = is_zero_form(Relation::substitute(component.rows[i], solution.bindings))
                     ? STATUS_SATISFIED
                     : STATUS_OPEN;
      model.equalities.set(Key(component.seams[i]), status);
    }
  }

  // Runs after the components are solved, because a witness needs the variable's binding and a
  // satisfied status.
  for (const Value& c : constraints.items()) {
    std::int64_t seam = c.get("id").as_int();
    if (model.equalities.get(seam).as_string() != STATUS_SATISFIED) continue;
    Value witness = inverse_witness(model, c);
    if (witness.present()) model.inverses.set(Key(seam), std::move(witness));
  }

  // Stored results may depend on bound variables, so a change in the bindings voids them before
  // observe is called.
  if (!(model.bindings == previous)) model.observations = Value::map();
  // Filled aside and assigned after the loop, so observe still sees the earlier entries while
  // roots that are gone drop out.
  Value rebuilt = Value::map();
  for (const Value& r : model.roots.items()) {
    const Value& node = r.get("node");
    if (is_operator(node)) continue;
    Value result = observe(model, node);
    rebuilt.set(Key(node_id(node)), Value::map({{"source", node}, {"result", std::move(result)}}));
  }
  model.observations = std::move(rebuilt);
}

void keep_observations(Model& fresh, const Model& old) {
  std::unordered_map<std::int64_t, const Value*> nodes;
  // The pointers reach into `old`, which stays unchanged here; of roots with the same id the first
  // is kept.
  for (const Value& r : old.roots.items()) nodes.emplace(node_id(r.get("node")), &r.get("node"));
  for (std::size_t i = 0; i < fresh.roots.size(); ++i) {
    const Value& n = fresh.roots.at(i).get("node");
    auto it = nodes.find(node_id(n));
    // The storage test comes first and spares the deep comparison when both roots already share
    // one node.
    if (it == nodes.end() || it->second->same_storage(n) || !(*it->second == n)) continue;
    Value shared = *it->second;
    fresh.roots.edit_at(i)->set("node", std::move(shared));
  }
  fresh.observations = old.observations;
  // Without the old bindings, refresh_observations would see a change where there is none and
  // throw the observations away.
  fresh.bindings = old.bindings;
}

}  // namespace tabrilo
