// pointing.cpp: the input sources of a gesture, and the press that decides what the
// gesture grasps (buttons, the tray, the dock's panels, group results, the machine, the
// table).
#include <charconv>
#include <string>

#include "surface/input/gestures.h"
#include "surface/sound/feedback.h"
#include "surface/view/toy.h"

namespace tabrilo {

namespace {

// An empty value yields an empty Value without calling observe.
Value observed(Model& m, const Value& n) { return n.size() != 0 ? observe(m, n) : Value(); }

}  // namespace

// ---- input sources -----------------------------------------------------------------

void Toy::pointing(PointerPhase phase, int id, Vec2 p) {
  Still still(*this);  // the event sees every body at one instant
  if (phase == PointerPhase::down) {
    if (finger != -1) return;  // one pointer owns the gesture; others wait for its end
    finger = id;
    begin(p);
    return;
  }
  // Moves and releases of a pointer that does not own the gesture are dropped, including those of
  // a second finger whose press was refused above.
  if (id != finger) return;
  switch (phase) {
    case PointerPhase::move:
      motion(p);
      break;
    case PointerPhase::up:
      // The owner is cleared before finish runs, so finish already sees no gesture owner and the
      // next press can be accepted.
      finger = -1;
      finish(p);
      break;
    default:
      finger = -1;
      cancel();
      break;
  }
}

// Takes the list [phase, id, x, y], with x and y as fractions of the view: (0.5, 0.25) in an 800
// by 600 view becomes (400, 150). An unknown phase or a non-number is dropped without touching the
// gesture.
void Toy::browser_pointer(const Value& args) {
  std::optional<PointerPhase> phase = parse_phase(args.at(0).as_string());
  if (!phase) return;
  const Value& id = args.at(1);
  if (!id.is_number() || !args.at(2).is_number() || !args.at(3).is_number()) return;
  pointing(*phase, static_cast<int>(id.as_number()),
           {args.at(2).as_number() * size.x, args.at(3).as_number() * size.y});
}

// Cancels under the owner's own id, since pointing ignores any other, and at the last known
// pointer position.
void Toy::focus_lost() {
  if (finger != -1) pointing(PointerPhase::cancel, finger, pointer);
}

// ---- the press ---------------------------------------------------------------------

void Toy::acquire(Vec2 p, Value subject) {
  subject.set("start", p);
  subject.set("moving", false);
  // A flagged key leaves the tray as a plain copy; the flag stays on the key.
  if (subject.has("slot") && subject.get("definition").has("goal"))
    subject.set("definition", subject.get("definition").without("goal"));
  // Toy::key reads grab right after its press: if it is still empty, Space releases at once and
  // the press counts as a tap.
  grab = std::move(subject);
}

// The sections below run in order and the first match returns, so their order is the priority
// wherever areas overlap.
void Toy::begin(Vec2 p) {
  // A negative x means no refusal. Toy::key tests refused.x >= 0 after a release, so a mark kept
  // from an earlier gesture would be announced again.
  refused = {-1, -1};
  lit_slot = -1;
  lit_token.clear();
  arrivals.clear();
  arrival = 0;
  departure = 0;
  cancel();
  pointer = p;

  // Buttons act at once.
  std::string name = button_at(p);
  if (!name.empty()) {
    if (name.rfind("page:", 0) == 0) {
      // If no digits follow the prefix, from_chars leaves the 0 in place, and page 0 is requested.
      std::int64_t to = 0;
      std::string_view digits = std::string_view(name).substr(5);
      std::from_chars(digits.data(), digits.data() + digits.size(), to);
      if (to == page()) session->close_collection();
      session->turn_page(to);
      // An armed material stays selected across a page turn; any other selected key is dropped.
      if (!material_armed) selected_key = -1;
      layout();
    } else if (name == "undo" || name == "redo") {
      history_step(name == "undo");
    } else if (name == "music") {
      session->set_music(!music_on());
      apply_music();
      redraw();
    } else if (name == "reset") {
      restart_challenge();
    } else if (name == "notice") {
      notice_closed = true;
      layout();
      redraw();
    } else {
      // Every name not matched above is taken as a mode, so a new button needs its own branch
      // before this one.
      enter_mode(name);
    }
    return;
  }
  // Buttons work even when the board is not playable; everything from here on requires it.
  if (!playable()) return;

  Model& m = model();

  // The tray.
  std::int64_t slot = key_at(p);
  if (slot >= 0) {
    if (slot == delete_slot()) {
      acquire(p, Value::map({{"delete_tool", true}}));
      return;
    }
    const Value& key = keys().get(slot);
    if (key.size() != 0) {
      Value subject = Value::map({{"definition", key}, {"slot", slot}});
      const Value& armed = selected_key >= 0 ? keys().get(selected_key) : empty_value();
      // With a material armed, pressing a different key that is not itself a material records both
      // the slot and the material for a tap. The key is still grasped as usual.
      if (material_armed && armed.size() != 0 && selected_key != slot &&
          !is_material(observed(m, key))) {
        subject.set("paint_key_on_tap", slot);
        subject.set("tap_material", armed);
      }
      acquire(p, std::move(subject));
      redraw();
      return;
    }
    // An empty slot offers a fresh variable: in the sandbox only from a saved slot, elsewhere
    // unless the world is living. Its id and variable number are both next_id, which is read but
    // not advanced here.
    bool may_hold_variable = screen_mode() == "sandbox" ? saved_slot(slot) : !living();
    if (may_hold_variable) {
      Value fresh = Value::map({{"id", m.next_id}, {"variable", m.next_id}});
      acquire(p, Value::map({{"definition", fresh}, {"fresh_slot", slot}}));
    }
    // A press on a slot ends here even when nothing was grasped, so it cannot reach the table.
    return;
  }

  // The dock's panels.
  Value n = focused();
  if (living()) {
    // Panel i shows entry i of looked_at: the selected thing first, then the limb holding the
    // selected part, if there is one.
    Value things = looked_at();
    for (std::size_t i = 0; i < things.size() && i < context.size(); ++i)
      if (rect_contains(context[i], p)) {
        acquire(p, Value::map({{"definition", things.at(i)}, {"told", true}}));
        redraw();
        return;
      }
  } else if (n.size() != 0) {
    for (std::size_t i = 0; i < context.size() && i < 3; ++i) {
      if (!rect_contains(context[i], p)) continue;
      if (i == 0) {
        Value results = group_results();
        // A group's first result takes precedence over the group itself, and result_source keeps
        // the root it came from.
        if (results.size() != 0) {
          const Value& r = results.at(0);
          selected_part = Value::map();
          selected_seam = Value::map();
          acquire(p, Value::map({{"definition", r.get("node")}, {"result_source", r.get("root")}}));
        } else {
          // A selected variable is preferred to the focused thing. If it has a measure, what is
          // grasped is its observed value instead of the variable.
          Value subject = is_variable(selected_part) ? selected_part : n;
          Value definition = subject;
          if (is_variable(subject) && !measure(m, subject).empty())
            definition = observe(m, subject);
          acquire(p, Value::map({{"definition", definition}}));
        }
      } else if (i == 1) {
        Value op = focused_operator();
        if (op.size() != 0) {
          // The right end of the operator panel gives plain equality, unless the operator is
          // already one; the rest gives the operator itself.
          bool equality = rect_contains(equality_rect(), p) && !is_equality(op);
          acquire(p, Value::map({{"definition", equality ? equality_operator() : op}}));
        }
      } else {
        // The surface wins inside its own rectangle; elsewhere the panel gives the selected
        // variable, or else the focused group. If none applies, the press is still used up by the
        // panel.
        const Value& surface = selected_part.get("surface");
        if (surface.size() != 0 && rect_contains(surface_rect(), p))
          acquire(p, Value::map({{"definition", surface}}));
        else if (is_variable(selected_part))
          acquire(p, Value::map({{"definition", selected_part}}));
        else if (is_group(n))
          acquire(p, Value::map({{"definition", n}}));
      }
      redraw();
      return;
    }
  }

  // Group results, also in the margin around their square.
  for (const Value& r : group_results().items()) {
    if (!on_result(r, p)) continue;
    selected = r.get("root").as_int();
    selected_part = Value::map();
    selected_seam = Value::map();
    acquire(p, Value::map({{"definition", r.get("node")}, {"result_source", r.get("root")}}));
    redraw();
    return;
  }

  // The machine: a press on it while its rule fails empties it.
  if (session->tool_tokens.size() != 0 && !tool_ok() && rect_contains(machine_area(), world(p))) {
    session->clear_rule();
    refresh();
    feedback(REMOVE_TONE);
    return;
  }

  // The table.
  Value g = hit(p);
  if (g.size() == 0) {
    if (!living()) {
      // A press that hits no body can still take a group by its frame, in a band 5 units to either
      // side of the edge. With a left edge at 100, x = 103 is on the band and x = 110 is inside
      // it. The press must lie on exactly one frame; where two bands cross, neither is chosen.
      std::int64_t framed = 0;
      int count = 0;
      for (const Value& r : m.roots.items()) {
        const Value& node = r.get("node");
        std::int64_t id = node_id(node);
        if (!is_group(node) || exposure_closed(id, m.folded, false)) continue;
        Value entries = Value::list();
        for (const Value& b : geometry.items())
          if (b.get("root").as_int() == id) entries.push(b);
        Rect frame = scope_frame(entries);
        if (frame.w <= 0 || frame.h <= 0) continue;
        if (rect_contains(grown(frame, 5), p) && !rect_contains(grown(frame, -5), p)) {
          framed = id;
          ++count;
        }
      }
      if (count == 1) {
        selected = framed;
        selected_part = Value::map();
        selected_seam = Value::map();
        acquire(p, Value::map({{"definition", m.root(framed).get("node")}, {"frame", framed}}));
        redraw();
        return;
      }
    }
    const Value& key = selected_key >= 0 ? keys().get(selected_key) : empty_value();
    if (key.size() != 0 && rect_contains(board, p)) {
      acquire(p, Value::map({{"definition", key}, {"empty_tap", true}}));
      return;
    }
    // Unlike unselect, this keeps selected_key and material_armed, so a press on nothing does not
    // disarm a key.
    selected = 0;
    selected_seam = Value::map();
    selected_part = Value::map();
    redraw();
    return;
  }

  std::int64_t root = g.get("root").as_int();
  const Value& node = g.get("node");
  selected = root;
  // The seam is reset on every hit that is not one, because focused_operator would otherwise go on
  // offering the old seam's operator.
  selected_seam = g.get("seam").as_bool() ? node : Value::map();
  selected_part = node;
  // A thing on the table is grasped by its hit entry and its root's position, not by a definition
  // as a key is.
  Value subject = Value::map({{"entry", g}, {"pos", m.root(root).get("pos")}});
  const Value& armed = selected_key >= 0 ? keys().get(selected_key) : empty_value();
  if (material_armed && armed.size() != 0 && is_material(observed(m, armed)) &&
      !is_material(observed(m, node)))
    subject.set("paint_on_tap", armed);
  acquire(p, std::move(subject));
  redraw();
}

}  // namespace tabrilo
