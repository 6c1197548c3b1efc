// gestures.cpp: a gesture after its press: moves (recording, the path stroke, preparing,
// page-tab hover), what it is pointed at, the prepare, and the release.
#include "surface/input/gestures.h"

#include <cmath>
#include <optional>

#include "surface/sound/feedback.h"
#include "surface/view/toy.h"

namespace tabrilo {

namespace {

// A whole root as the body a gesture points at.
Value whole_root(const Value& placed) {
  return Value::map({{"node", placed.get("node")},
                     {"root", node_id(placed.get("node"))},
                     {"center", placed.get("pos").as_vec2()},
                     {"size", Vec2{1, 1}},
                     {"seam", false},
                     {"repeat", 0}});
}

// Narrows the drawn geometry to one root, so that its frame can be measured apart from its
// neighbours.
Value entries_of(const Value& geometry, std::int64_t root) {
  Value out = Value::list();
  for (const Value& b : geometry.items())
    if (b.get("root").as_int() == root) out.push(b);
  return out;
}

}  // namespace

// ---- moves -------------------------------------------------------------------------

void Toy::motion(Vec2 p) {
  if (grab.size() == 0) return;
  Vec2 start = grab.get("start").as_vec2();

  if (recording()) {
    // Recording time runs from the first motion, not from the press.
    if (rec_path.size() == 0 && platform.clock) rec_start = platform.clock->monotonic_ms();
    // Dividing by scale_px makes the recorded offsets independent of the zoom.
    Vec2 d{(p.x - start.x) / scale_px, (p.y - start.y) / scale_px};
    bool far = true;
    if (rec_path.size() != 0) {
      const Value& last = rec_path.at(rec_path.size() - 1);
      // Samples within REC_STEP of the last kept one are dropped; the first is always kept.
      far = std::hypot(d.x - last.at(0).as_number(), d.y - last.at(1).as_number()) > REC_STEP;
    }
    if (far) rec_path.push(Value::list({d.x, d.y}));
  }

  pointer = p;
  // Once set, `moving` stays for the whole gesture, so returning to the start does not turn a drag
  // back into a tap.
  if (!grab.get("moving").as_bool() && left_press(start, p, scale_px)) grab.set("moving", true);

  // Stands before the `moving` check, so a stroke begins even below the threshold, but only while
  // both ends are on the board.
  if (grab.get("definition").get("shape").as_string() == "path" && rect_contains(board, start) &&
      rect_contains(board, p))
    draw_path(world(p));

  // Below the threshold nothing is prepared; a tap is prepared on release, in `finish`.
  if (!grab.get("moving").as_bool()) return;
  admit_pointer(p);

  // Hovering a carried key over another page's tab turns that page after HOLD.
  if (!grab.has("definition")) return;
  std::int64_t tab = -1;
  for (std::size_t i = 0; i < page_tabs.size(); ++i)
    if (rect_contains(page_tabs[i], p)) {
      tab = static_cast<std::int64_t>(i);
      break;
    }
  if (tab < 0 || tab == page()) {
    // Leaving the tab, or being over the current page's own, forgets the wait, so coming back
    // starts it from zero.
    grab.erase("over");
  } else if (grab.get("over").as_int(-1) != tab) {
    grab.set("over", tab);
    grab.set("held_for", 0.0);
    start_frames();
  }
}

void Toy::draw_path(Vec2 at) {
  Rect area = world_area();
  // The origin is worked out from the press point every time, so successive calls extend the same
  // stroke with the cells kept in `grab`.
  Vec2 origin = stroke_origin(world(grab.get("start").as_vec2()), area);
  Value cells = extend_stroke(grab.get("stroke").get("cells"), origin, at, area, geometry);
  grab.set("stroke", stroke_record(cells, origin));
}

// ---- what the gesture points at ----------------------------------------------------

Value Toy::addressed(Vec2 p) {
  // Targets are tried from the most exact to the widest: a body under the pointer, then a root's
  // result, then the frame around a whole root.
  Value g = hit(p);
  if (g.size() != 0) return g;
  std::int64_t carried = held();
  std::vector<std::int64_t> skip;
  // The carried root is skipped so that a piece is not aimed at its own result.
  if (carried != 0) skip.push_back(carried);
  for (const Value& r : group_results(skip).items())
    if (on_result(r, p)) return whole_root(model().root(r.get("root").as_int()));
  // Only keys that act on a whole may take the frame; other keys must touch a body or a result.
  if (!grab.has("result_source") && acts_on_whole(grab.get("definition")))
    for (const Value& r : model().roots.items())
      if (rect_contains(scope_frame(entries_of(geometry, node_id(r.get("node")))), p))
        return whole_root(r);
  return Value::map();
}

bool Toy::admit_pointer(Vec2 p, bool tap) {
  return admit_address(key_at(p), addressed(p), world(p), rect_contains(board, p), tap);
}

bool Toy::admit_address(std::int64_t slot, const Value& g, Vec2 at, bool on_board, bool tap) {
  Value old = preview;
  Preview next = prospect(slot, g, at, on_board, tap);
  // A plan that is not a map becomes an empty one, so the field reads below find nothing.
  preview = next.plan.is_map() ? next.plan : Value::map();
  preview_model = std::move(next.model);
  // The preview snapped onto a new partner.
  std::int64_t joined = preview.get("joined").as_int();
  // The tone sounds only when the partner or target changes; this runs on each motion past the
  // threshold and would otherwise repeat it.
  if ((joined != 0 && joined != old.get("joined").as_int()) ||
      (preview.has("target") && !(preview.get("target") == old.get("target"))))
    feedback(JOIN_TONE);
  redraw();
  return session->admission.ready();
}

Preview Toy::prospect(std::int64_t slot, const Value& g, Vec2 at, bool on_board, bool tap) {
  const Value& armed = selected_key >= 0 ? keys().get(selected_key) : empty_value();
  Value ctx = Value::map({{"area", world_area()},
                          {"geometry", geometry},
                          {"start", world(grab.get("start").as_vec2())},
                          {"selected", selected},
                          {"recording", record_target},
                          {"armed", armed.size() != 0 ? armed : Value::map()}});
  // The import key's text, read when the tap was released (see `finish`).
  if (tap && slot >= 0 && keys().get(slot).has("import") && grab.has("clipboard"))
    ctx.set("clipboard", grab.get("clipboard"));
  return session->prepare(grab, ctx, slot, g, at, on_board, tap);
}

std::int64_t Toy::held() const {
  // An entry goes before a result source, and that before a frame; 0 means that no root is
  // carried.
  if (grab.has("entry")) return grab.get("entry").get("root").as_int();
  if (grab.has("result_source")) return grab.get("result_source").as_int();
  return grab.get("frame").as_int();
}

bool Toy::recording() const {
  if (record_target == 0) return false;
  std::int64_t root = held();
  if (root == 0) return false;
  // A target alone is not enough: the held root must contain it, so dragging another root records
  // nothing.
  return way_in(model().root(root).get("node"), Vec2{}, record_target).size() != 0;
}

Rect Toy::scope_frame(const Value& entries) const {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const Value& e : entries.items()) {
    Rect r = rect(e);
    // Entries without an area are skipped, as they would stretch the frame to a point where
    // nothing is drawn.
    if (r.w <= 0 || r.h <= 0) continue;
    if (!any) {
      // The first rectangle seeds the bounds; starting from zeros would pull the origin into the
      // frame.
      x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
      any = true;
      continue;
    }
    x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
  }
  if (!any) return {};
  return grown({x0, y0, x1 - x0, y1 - y0}, 5);
}

// ---- the release -------------------------------------------------------------------

void Toy::finish(Vec2 p) {
  if (grab.size() == 0) return;
  if (!grab.get("moving").as_bool()) {
    std::int64_t slot = key_at(p);
    // The `clipboard` field marks the second pass, after the text has arrived, and keeps it from
    // asking again.
    if (slot >= 0 && keys().get(slot).has("import") && !grab.has("clipboard")) {
      // The clipboard may answer later (the browser asks the user): the tap is prepared
      // and committed when the text arrives, unless another gesture began meanwhile.
      Value tapped = grab;
      // Cancelled before the read, so an empty `grab` in the callback means that no other gesture
      // has begun, even if the answer comes at once.
      cancel();
      if (!platform.clipboard) return;
      // The callback holds `this`, so the toy has to outlive a pending read.
      platform.clipboard->read([this, tapped, p](std::string text) {
        if (grab.size() != 0 || finger != -1) return;
        grab = tapped;
        grab.set("clipboard", text);
        finish(p);
      });
      return;
    }
    // Only taps are prepared here; a drag commits what its last motion prepared.
    admit_pointer(p, true);
    if (living() && grab.has("told")) counted = !counted;
  }
  finish_admitted(p);
}

void Toy::finish_admitted(Vec2 p) {
  // These flags are taken now because `cancel` empties `grab` before they are used.
  const bool moved_grasp = grab.get("moving").as_bool();
  const bool carried =
      moved_grasp && (grab.has("entry") || grab.has("definition") || grab.has("delete_tool"));
  // The one tap that can be refused: the flag, when the board makes no challenge.
  const bool flag_tap =
      !moved_grasp && screen_mode() == "sandbox" && grab.get("definition").has("flag");
  std::optional<Recording> record;
  // A single sample is no path, so at least two are needed. Without a clock the elapsed time is 0
  // and the period becomes REC_SHORTEST.
  if (moved_grasp && recording() && rec_path.size() >= 2) {
    SlotRange range = recording_slots(screen_mode(), living());
    std::int64_t now = platform.clock ? platform.clock->monotonic_ms() : rec_start;
    record = Recording{record_target, rec_path, recording_period(now - rec_start), range.first,
                       range.end};
  }

  Value out = commit_preview(record);
  if (record) record_target = 0;
  // Must follow `commit_preview`, which still reads `grab`, and the making of `record`, which
  // copies the path cleared here.
  cancel();

  if (out.get("changed").as_bool()) moved();
  std::string_view op = out.get("plan").get("op").as_string();
  // A carry that changed nothing, or only reached an access, is refused aloud; other taps without
  // effect stay silent.
  if ((carried || flag_tap) && (op.empty() || op == "access") && !out.get("changed").as_bool()) {
    refused = p;
    feedback(REFUSE_TONE);
  }
  if (anything_moving()) start_frames();

  // A full layout is needed only when the world outgrew its extent or the one-page choice flipped;
  // otherwise a refresh will do.
  if (outgrown(world_extent()) || one_page != (screen_mode() != "sandbox" && fits_one_page()))
    layout();
  else
    refresh();

  if (out.get("completed").as_bool()) {
    if (is_station()) departure = reduced_motion ? REDUCED_DEPARTURE : DEPARTURE;
    feedback(DISCOVERY_TONE);
  }
  // Comes after the departure is set, so one whose goal is not ready is called off at once.
  if (!goal_ready()) departure = 0;
  if (op == "play") enter_mode("custom");
}

void Toy::cancel() {
  // The admission is cleared together with the preview, so a dropped gesture leaves no plan to
  // commit.
  session->admission.clear();
  grab = Value::map();
  preview = Value::map();
  preview_model.reset();
  // A recorded path belongs to its gesture; the next one records afresh.
  rec_path = Value::list();
  redraw();
}

}  // namespace tabrilo
