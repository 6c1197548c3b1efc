/*
 * Plays the game without a window, driven by JSON commands read one per line and answered one per
 * line. Each command is parsed and guarded in `handle`, dispatched in `run`, checked field by
 * field, and then turned into calls on the view, which is redrawn when it asks for it. The clock
 * moves only during drags and waits, so a session does not depend on real time passing. The view
 * works through pointers to the driver's own storage, clock, clipboard and audio, and must be open
 * before a command can do anything. Sounds collect between commands until `state` reports them.
 */
#include "app/driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <limits>

#include "app/options.h"
#include "app/targets.h"
#include "value/json.h"

namespace tabrilo {

namespace {

using Json = nlohmann::ordered_json;

constexpr int MAX_SIDE = 4096;            // logical pixels; a larger view is refused
constexpr double MAX_WAIT = 3600;         // seconds in one wait
constexpr int MAX_STEPS = 1000;           // moves in one drag
constexpr std::size_t MAX_KEY_NAME = 32;  // characters of a key's name

// A clip's position here is the `tone` number that `sounds` reports, so reordering the list
// changes the answers.
constexpr std::string_view TONE_CLIPS[] = {"join.ogg", "retain.ogg", "remove.ogg", "refuse.ogg",
                                           "discovery.ogg"};

Json fail(std::string message) { return Json{{"ok", false}, {"error", std::move(message)}}; }
Json success() { return Json{{"ok", true}}; }

// Text dumped with invalid UTF-8 replaced, so that no input can make the answer fail.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Field readers: each answers the value, or sets `error` and answers nothing.
std::optional<double> number_field(const Json& c, const char* key, std::optional<double> fallback,
                                   double lo, double hi, std::string& error) {
  // An absent field takes the fallback, which is not checked against the range. Without a
  // fallback, the absence is an error.
  if (!c.contains(key)) {
    if (!fallback) error = std::string("missing \"") + key + "\"";
    return fallback;
  }
  const Json& v = c.at(key);
  if (!v.is_number()) {
    error = std::string("\"") + key + "\" must be a number";
    return std::nullopt;
  }
  double d = v.get<double>();
  // Both limits are allowed values.
  if (!std::isfinite(d) || d < lo || d > hi) {
    char text[128];
    std::snprintf(text, sizeof text, "\"%s\" must lie between %g and %g", key, lo, hi);
    error = text;
    return std::nullopt;
  }
  return d;
}

std::optional<int> int_field(const Json& c, const char* key, std::optional<int> fallback, int lo,
                             int hi, std::string& error) {
  // The range is checked before the cast, so with int limits the cast cannot overflow. 3.0 is
  // accepted as 3, and 3.5 is refused.
  std::optional<double> d = number_field(c, key, fallback, lo, hi, error);
  if (!d) return std::nullopt;
  if (*d != std::floor(*d)) {
    error = std::string("\"") + key + "\" must be a whole number";
    return std::nullopt;
  }
  return static_cast<int>(*d);
}

std::optional<bool> bool_field(const Json& c, const char* key, std::string& error) {
  // An absent flag means false, but a present one must be a real boolean: null, 0 and "true" are
  // refused.
  if (!c.contains(key)) return false;
  if (!c.at(key).is_boolean()) {
    error = std::string("\"") + key + "\" must be true or false";
    return std::nullopt;
  }
  return c.at(key).get<bool>();
}

// A pointer id: the mouse's -2 by default, a touch index otherwise; -1 names no pointer
// (it is what the view keeps when no pointer owns a gesture).
std::optional<int> pointer_id(const Json& c, std::string& error) {
  std::optional<int> id = int_field(c, "id", MOUSE_ID, -1000000, 1000000, error);
  if (id && *id == -1) {
    error = "\"id\" -1 names no pointer";
    return std::nullopt;
  }
  return id;
}

// Needs `do` to be present, which `run` checks first; `at` throws otherwise.
bool is_move(const Json& c) {
  return c.at("do") == "pointer" && c.contains("phase") && c.at("phase") == "move";
}

bool ends_with(std::string_view s, std::string_view tail) {
  // The length test comes first because the unsigned subtraction would wrap around for a text
  // shorter than its tail.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

// The platform record holds addresses of this object's members, so it is filled in before
// `open_view` hands it to the view.
Driver::Driver(DriverOptions options, ViewFactory make_view)
    : options_(std::move(options)),
      make_view_(std::move(make_view)),
      storage_(options_.data_dir),
      assets_(options_.assets_dir),
      canvas_(assets_, 1, 1) {
  // The view lays out in logical pixels while the image has its own size, scaled by the pixel
  // ratio.
  canvas_.resize({double(options_.width), double(options_.height)},
                 image_side(options_.width, options_.pixel_ratio),
                 image_side(options_.height, options_.pixel_ratio));
  platform_.storage = &storage_;
  platform_.clock = &clock_;
  platform_.assets = &assets_;
  platform_.clipboard = &clipboard_;
  // Without recording the view gets no audio at all, and `sounds` answers an empty list.
  platform_.audio = options_.record_audio ? &audio_ : nullptr;
  platform_.host = nullptr;
  platform_.browser = false;
  platform_.headless = true;
  open_view();
}

Driver::~Driver() {
  // The view is told to leave while the platform members it points to still exist. It is null when
  // the game could not start.
  if (view_) view_->leave();
}

// The view gets its size before `ready`, and the first drawing follows both. If the factory
// answers null, `view_` stays empty and `run` refuses every command.
void Driver::open_view() {
  view_ = make_view_(platform_);
  if (!view_) return;
  view_->resize({double(options_.width), double(options_.height)});
  view_->ready();
  settle();
}

std::optional<std::string> Driver::handle(std::string_view line) {
  // A blank line gets no answer; any other line gets exactly one, even when it fails.
  if (line.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::nullopt;
  Json answer;
  try {
    // With exceptions turned off, the parser marks bad text as discarded instead of throwing. The
    // handlers below catch what the command itself throws, so one failed command doesn't end the
    // session.
    Json command = Json::parse(line, nullptr, false);
    if (command.is_discarded())
      answer = fail("malformed JSON");
    else
      answer = run(command);
  } catch (const std::exception& e) {
    answer = fail(std::string("could not carry out the command: ") + e.what());
  } catch (...) {
    answer = fail("could not carry out the command");
  }
  return dump(answer);
}

Json Driver::run(const Json& c) {
  if (!view_) return fail("the game could not start");
  if (!c.is_object()) return fail("a command is a JSON object");
  if (!c.contains("do") || !c.at("do").is_string()) return fail("missing \"do\"");
  const std::string& what = c.at("do").get_ref<const std::string&>();
  // A pointer move's frame is drawn only when another command comes: nobody sees the
  // frames of a run of moves in between, and the next command finds the view drawn.
  if (!is_move(c)) settle();
  if (what == "size") return resize(c);
  if (what == "pointer") return pointer(c);
  if (what == "tap") return tap(c);
  if (what == "drag") return drag(c);
  if (what == "key") return key(c);
  if (what == "wait") return wait(c);
  if (what == "clipboard") return clipboard(c);
  if (what == "state") return state();
  if (what == "screenshot") return screenshot(c);
  if (what == "reopen") return reopen();
  if (what == "quit") {
    // This only sets a flag: `run_driver` still writes this answer before its loop sees the flag
    // and ends.
    done_ = true;
    return success();
  }
  return fail("unknown command \"" + what + "\"");
}

// ---- points and events -------------------------------------------------------------

Located Driver::point_of(const Json& at) const {
  // Accepts a literal [x, y] or an object naming a target. Described targets are first reduced to
  // a plain one with a shift, then the view locates it; a failure carries its own error text.
  if (at.is_array()) {
    if (at.size() != 2 || !at[0].is_number() || !at[1].is_number())
      return {false, {}, "a point is [x, y]"};
    Vec2 p{at[0].get<double>(), at[1].get<double>()};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {false, {}, "a point is [x, y]"};
    return {true, p, {}};
  }
  if (at.is_object()) {
    // A target that needs no description passes through as it is, with no shift.
    PlainTarget plain{true, at, {}, {}};
    if (described(at)) {
      // Described targets are matched against what the state record shows now.
      Json shown = to_json(view_->state());
      // Reading the state here may bring up sounds the client hasn't been told about, so they are
      // kept for the next `state` answer.
      if (shown.contains("sounds") && shown["sounds"].is_array())
        for (const Json& s : shown["sounds"]) held_sounds_.push_back(s);
      plain = plain_target(at, shown);
      if (!plain.ok) return {false, {}, plain.error};
    }
    ParsedJson target = from_json(plain.target, 16);
    if (!target.ok() || target.value.size() != 1)
      return {false, {}, "a target names one thing, such as {\"slot\": 3}"};
    Located found = view_->locate(target.value);
    found.point = {found.point.x + plain.shift.x, found.point.y + plain.shift.y};
    // Checked after the shift is added, so an unusable sum is caught too. When the view finds
    // nothing, its own answer is returned unchanged.
    if (found.ok && (!std::isfinite(found.point.x) || !std::isfinite(found.point.y)))
      return {false, {}, "the target is not on screen"};
    return found;
  }
  return {false, {}, "a point is [x, y] or a target"};
}

void Driver::event(PointerPhase phase, int id, Vec2 p) {
  view_->pointing(phase, id, p);
  settle();
}

// Draws only on request. `state` and `screenshot` call `redraw` directly, because they need a
// fresh picture either way.
void Driver::settle() {
  if (view_->wants_redraw()) redraw();
}

void Driver::redraw() {
  canvas_.clear({0, 0, 0, 0});
  view_->draw(canvas_);
}

void Driver::frame() {
  // The clock moves first, so that the update and any drawing see the new time.
  clock_.advance_frame();
  if (view_->wants_frames()) view_->update();
  // The one-shot timer asks for a redraw even when nothing changed.
  if (clock_.take_due_redraw())
    redraw();
  else
    settle();
}

Json Driver::pointer(const Json& c) {
  std::string error;
  if (!c.contains("phase") || !c.at("phase").is_string()) return fail("missing \"phase\"");
  std::optional<PointerPhase> phase = parse_phase(c.at("phase").get_ref<const std::string&>());
  if (!phase) return fail("\"phase\" is one of \"down\", \"move\", \"up\", \"cancel\"");
  if (!c.contains("at")) return fail("missing \"at\"");
  std::optional<int> id = pointer_id(c, error);
  if (!id) return fail(error);
  // A target is matched against what the screen shows.
  if (!c.at("at").is_array()) settle();
  Located at = point_of(c.at("at"));
  if (!at.ok) return fail(at.error);
  if (*phase == PointerPhase::move)
    view_->pointing(*phase, *id, at.point);
  else
    event(*phase, *id, at.point);
  return success();
}

// Press and release share one point, found once, and no frame passes between them, so the clock
// stands still during a tap.
Json Driver::tap(const Json& c) {
  std::string error;
  if (!c.contains("at")) return fail("missing \"at\"");
  std::optional<int> id = pointer_id(c, error);
  if (!id) return fail(error);
  Located at = point_of(c.at("at"));
  if (!at.ok) return fail(at.error);
  event(PointerPhase::down, *id, at.point);
  event(PointerPhase::up, *id, at.point);
  return success();
}

Json Driver::drag(const Json& c) {
  std::string error;
  if (!c.contains("from")) return fail("missing \"from\"");
  if (!c.contains("to")) return fail("missing \"to\"");
  std::optional<int> steps = int_field(c, "steps", 8, 1, MAX_STEPS, error);
  if (!steps) return fail(error);
  std::optional<int> id = pointer_id(c, error);
  if (!id) return fail(error);
  Located from = point_of(c.at("from"));
  if (!from.ok) return fail(from.error);
  // The end is found before the press, since pressing may change what is on screen.
  Located to = point_of(c.at("to"));
  if (!to.ok) return fail(to.error);
  event(PointerPhase::down, *id, from.point);
  // One frame passes before each move, so a drag of 8 steps lasts 8 frames and animations run
  // along with it.
  for (int i = 1; i <= *steps; ++i) {
    frame();
    // Counting from 1 puts the last move at the end: 4 steps from x = 0 to x = 100 visit 25, 50,
    // 75 and 100.
    double t = double(i) / *steps;
    event(PointerPhase::move, *id,
          {from.point.x + (to.point.x - from.point.x) * t,
           from.point.y + (to.point.y - from.point.y) * t});
  }
  // The release uses the end point itself, free of any rounding in the interpolation.
  event(PointerPhase::up, *id, to.point);
  return success();
}

Json Driver::key(const Json& c) {
  std::string error;
  if (!c.contains("key") || !c.at("key").is_string()) return fail("missing \"key\"");
  KeyPress press;
  press.key = c.at("key").get<std::string>();
  // The length is counted in bytes, so a letter outside ASCII takes up more than one.
  if (press.key.empty() || press.key.size() > MAX_KEY_NAME) return fail("\"key\" names one key");
  std::optional<bool> ctrl = bool_field(c, "ctrl", error), shift = bool_field(c, "shift", error),
                      meta = bool_field(c, "meta", error), repeat = bool_field(c, "repeat", error);
  // All four flags are read before this test, so if several are bad, the error names the last one.
  if (!ctrl || !shift || !meta || !repeat) return fail(error);
  press.ctrl = *ctrl;
  press.shift = *shift;
  press.meta = *meta;
  press.repeat = *repeat;
  Json answer = success();
  answer["consumed"] = view_->key(press);
  settle();
  return answer;
}

Json Driver::wait(const Json& c) {
  std::string error;
  std::optional<double> seconds = number_field(c, "seconds", std::nullopt, 0, MAX_WAIT, error);
  if (!seconds) return fail(error);
  // Rounded to the nearest whole frame: a wait shorter than half a frame passes none and still
  // succeeds, with `frames` 0.
  const long long frames = std::llround(*seconds * FakeClock::FRAME_RATE);
  // Time runs frame by frame while something animates, but nobody sees the frames in
  // between: the view is drawn once, at the end, when anything asked for it.
  bool unseen = false;
  // The loop adds `step` itself, since one pass may cover a single frame or a long jump.
  for (long long done = 0; done < frames;) {
    long long step = 1;
    if (view_->wants_frames()) {
      clock_.advance_frame();
      view_->update();
    } else {
      // Nothing animates: time jumps to the timer's redraw or to the end of the wait.
      step = frames - done;
      // The lower limit of 1 keeps the loop moving when the timer is already due. With 100 frames
      // left, a timer due in 30 gives a step of 30, and one due in 500 gives 100.
      if (std::optional<std::int64_t> due = clock_.frames_until_due())
        step = std::clamp<long long>(*due, 1, step);
      clock_.advance_frames(step);
    }
    done += step;
    // Checked after each step, and the result is remembered, so a redraw that falls due early in
    // the wait still leads to the drawing at the end.
    if (clock_.take_due_redraw()) unseen = true;
  }
  if (unseen)
    redraw();
  else
    settle();
  Json answer = success();
  answer["frames"] = frames;
  return answer;
}

Json Driver::resize(const Json& c) {
  std::string error;
  std::optional<int> w = int_field(c, "w", std::nullopt, 1, MAX_SIDE, error);
  if (!w) return fail(error);
  std::optional<int> h = int_field(c, "h", std::nullopt, 1, MAX_SIDE, error);
  if (!h) return fail(error);
  int iw = image_side(*w, options_.pixel_ratio), ih = image_side(*h, options_.pixel_ratio);
  // This comes before anything is changed, so a refused size leaves the options, canvas and view
  // as they were.
  if (iw > MAX_IMAGE_SIDE || ih > MAX_IMAGE_SIDE)
    return fail("at this pixel ratio the screenshots would be over " +
                std::to_string(MAX_IMAGE_SIDE) + " pixels a side");
  // Kept in the options because `state` reports the size from there and `reopen` gives it to the
  // new view.
  options_.width = *w;
  options_.height = *h;
  canvas_.resize({double(*w), double(*h)}, iw, ih);
  view_->resize({double(*w), double(*h)});
  settle();
  return success();
}

Json Driver::clipboard(const Json& c) {
  // With `text` the command writes the clipboard; without it, the command reads it back.
  if (c.contains("text")) {
    if (!c.at("text").is_string()) return fail("\"text\" must be a string");
    clipboard_.write(c.at("text").get_ref<const std::string&>());
    return success();
  }
  Json answer = success();
  answer["text"] = clipboard_.text();
  return answer;
}

// ---- state, screenshots, reopening -------------------------------------------------

Json Driver::sounds() {
  Json list = Json::array();
  if (!options_.record_audio) return list;
  for (const SoundEvent& e : audio_.take_events()) {
    // Music is reported as starts and stops. `music_playing_` lasts from one call to the next, so
    // a stop is listed only after a start, and a second stop in a row is dropped.
    if (e.player == "music") {
      if (e.action == "clip") {
        list.push_back({{"kind", "music"}, {"playing", true}});
        music_playing_ = true;
      } else if (e.action == "stop" && music_playing_) {
        list.push_back({{"kind", "music"}, {"playing", false}});
        music_playing_ = false;
      }
    } else if (e.action == "clip") {
      // -1 means no feedback clip matched. The slash added before the name makes the whole file
      // name count: "a/join.ogg" matches, but "a/rejoin.ogg" does not.
      int tone = -1;
      for (int i = 0; i < 5; ++i)
        if (ends_with(e.clip, std::string("/") + std::string(TONE_CLIPS[i]))) tone = i;
      if (tone >= 0)
        list.push_back({{"kind", "feedback"}, {"tone", tone}, {"pitch", e.pitch}});
      else
        list.push_back({{"kind", "clip"}, {"clip", e.clip}, {"pitch", e.pitch}});
    } else if (e.action == "samples") {
      // The recording holds samples and not the notes behind them, so `notes` is null here.
      list.push_back({{"kind", "melody"}, {"notes", nullptr}, {"samples", e.samples}});
    }
  }
  return list;
}

Json Driver::state() {
  redraw();
  Json answer = success();
  Json record = to_json(view_->state());
  if (record.is_object())
    for (auto& [k, v] : record.items()) answer[k] = v;
  // Set after the view's record is copied in, so a field of the same name there cannot replace the
  // driver's own `ok` and `size`.
  answer["ok"] = true;
  answer["size"] = Json::array({options_.width, options_.height});
  // The view may list its own sound calls (with what only it knows, such as a melody's
  // notes); otherwise they come from the recording backend.
  // Sounds it listed while a described target was being matched come first.
  Json recorded = sounds();
  Json listed = held_sounds_;
  // Emptied once copied, so each held sound is reported a single time.
  held_sounds_ = Json::array();
  if (answer.contains("sounds") && answer["sounds"].is_array())
    for (const Json& s : answer["sounds"]) listed.push_back(s);
  // The two lists are not merged, which would name the same sound twice: the recording counts only
  // when the view listed nothing.
  answer["sounds"] = listed.empty() ? recorded : listed;
  return answer;
}

Json Driver::screenshot(const Json& c) {
  if (!c.contains("path") || !c.at("path").is_string() ||
      c.at("path").get_ref<const std::string&>().empty())
    return fail("missing \"path\"");
  const std::string& path = c.at("path").get_ref<const std::string&>();
  // A JSON string can hold a NUL, which C file functions would take as the end of the name.
  if (path.find('\0') != std::string::npos) return fail("\"path\" holds a NUL");
  redraw();
  if (!canvas_.write_png(path)) return fail("could not write the screenshot to " + path);
  Json answer = success();
  answer["path"] = path;
  return answer;
}

Json Driver::reopen() {
  // The old view leaves, has its clipboard reads cancelled and is destroyed before the new one is
  // made, so two views never share the platform. Storage, clock and clipboard carry over.
  view_->leave();
  clipboard_.cancel_reads();
  view_.reset();
  open_view();
  // The driver goes on after a failed restart, but `run` answers later commands with an error.
  if (!view_) return fail("the game could not start again");
  return success();
}

int run_driver(std::istream& in, std::ostream& out, DriverOptions options,
               const ViewFactory& make_view) {
  Driver driver(std::move(options), make_view);
  // The view could not start (a broken data file, already reported).
  if (!driver.started()) return 2;
  std::string line;
  // `done` is tested before reading, so after a quit the loop doesn't block waiting for another
  // line.
  while (!driver.done() && std::getline(in, line)) {
    if (std::optional<std::string> answer = driver.handle(line)) {
      out << *answer << '\n';
      // Flushed after each answer, since the other side may wait for it before sending its next
      // command.
      out.flush();
    }
  }
  // Quitting and reaching the end of the input both count as success, even if some commands
  // failed.
  return 0;
}

}  // namespace tabrilo
