// proposal.cpp: the decision list's entry, the held node and the context readers.
#include "admission/proposal.h"

#include "admission/proposal_rules.h"
#include "living/living.h"
#include "model/toy_model.h"

namespace tabrilo {

// Routes a gesture in a fixed order: the folded-map check, then taps, then key_dropped, which a
// dragged board body meets too, and body_dragged only when key_dropped gives no decision. The
// readers below take what they need from the grab and context in Working.
Value _propose_address(Working& w, std::int64_t slot, const Value& g, Vec2 at, bool on_board,
                       bool tap) {
  if (w.model.folded.has(std::int64_t{0}))
    return Living::propose(w.model, w.keys, w.grab, w.context, slot, g, at, on_board, tap,
                           w.clock);
  Pointer p{slot, g, at, on_board, tap};
  Value n = held_node(w);
  if (tap) return tapped(w, p, n);
  // A plan that is present but empty is also a decision, no action, and ends the list; only
  // nullopt passes the drag on.
  if (std::optional<Value> plan = key_dropped(w, p, n)) return *plan;
  return body_dragged(w, p);
}

Value held_node(const Working& w) {
  const Value& definition = w.grab.get("definition");
  if (definition.present()) return definition;
  const Value& entry = w.grab.get("entry");
  if (entry.size() == 0) return Value::map();
  const Value& node = entry.get("node");
  // An operator yields just its own open form, where another body stands for its whole root.
  if (entry.get("seam").as_bool() || is_operator(node)) return open_form(node);
  return w.model.root(entry.get("root").as_int()).get("node");
}

bool in_station(const Working& w) {
  std::string_view m = w.screen_mode;
  return !m.empty() && m != "home" && m != "challenges" && m != "world" && m != "sandbox" &&
         m != "addition";
}

bool shaped_bay(const Working& w) {
  for (const Value& goal : w.context.get("goals").items())
    if (goal.has("shape")) return true;
  return false;
}

std::int64_t source_slot(const Working& w) {
  const Value& s = w.grab.get("slot");
  return s.is_int() ? s.as_int() : -1;
}

std::int64_t held_root(const Working& w) {
  const Value& entry = w.grab.get("entry");
  if (entry.size() != 0) return entry.get("root").as_int();
  // A root id of 0 counts as none, so the search goes on to the frame.
  if (std::int64_t r = w.grab.get("result_source").as_int()) return r;
  return w.grab.get("frame").as_int();
}

Value folded_copy(const Working& w) { return w.model.folded; }

}  // namespace tabrilo
