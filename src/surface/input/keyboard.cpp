// keyboard.cpp: the game played from the keyboard. Tab and Shift+Tab move the focus
// between the screen's regions, the arrow keys between the things of a region; Space picks
// the focused thing up as a press would, the arrow keys carry it (a block at a time, a
// fifth with Shift), Tab jumps the carried thing to a bay, the machine or a tray slot, and
// Enter or Space drops it; Escape puts it back. Enter on a thing not picked up taps it.
// Every step is a pointer event of the keyboard hand, so the admission, the previews,
// the refusal mark and the sounds are the pointer's own. Control+Z and Control+Y undo
// and redo.
#include <algorithm>
#include <cctype>
#include <string>

#include "surface/input/gestures.h"
#include "surface/view/focus.h"
#include "surface/view/rects.h"
#include "surface/view/toy.h"
#include "surface/view/words.h"

namespace tabrilo {

namespace {

constexpr double FINE_STEP = 0.2;  // of a block, with Shift
constexpr int JUMP_STEPS = 8;      // moves of a Tab jump

bool carrying(const Toy& view) { return view.finger == KEYBOARD_ID; }

// Where the carried thing may land: the bays, the machine, then the tray's shown slots.
std::vector<std::pair<Vec2, std::string>> drop_targets(const Toy& view) {
  std::vector<std::pair<Vec2, std::string>> out;
  for (const Value& goal : view.train_goal().items()) {
    const bool full = const_cast<Toy&>(view).goal_occupant(goal).size() != 0;
    out.push_back({view.screen(goal.get("pos").as_vec2()),
                   words("bay", {std::to_string(goal.get("quantity").as_int()),
                                 words(full ? "bay.full" : "bay.empty")})});
  }
  Rect machine = view.machine_area();
  if (has_area(machine)) out.push_back({view.screen(center_of(machine)), "the machine"});
  for (std::size_t i = 0; i < view.slots.size(); ++i)
    if (has_area(view.slots[i]))
      out.push_back(
          {center_of(view.slots[i]), focus_words(view, {Region::tray, "slot:" + std::to_string(i),
                                                        view.slots[i], center_of(view.slots[i])})});
  return out;
}

}  // namespace

void Toy::say(std::string text) {
  if (text.empty()) return;
  spoken = std::move(text);
  if (platform.host) platform.host->announce(spoken);
}

bool Toy::key(const KeyPress& press) {
  std::string k = press.key;
  if (k.size() == 1) k[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(k[0])));
  if (press.ctrl || press.meta) {
    if (press.repeat || !playable()) return false;
    if (k == "z" && !press.shift) {
      history_step(true);
      return true;
    }
    if (k == "z" || k == "y") {
      history_step(false);
      return true;
    }
    return false;
  }

  if (carrying(*this)) {
    if (k == "ArrowLeft" || k == "ArrowRight" || k == "ArrowUp" || k == "ArrowDown") {
      const double step = (press.shift ? FINE_STEP : 1.0) * scale_px;
      Vec2 p = pointer;
      if (k == "ArrowLeft") p.x -= step;
      if (k == "ArrowRight") p.x += step;
      if (k == "ArrowUp") p.y -= step;
      if (k == "ArrowDown") p.y += step;
      p.x = std::clamp(p.x, 0.0, size.x);
      p.y = std::clamp(p.y, 0.0, size.y);
      pointing(PointerPhase::move, KEYBOARD_ID, p);
      redraw();
      return true;
    }
    if (k == "Tab") {
      auto targets = drop_targets(*this);
      if (targets.empty()) return true;
      // The next target after the one the hand is on (or before it, with Shift).
      std::size_t at = targets.size();
      for (std::size_t i = 0; i < targets.size(); ++i)
        if (std::abs(targets[i].first.x - pointer.x) < 1 &&
            std::abs(targets[i].first.y - pointer.y) < 1)
          at = i;
      std::size_t n = targets.size();
      std::size_t to =
          at == n ? (press.shift ? n - 1 : 0) : (press.shift ? (at + n - 1) % n : (at + 1) % n);
      // Carried there in steps, as a hand would: a gesture may read its first move.
      const Vec2 from = pointer, there = targets[to].first;
      for (int i = 1; i <= JUMP_STEPS; ++i)
        pointing(PointerPhase::move, KEYBOARD_ID,
                 {from.x + (there.x - from.x) * i / JUMP_STEPS,
                  from.y + (there.y - from.y) * i / JUMP_STEPS});
      say(targets[to].second);
      redraw();
      return true;
    }
    if (k == "Enter" || k == " ") {
      const Value before = outcome;
      pointing(PointerPhase::up, KEYBOARD_ID, pointer);
      if (refused.x >= 0)
        say(words("refused"));
      else if (!(outcome == before))
        say(outcome_words(*this, outcome, true));
      return true;
    }
    if (k == "Escape") {
      pointing(PointerPhase::cancel, KEYBOARD_ID, pointer);
      redraw();
      return true;
    }
    return true;  // nothing else acts while the hand carries
  }

  if (finger != -1) return false;  // a pointer owns the gesture
  std::vector<Focusable> things = focusables(*this);
  if (things.empty()) return false;
  auto index =
      std::find_if(things.begin(), things.end(), [&](const Focusable& f) { return f.id == focus; });
  const bool known = index != things.end();
  auto focus_on = [&](const Focusable& f) {
    focus = f.id;
    say(focus_words(*this, f));
    redraw();
  };

  if (k == "Tab") {
    // The first thing of the next (or previous) region that has any.
    Region from = known ? index->region : (press.shift ? Region::bar : Region::tray);
    const int count = 4;
    for (int step = 1; step <= count; ++step) {
      int r = (int(from) + (press.shift ? count - step : step)) % count;
      auto first = std::find_if(things.begin(), things.end(),
                                [&](const Focusable& f) { return int(f.region) == r; });
      if (first != things.end()) {
        focus_on(*first);
        return true;
      }
    }
    return true;
  }
  if (k == "ArrowLeft" || k == "ArrowRight" || k == "ArrowUp" || k == "ArrowDown") {
    if (!known) {
      focus_on(things.front());
      return true;
    }
    const bool forward = k == "ArrowRight" || k == "ArrowDown";
    std::vector<const Focusable*> region;
    for (const Focusable& f : things)
      if (f.region == index->region) region.push_back(&f);
    std::size_t i = std::size_t(std::find_if(region.begin(), region.end(),
                                             [&](const Focusable* f) { return f->id == focus; }) -
                                region.begin());
    std::size_t n = region.size();
    focus_on(*region[forward ? (i + 1) % n : (i + n - 1) % n]);
    return true;
  }
  if (!known) return false;
  const Focusable thing = *index;
  if (k == " " || k == "Enter") {
    const bool button = thing.id.rfind("button:", 0) == 0;
    const Value before = outcome;
    pointing(PointerPhase::down, KEYBOARD_ID, thing.at);
    if (k == "Enter" || button || grab.size() == 0) {
      // A tap: the press and its release at one point.
      pointing(PointerPhase::up, KEYBOARD_ID, thing.at);
      if (!(outcome == before)) say(outcome_words(*this, outcome, false));
      // The screen may have changed under the focus: keep it on the same thing if it is
      // still there, else on the first thing of its region.
      if (!focused_thing(*this)) {
        std::vector<Focusable> now = focusables(*this);
        auto same = std::find_if(now.begin(), now.end(),
                                 [&](const Focusable& f) { return f.region == thing.region; });
        focus = same != now.end() ? same->id : (now.empty() ? "" : now.front().id);
      }
    }
    redraw();
    return true;
  }
  return false;
}

}  // namespace tabrilo
