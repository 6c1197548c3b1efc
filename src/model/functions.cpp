// functions.cpp: kinds of keys, step lists, acting, function application and
// substitution.
#include "model/functions.h"

#include <algorithm>

#include "model/evaluation.h"
#include "model/materials.h"
#include "model/toy_model.h"

namespace tabrilo {

namespace {

// Lets one key node act on a target node and builds the node that results. `act` is the hub: it
// fills a waiting count, runs the key as a transform, paint, motion or function, or else composes
// the two through `rule`. Functions go through apply_function, substitute and carried, and carried
// feeds a variable's steps back into `act`, so these methods call one another in a cycle. New ids
// come from the one Counter handed along, and failure travels up as an empty Value.
bool is_node(const Value& n) { return n.is_map() && n.size() > 0; }

bool only_keys(const Value& n, std::initializer_list<std::string_view> keys) {
  for (const MapEntry& e : n.entries())
    if (std::find(keys.begin(), keys.end(), e.key.as_string()) == keys.end()) return false;
  return true;
}

bool pure_variable(const Value& n) {
  return is_variable(n) && only_keys(n, {"id", "variable", "acts"});
}

Value fresh_variable(Counter& counter) {
  std::int64_t id = _next(counter);
  return Value::map({{"id", id}, {"variable", id}});
}

bool multiplication_seam(const Value& n) {
  const Value& law = n.get("law");
  return is_operator(n) && !is_equality(n) && !reversed_law(law) && order(law) == 2;
}

// The node with `extra` appended to its `acts` (the key dropped when the list is empty).
Value with_steps(Value n, const Value& extra) {
  Value list = n.get("acts").is_list() ? n.get("acts") : Value::list();
  for (const Value& s : extra.items()) list.push(s);
  if (list.size() == 0) {
    n.erase("acts");
  } else {
    n.set("acts", std::move(list));
  }
  return n;
}

// False once the list would pass UNROLL_LIMIT steps.
bool unroll_into(const Value& n, Value& out) {
  for (const Value& step : n.get("acts").items()) {
    // A waiting step ends the list with success. pending starts at this same step, so the two
    // lists together cover `acts` without a gap or an overlap.
    if (waiting(step)) return true;
    if (!step.has("times")) {
      if (out.size() >= UNROLL_LIMIT) return false;
      out.push(step);
      continue;
    }
    // One pass is unrolled once and then repeated, so a huge count over no steps is free.
    Value once = Value::list();
    if (!unroll_into(step, once)) return false;
    std::int64_t k = step.get("times").as_int();
    // A negative count was caught as waiting above, so only 0 drops out here. Testing for an empty
    // pass also keeps the division below from dividing by zero.
    if (once.size() == 0 || k <= 0) continue;
    std::size_t room = out.size() < UNROLL_LIMIT ? UNROLL_LIMIT - out.size() : 0;
    // Dividing avoids the overflow that k times the pass length could cause. With 4000 steps in
    // `out` and a pass of 50, room is 96 and 96 / 50 is 1, so k = 2 is refused while k = 1 gives
    // 4050 steps.
    if (static_cast<std::uint64_t>(k) > room / once.size()) return false;
    for (std::int64_t i = 0; i < k; ++i)
      for (const Value& s : once.items()) out.push(s);
  }
  return true;
}

// The motion of t set to m from `now`, or extended by m's path.
Value moved_at(const Value& t, const Value& m, double now) {
  Value out = is_node(t) ? t : Value::map();
  const Value& old = t.get("motion");
  const Value& path = m.get("path");
  if (old.get("path").size() >= 2) {
    Value joined_path = old.get("path");
    const Value& last = joined_path.at(joined_path.size() - 1);
    if (path.size() > 0) {
      // The new path is shifted to begin where the old one ends, and the loop skips its first
      // point, which would repeat that end. With the old path ending at (3, 0), a new path (1, 1),
      // (1, 2) has dx = 2 and dy = -1 and adds only (3, 1).
      double dx = last.at(0).as_number() - path.at(0).at(0).as_number();
      double dy = last.at(1).as_number() - path.at(0).at(1).as_number();
      for (std::size_t i = 1; i < path.size(); ++i)
        joined_path.push(
            Value::list({path.at(i).at(0).as_number() + dx, path.at(i).at(1).as_number() + dy}));
    }
    Value motion = old;
    motion.set("path", std::move(joined_path));
    motion.set("period", old.get("period").as_number() + m.get("period").as_number());
    out.set("motion", std::move(motion));
    return out;
  }
  out.set("motion", Value::map({{"path", path},
                                {"period", m.get("period").as_number()},
                                {"epoch", now},
                                {"phase", 0.0}}));
  return out;
}

}  // namespace

// ---- kinds -------------------------------------------------------------------------

bool steps(const Value& n) { return pure_variable(n) && n.get("acts").size() > 0; }

bool turning(const Value& n) {
  if (is_transform(n)) return true;
  if (!steps(n)) return false;
  for (const Value& s : n.get("acts").items())
    if (s.get("times").as_int() < 0) return false;
  Value list = unrolled(n);
  if (!list.is_list()) return false;
  return std::all_of(list.items().begin(), list.items().end(),
                     [](const Value& s) { return is_transform(s); });
}

bool amount(Model& model, const Value& n) {
  if (!(n.has("color") || is_group(n))) return false;
  if (variables(n).size() > 0) return false;
  return !measure(model, n).empty();
}

bool participates(const Value& n) {
  return is_operator(n) || is_variable(n) || is_group(n) || is_material(n) || is_transform(n) ||
         moving(n) || n.has("color") || n.has("measure") || n.has("form") || n.has("shape");
}

// ---- variables and steps -----------------------------------------------------------

Value variables(const Value& n, Value out) {
  // The node comes before its parts and a repeated number lands on the same key, so the size
  // counts distinct variables and the first entry is the one apply_function fills.
  if (is_variable(n)) out.set(Key(n.get("variable").as_int()), true);
  for (const Value& p : n.get("parts").items()) out = variables(p.get("node"), std::move(out));
  return out;
}

std::int64_t occurrences(const Value& n, std::int64_t variable) {
  std::int64_t count = is_variable(n) && n.get("variable").as_int() == variable ? 1 : 0;
  for (const Value& p : n.get("parts").items()) count += occurrences(p.get("node"), variable);
  return count;
}

Value unrolled(const Value& n) {
  Value out = Value::list();
  if (!unroll_into(n, out)) return {};
  return out;
}

Value pending(const Value& n) {
  Value out = Value::list();
  bool found = false;
  for (const Value& step : n.get("acts").items()) {
    // Once one step waits, the later ones are kept too, even if they could run, because steps must
    // act in their listed order.
    found = found || waiting(step);
    if (found) out.push(step);
  }
  return out;
}

bool waiting(const Value& step) {
  if (step.get("times").as_int() < 0) return true;
  for (const Value& s : step.get("acts").items())
    if (waiting(s)) return true;
  return false;
}

// ---- acting ------------------------------------------------------------------------

bool acts(Model& model, const Value& a, const Value& t) {
  if (pending(t).size() > 0 && amount(model, a)) return true;
  if (is_transform(a) || is_variable(a) || a.has("shape") || moving(a) || a.has("times"))
    return true;
  if (is_group(a) && variables(a).size() > 0) return true;
  // Paint is judged by the observed value, so a group that evaluates to a material paints too.
  // Without a target this test is false, which lets form_of hand a plain material back unchanged.
  return is_material(observe(model, a)) && is_node(t) && !is_material(observe(model, t));
}

Value act(Model& model, const Value& a, const Value& t, Counter& counter, const Clock& clock) {
  Value compact = Value::list();
  return act(model, a, t, counter, clock, compact);
}

Value act(Model& model, const Value& a, const Value& t_in, Counter& counter, const Clock& clock,
          Value& compact) {
  // A count for the first step still waiting for one.
  if (amount(model, a)) {
    Rational q = measure(model, a);
    const Value& own = t_in.get("acts");
    std::size_t at = own.size();
    for (std::size_t i = 0; i < own.size(); ++i)
      if (own.at(i).get("times").as_int() < 0) {
        at = i;
        break;
      }
    // Whole counts from 0 to COUNT_LIMIT fill the step. A value such as 1/2 or 65 goes on instead
    // and, as a step still waits, is appended to the list as a step of its own.
    if (q.d == 1 && q.n >= 0 && q.n <= COUNT_LIMIT && at < own.size()) {
      Value filled = own.with_at(at, own.at(at).with("times", q.n));
      if (is_variable(t_in)) return t_in.with("acts", std::move(filled));
      // With the count filled, the list is taken off the target and run on it by carried up to the
      // next waiting step; that step and those after it are attached again. A variable has nothing
      // to run on, so above it just keeps the filled list.
      return carried(model, Value::map({{"acts", std::move(filled)}}), t_in.without("acts"),
                     counter, clock);
    }
  }

  if (acts(model, a, t_in)) {
    Value t = t_in;
    if (is_operator(t)) {
      Value left = fresh_variable(counter);
      Value right = fresh_variable(counter);
      t = rule(model, Value::list({std::move(left), t, std::move(right)}), counter, clock);
    }
    // A variable, or a target with waiting steps, cannot take the key's effect yet, so the key is
    // stored as its last step. A variable key is left out because apply_function leads it to
    // carried, which adds its steps one by one instead of nesting the variable as a step.
    if ((is_variable(t) || pending(t).size() > 0) && !is_variable(a))
      return with_steps(t, Value::list({a}));
    if (a.has("times")) {
      // Wrapped as a one-step list, the key can be expanded by unrolled: `times` 3 over one turn
      // gives three turns, each run on the result of the last. The expanded steps hold no `times`,
      // so the recursion does not come back to this branch.
      Value list = unrolled(Value::map({{"acts", Value::list({a})}}));
      if (!list.is_list()) return {};
      for (const Value& step : list.items()) {
        t = act(model, step, t, counter, clock, compact);
        if (t.is_empty()) return {};
      }
      return t;
    }
    if (is_transform(a)) return turned(t, a.get("rotate").as_int(), a.get("flip").as_bool());
    if (a.has("shape")) return painted(t, a);
    Value value = observe(model, a);
    if (is_material(value)) return painted(t, value.with("id", node_id(a)));
    if (moving(a)) return moved(t, a.get("motion"), clock);
    Value applied = apply_function(model, a, t, counter, clock);
    for (const Value& id : applied.get("compact").items()) compact.push(id);
    return applied.get("node");
  }

  // This has to come before the seam cases below, one of which would also match. A variable with
  // steps [turn] becomes a fresh variable with one step of `times` -1 around [turn]; a later count
  // of 3 fills that step and makes it three turns.
  if (multiplication_seam(a) && steps(t_in)) {
    std::int64_t step_id = _next(counter);
    Value step = Value::map({{"id", step_id}, {"times", -1}, {"acts", t_in.get("acts")}});
    return fresh_variable(counter).with("acts", Value::list({std::move(step)}));
  }

  Value stack = stacked(t_in, a);
  if (stack.present()) return stack;

  // Seams become functions of fresh variables.
  if (is_operator(t_in) && is_operator(a)) {
    Value left = fresh_variable(counter);
    Value right = fresh_variable(counter);
    // The target's seam goes into the inner group, so seam A dropped on seam B gives (x B y) A z.
    Value inner =
        rule(model, Value::list({std::move(left), t_in, std::move(right)}), counter, clock);
    Value last = fresh_variable(counter);
    return rule(model, Value::list({std::move(inner), a, std::move(last)}), counter, clock);
  }
  if (is_operator(t_in)) {
    Value left = fresh_variable(counter);
    return rule(model, Value::list({std::move(left), t_in, a}), counter, clock);
  }
  if (is_operator(a) && steps(t_in)) {
    std::int64_t id = _next(counter);
    // The right side repeats the variable number under a new id and without the steps, so one
    // argument fills both sides and the steps reach only the left one.
    Value same = Value::map({{"id", id}, {"variable", t_in.get("variable").as_int()}});
    return rule(model, Value::list({t_in, a, std::move(same)}), counter, clock);
  }
  if (is_operator(a)) {
    Value right = fresh_variable(counter);
    return rule(model, Value::list({t_in, a, std::move(right)}), counter, clock);
  }
  return rule(model, Value::list({t_in, a}), counter, clock);
}

// ---- application -------------------------------------------------------------------

Value apply_function(Model& model, const Value& definition, const Value& argument, Counter& counter,
                     const Clock& clock) {
  Value found = variables(definition);
  if (found.size() == 0) return {};
  // substitute looks only at the parts of a node and would miss a variable standing at the top, so
  // that case goes straight to carried.
  if (is_variable(definition)) {
    Value compact = is_group(argument) ? Value::list({node_id(argument)}) : Value::list();
    return Value::map(
        {{"node", carried(model, definition, argument, counter, clock)}, {"compact", compact}});
  }
  std::int64_t variable = found.entries()[0].key.as_int();
  Substitution used;
  if (occurrences(definition, variable) > 1)
    used.twin = argument.has("twin") ? argument.get("twin").as_int() : _next(counter);
  // The variable number was read from the original but is looked up in the copy, so this relies on
  // instantiate keeping variable numbers.
  Value copy = instantiate(definition, counter);
  Value compact = Value::list();
  Value node = substitute(model, copy, variable, argument, counter, clock, used, compact);
  // variables walks the parts of every node while substitute enters only groups, so a variable can
  // be counted and still not be reached; that is a failure too.
  if (node.is_empty() || !used.used) return {};
  return Value::map({{"node", std::move(node)}, {"compact", std::move(compact)}});
}

Value substitute(Model& model, const Value& n, std::int64_t variable, const Value& argument,
                 Counter& counter, const Clock& clock, Substitution& used, Value& compact) {
  Value parts = n.get("parts");
  Value inputs = n.get("inputs");
  Value links = n.get("links");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Value& node = parts.at(i).get("node");
    if (is_variable(node) && node.get("variable").as_int() == variable) {
      std::int64_t old_id = node_id(node);
      // `used` is shared through the recursion, so only the first place met in the whole tree
      // takes the argument with its own ids. Later places take copies, since wiring refers to
      // parts by id and could not tell two equal ones apart.
      Value filling = used.used ? instantiate(argument, counter) : argument;
      Value occurrence = carried(model, node, filling, counter, clock);
      used.used = true;
      if (occurrence.is_empty()) return {};
      if (used.twin != 0) occurrence.set("twin", used.twin);
      // Read only after carried has run, since a step can return a node with another id.
      std::int64_t new_id = node_id(occurrence);
      if (is_group(occurrence)) compact.push(new_id);
      Value addresses = semantic_addresses(inputs, old_id);
      for (const Value& address : addresses.items()) {
        inputs = replace(Value::map({{"inputs", inputs}}), address, new_id).get("inputs");
        if (inputs.is_empty()) return {};
      }
      for (std::size_t e = 0; e < links.size(); ++e)
        for (int role = 0; role < 2; ++role) {
          if (links.at(e).at(role).as_int() != old_id) continue;
          Value address = Value::map(
              {{"kind", "physical"}, {"edge", links.at(e)}, {"role", role}, {"expect", old_id}});
          links = replace(Value::map({{"links", links}}), address, new_id).get("links");
          if (links.is_empty()) return {};
        }
      parts.set_at(i, parts.at(i).with("node", std::move(occurrence)));
    } else if (is_group(node)) {
      Value inner = substitute(model, node, variable, argument, counter, clock, used, compact);
      if (inner.is_empty()) return {};
      parts.set_at(i, parts.at(i).with("node", std::move(inner)));
    }
  }
  if (!valid_inputs(parts, inputs)) return {};
  Value out = n;
  out.set("parts", std::move(parts));
  if (n.has("inputs") || inputs.size() > 0) out.set("inputs", std::move(inputs));
  if (n.has("links") || links.size() > 0) out.set("links", std::move(links));
  return out;
}

Value carried(Model& model, const Value& x, const Value& occurrence, Counter& counter,
              const Clock& clock) {
  Value result;
  if (is_variable(occurrence)) {
    // Nothing can run on a variable, so all the steps are added to it, waiting ones included.
    result = with_steps(occurrence, x.get("acts"));
  } else {
    result = occurrence;
    Value compact = Value::list();
    Value list = unrolled(x);
    if (!list.is_list()) return {};
    for (const Value& step : list.items()) {
      result = act(model, step, result, counter, clock, compact);
      if (result.is_empty()) return {};
    }
    Value later = pending(x);
    if (later.size() > 0) result = with_steps(result, later);
  }
  // The pose comes after the steps: a variable holding steps and a turn gives its filling the
  // steps first, then the turn, then surface and motion.
  if (x.has("turn") || x.has("flip"))
    result = turned(result, x.get("turn").as_int(), x.get("flip").as_bool());
  if (x.has("surface")) result = painted(result, x.get("surface"));
  if (x.has("motion")) result = moved(result, x.get("motion"), clock);
  return result;
}

// ---- composing ---------------------------------------------------------------------

Value form_of(Model& model, const Value& key, Counter& counter, const Clock& clock) {
  if (!acts(model, key)) return key;
  return act(model, key, fresh_variable(counter), counter, clock);
}

Value joined(Model& model, const Value& a, const Value& b, Counter& counter, const Clock& clock) {
  if (!participates(a) || !participates(b)) return {};
  // `b` becomes the target, so its steps come first: a turn as `b` and a shape as `a` give a
  // variable with steps [turn, shape].
  Value target = form_of(model, b, counter, clock);
  return named_key(act(model, a, target, counter, clock));
}

Value rule(Model& model, const Value& tokens, Counter& counter, const Clock& clock) {
  if (tokens.size() == 0) return {};
  Value result = tokens.at(0);
  // Terms that follow each other without an operator are joined by +. An operator's law holds for
  // one join: x, A, y, z give (x A y) + z, and of two operators in a row the last counts.
  Value law = "+";
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const Value& token = tokens.at(i);
    if (is_transform(result) && is_transform(token)) {
      result = joined(model, token, result, counter, clock);
    } else if (is_operator(token)) {
      law = token.get("law");
    } else {
      Value left = instantiate(result, counter);
      Value right = instantiate(token, counter);
      result = join_graph(left, right, counter, law);
      law = "+";
    }
  }
  return result;
}

Value named_key(const Value& n) {
  if (!pure_variable(n)) return n;
  const Value& list = n.get("acts");
  if (list.size() == 1 && !list.at(0).has("times")) return list.at(0).with("id", node_id(n));
  if (list.size() >= 2 && std::all_of(list.items().begin(), list.items().end(),
                                      [](const Value& s) { return moving(s); })) {
    Value folded;
    // Paths are laid end to start and periods add up, so motions of period 2 and 3 become one of
    // period 5. The time 0 goes nowhere, because the key built below leaves out `epoch` and
    // `phase`.
    for (const Value& s : list.items()) folded = moved_at(folded, s.get("motion"), 0);
    const Value& motion = folded.get("motion");
    return Value::map(
        {{"id", node_id(n)},
         {"motion", Value::map({{"path", motion.get("path")}, {"period", motion.get("period")}})}});
  }
  return n;
}

// ---- motions -----------------------------------------------------------------------

Value moved(const Value& t, const Value& m, const Clock& clock) {
  return moved_at(t, m, clock.wall_seconds());
}

}  // namespace tabrilo
