/*
 * Runs a demonstration screen with a block to drag, four buttons, music, the clipboard and a
 * showcase of drawing calls. Construction loads the saved position and music choice, ready() then
 * creates the players and captures the page's pointers, and leave() ends the callbacks that hold
 * this object. Pointers and keys change shared state, and changed() marks it for drawing. The
 * block's position is kept as fractions of the stage, so a resize keeps its relative place;
 * block_rect() turns it into pixels for hit tests, drawing and state() alike.
 */
#include "surface/demo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "value/serialize.h"

namespace tabrilo {

namespace {

constexpr Color INK = hex_color("#26474e");
constexpr Color PAPER = hex_color("#fffdf5");
constexpr Color TABLE = hex_color("#e8e4d9");
constexpr Color EDGE = hex_color("#d9dbca");
constexpr Color BLOCK = hex_color("#f2a65a");

// feedback() picks a clip by its index here, and index 4 goes to the celebration player, so the
// order matters.
constexpr std::string_view TONES[] = {"audio/join.ogg", "audio/retain.ogg", "audio/remove.ogg",
                                      "audio/refuse.ogg", "audio/discovery.ogg"};
constexpr std::string_view MUSIC = "audio/calm-loop.ogg";

// The right and bottom edges are outside, so two rectangles that touch never both contain a point.
bool contains(Rect r, Vec2 p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}
Vec2 center_of(Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// Text centred horizontally on `cx` with its baseline at `baseline`.
void centered_text(Canvas& c, std::string_view text, double cx, double baseline, double px,
                   Color color) {
  c.draw_text(text, {cx - c.measure_text(text, px) / 2, baseline}, px, color);
}

}  // namespace

Demo::Demo(const Platform& platform) : platform_(platform) { load(); }

Demo::~Demo() = default;

// Without a clock the time stays at 0, so nothing that depends on elapsed time advances.
double Demo::now_seconds() const {
  return platform_.clock ? platform_.clock->monotonic_ms() / 1000.0 : 0;
}

// The small tolerance lets a redraw that arrives right at the limit count as idle despite rounding
// in the subtraction.
bool Demo::idle() const { return now_seconds() - changed_at_ >= IDLE - 1e-9; }

// Restarts the idle wait and asks for a redraw at its end, so the idle ring can appear even when
// no further input comes.
void Demo::changed() {
  dirty_ = true;
  changed_at_ = now_seconds();
  if (platform_.clock) platform_.clock->schedule_redraw(IDLE);
}

// ---- start-up and leaving ----------------------------------------------------------

void Demo::ready() {
  if (platform_.audio) {
    sound_ = platform_.audio->create_player("sound");
    music_ = platform_.audio->create_player("music");
    celebration_ = platform_.audio->create_player("celebration");
    for (std::string_view clip : TONES) sound_->load(clip);
    celebration_->load(TONES[4]);
    music_->set_volume_db(-7);
  }
  // The page reports positions as fractions of the canvas. They are scaled by size_ when the event
  // arrives, so a resize after the capture is respected. Phases that do not parse are dropped.
  if (platform_.browser && platform_.host) {
    relay_ = platform_.host->capture([this](std::string_view phase, int id, double fx, double fy) {
      if (auto p = parse_phase(phase)) pointing(*p, id, {fx * size_.x, fy * size_.y});
    });
  }
  // The layout comes after start-up because it may ask the host for the canvas width; the music
  // follows the choice that load() already restored.
  layout();
  apply_music();
  changed();
}

void Demo::leave() {
  if (relay_ && platform_.host) platform_.host->release();
  relay_ = false;
  // A pending read would otherwise call back into this object after it has left.
  if (platform_.clipboard) platform_.clipboard->cancel_reads();
  if (sound_) sound_->stop();
  if (music_) music_->stop();
  if (celebration_) celebration_->stop();
}

// ---- layout ------------------------------------------------------------------------

void Demo::resize(Vec2 size) {
  // Written as negated comparisons so that NaN is refused along with sizes below 1; the previous
  // layout then stays.
  if (!(size.x >= 1) || !(size.y >= 1)) return;
  size_ = size;
  layout();
  changed();
}

void Demo::layout() {
  double w = size_.x, h = size_.y;
  double target = 62;
  if (platform_.browser && platform_.host) {
    double css = platform_.host->canvas_width();
    // Keeps a button at least 44 page pixels wide when the canvas is shown scaled down. With w =
    // 1280 shown 640 wide, 44 * 1280 / 640 gives 88 units; shown at full width, 44 is below the
    // floor and 62 is used.
    if (css > 0) target = std::max(62.0, 44 * w / css);
  }
  buttons_ = {
      {"home", {12, 6, target, target}},
      {"music", {12 + target + 6, 6, target, target}},
      {"undo", {w - 12 - 2 * target - 4, 6, target, target}},
      {"redo", {w - 12 - target, 6, target, target}},
  };
  double header = target + 14;
  // The floor of 1 keeps pointing() from dividing by zero or a negative extent when the window is
  // smaller than the header and margins.
  stage_ = {12, header, std::max(1.0, w - 24), std::max(1.0, h - header - 12)};
}

// Clamps the centre so the whole block stays on the stage, even when block_ is 0 or 1. The inner
// max matters on a tiny stage: with a width of 1 and a side of 8, the upper bound would be 3 left
// of the stage edge and below the lower bound, which std::clamp does not allow; with it both
// bounds are 4 to the right.
Rect Demo::block_rect() const {
  double side = std::max(8.0, 0.09 * std::min(stage_.w, stage_.h * 1.6));
  double cx = std::clamp(stage_.x + block_.x * stage_.w, stage_.x + side / 2,
                         stage_.x + std::max(side / 2, stage_.w - side / 2));
  double cy = std::clamp(stage_.y + block_.y * stage_.h, stage_.y + side / 2,
                         stage_.y + std::max(side / 2, stage_.h - side / 2));
  return {cx - side / 2, cy - side / 2, side, side};
}

std::string Demo::button_at(Vec2 p) const {
  for (const Button& b : buttons_)
    if (contains(b.rect, p)) return b.name;
  return {};
}

// ---- input -------------------------------------------------------------------------

void Demo::pointing(PointerPhase phase, int id, Vec2 point) {
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return;
  if (phase == PointerPhase::down) {
    // A finger_ of -1 means that no pointer is down. Further pointers are ignored until the owner
    // goes up or is cancelled.
    if (finger_ != -1) return;  // one pointer owns a gesture at a time
    finger_ = id;
    pointer_ = point;
    std::string button = button_at(point);
    if (!button.empty()) {
      // Buttons act on the press, not the release, and are tested before the block, so a cancel
      // does not take a button's action back.
      press_button(button);
    } else if (contains(block_rect(), point)) {
      grabbed_ = true;
      grab_start_ = block_;
      // Remembers where inside the block it was gripped, so that it does not jump to centre itself
      // under the pointer.
      grab_offset_ = {point.x - center_of(block_rect()).x, point.y - center_of(block_rect()).y};
    }
    changed();
    return;
  }
  if (id != finger_) return;
  pointer_ = point;
  if (grabbed_) {
    // Inverts the mapping in block_rect(). With the stage at x = 12 and 1000 wide, a grip offset
    // of 5 and a pointer at 517, x becomes (517 - 5 - 12) / 1000 = 0.5.
    block_ = {(point.x - grab_offset_.x - stage_.x) / stage_.w,
              (point.y - grab_offset_.y - stage_.y) / stage_.h};
    block_ = {std::clamp(block_.x, 0.0, 1.0), std::clamp(block_.y, 0.0, 1.0)};
  }
  // Only a finished drag is saved. The position has already followed this last point, so the file
  // gets the place of release.
  if (phase == PointerPhase::up) {
    finger_ = -1;
    if (grabbed_) {
      grabbed_ = false;
      save();
      feedback(0);
    }
  } else if (phase == PointerPhase::cancel) {
    finger_ = -1;
    // A cancelled drag returns to where it began and writes nothing, since the file still holds
    // that position.
    if (grabbed_) block_ = grab_start_;
    grabbed_ = false;
  }
  changed();
}

bool Demo::key(const KeyPress& press) {
  // Held keys are ignored before anything is recorded, so one long press toggles or copies once.
  if (press.repeat) return false;
  last_key_ = press.key;
  bool command = press.ctrl || press.meta;
  bool consumed = false;
  if (command && press.key == "z") {
    press_button(press.shift ? "redo" : "undo");
    consumed = true;
  } else if (command && press.key == "y") {
    press_button("redo");
    consumed = true;
  } else if (command && press.key == "c" && platform_.clipboard) {
    char line[96];
    std::snprintf(line, sizeof line, "Tabrilo demo block at %.3f, %.3f", block_.x, block_.y);
    platform_.clipboard->write(line);
    feedback(1);
    consumed = true;
  } else if (command && press.key == "v" && platform_.clipboard) {
    // The text may arrive in a later turn, so the callback asks for its own redraw; the changed()
    // below covers only the key press.
    platform_.clipboard->read([this](std::string text) {
      pasted_ = std::move(text);
      changed();
    });
    consumed = true;
  }
  changed();
  return consumed;
}

// Every press counts in taps_, which also changes the last carriage in the showcase. Undo and redo
// have no history here and only give feedback.
void Demo::press_button(const std::string& name) {
  ++taps_;
  if (name == "home") {
    block_ = HOME;
    save();
    feedback(2);
  } else if (name == "music") {
    music_on_ = !music_on_;
    save();
    apply_music();
    feedback(1);
  } else {
    feedback(0);
  }
}

// ---- sound -------------------------------------------------------------------------

void Demo::feedback(int tone) {
  // The flash starts even when there is no audio, so a press stays visible without sound.
  flash_ = FLASH;
  flash_at_ = now_seconds();
  Player* player = tone == 4 ? celebration_.get() : sound_.get();
  if (player) {
    // A new tone cuts off the one still playing on the same player; tone 4 has its own player, so
    // the other tones do not interrupt it.
    player->stop();
    player->set_pitch(1.0);
    player->play_clip(TONES[tone]);
    if (platform_.audio) platform_.audio->vibrate(tone == 0 ? 16 : 28);
  }
}

void Demo::apply_music() {
  if (!music_) return;
  if (!music_on_) {
    music_->stop();
  } else if (!music_->playing()) {
    music_->play_clip(MUSIC, true);
  }
}

void Demo::update() {
  // Computed from the start time instead of reduced per frame, so uneven frames do not change how
  // long the flash lasts; it stops at 0.
  flash_ = std::max(0.0, FLASH - (now_seconds() - flash_at_));
  dirty_ = true;
}

// ---- the file ----------------------------------------------------------------------

void Demo::save() {
  if (!platform_.storage) return;
  Storage& s = *platform_.storage;
  std::string temp = std::string(FILE_NAME) + ".tmp";
  std::string bytes = serialize(Value::map({{"block", block_}, {"music_on", music_on_}}));
  // The order protects the old file: the new bytes are written beside it and flushed before the
  // rename replaces it. Each step runs only if the one before succeeded, and any rename result
  // other than durable counts as a failure.
  bool ok = s.write(temp, bytes) && s.flush(temp) && s.rename(temp, FILE_NAME) == Renamed::durable;
  // Persisting waits for success, so a failed attempt is not pushed on.
  if (ok) s.persist();
  save_failed_ = !ok;
  if (!ok) platform_.warn("Could not save the Tabrilo demonstration");
}

void Demo::load() {
  if (!platform_.storage) return;
  std::optional<std::string> bytes = platform_.storage->read(FILE_NAME);
  if (!bytes) return;
  Decoded d = deserialize(*bytes);
  // Broken or foreign data is ignored key by key.
  Vec2 b = d.value.get("block").as_vec2({-1, -1});
  // The fallback of (-1, -1) for a missing or mistyped value fails this range test, as NaN does,
  // so block_ keeps its starting value.
  if (b.x >= 0 && b.x <= 1 && b.y >= 0 && b.y <= 1) block_ = b;
  if (d.value.get("music_on").is_bool()) music_on_ = d.value.get("music_on").as_bool();
}

// ---- drawing -----------------------------------------------------------------------

void Demo::draw(Canvas& c) {
  // Cleared before drawing, so that a change made after this point asks for another frame.
  dirty_ = false;
  c.reset_transform();
  c.fill_rect({0, 0, size_.x, size_.y}, TABLE);
  draw_buttons(c);
  draw_showcase(c);
  draw_block(c);
  if (!pasted_.empty()) c.draw_text(pasted_, {stage_.x + 8, stage_.y + stage_.h - 10}, 16, INK);
}

void Demo::draw_buttons(Canvas& c) const {
  for (const Button& b : buttons_) {
    Rect r = b.rect;
    c.fill_rounded(r, 10, PAPER);
    c.stroke_rounded(r, 10, EDGE, 2);
    Vec2 m = center_of(r);
    // The icons are drawn for a button 62 wide and scale with it; at 88 wide, u is about 1.42.
    double u = r.w / 62;
    if (b.name == "home") {
      Vec2 house[] = {{m.x, m.y - 16 * u},          {m.x + 15 * u, m.y - 2 * u},
                      {m.x + 10 * u, m.y - 2 * u},  {m.x + 10 * u, m.y + 14 * u},
                      {m.x - 10 * u, m.y + 14 * u}, {m.x - 10 * u, m.y - 2 * u},
                      {m.x - 15 * u, m.y - 2 * u}};
      c.fill_polygon(house, INK);
    } else if (b.name == "music") {
      Color note = music_on_ ? INK : lighten(INK, 0.6);
      centered_text(c, "\u266A", m.x, m.y + 11 * u, 32 * u, note);
      if (!music_on_)
        c.draw_line({r.x + 14 * u, r.y + 14 * u}, {r.x + r.w - 14 * u, r.y + r.h - 14 * u}, note,
                    3 * u);
    } else {
      // An arc over the top with an arrow head at its left end (undo) or right end (redo).
      double side = b.name == "undo" ? -1 : 1;
      // With y pointing down, the angles from 1.1 pi to 1.9 pi pass over the top. The ends lie
      // about 13.3 u from the middle, close to the arrow head's centre at 13.5 u.
      c.draw_arc({m.x, m.y + 6 * u}, 14 * u, std::numbers::pi * 1.1, std::numbers::pi * 1.9, INK,
                 4 * u);
      Vec2 tip[] = {{m.x + side * 21 * u, m.y},
                    {m.x + side * 6 * u, m.y},
                    {m.x + side * 13.5 * u, m.y + 10 * u}};
      c.fill_polygon(tip, INK);
    }
  }
}

void Demo::draw_showcase(Canvas& c) const {
  // One unit s fits a picture 13 wide and 8 high into the stage: 1300 by 640 gives min(100, 80) =
  // 80. All the positions below are multiples of it.
  double s = std::min(stage_.w / 13, stage_.h / 8);
  double cx = stage_.x + stage_.w / 2;
  double top = stage_.y;
  centered_text(c, "Tabrilo", cx, top + 1.0 * s, 0.9 * s, INK);
  centered_text(c, "Build. Discover. Play.", cx, top + 1.5 * s, 0.32 * s, hex_color("#57767a"));

  // Tinted blocks: one texture, six colours, one seam token between each pair.
  double row = top + 2.0 * s;
  for (int i = 0; i < 6; ++i) {
    // Blocks of width 1 at a pitch of 1.2 leave gaps of 0.2 for the seams. The row runs from -3.5
    // s to 3.5 s, so it is centred on cx.
    Rect r{cx + (i - 3) * 1.2 * s + 0.1 * s, row, s, s};
    // Dividing by 6 keeps the hues distinct; a hue of 1 would be red again, like 0.
    c.draw_texture("materials/block.png", r, from_hsv(i / 6.0, 0.45, 0.97));
    if (i < 5)
      c.draw_texture("materials/seam.png", {r.x + 1.0 * s, row + 0.4 * s, 0.2 * s, 0.2 * s},
                     hex_color("#9ce6ad"));
  }

  // A train of pictures whose wheels roll as the block moves left and right.
  double x = block_.x * stage_.w / s;
  double train_y = top + 3.3 * s, car = 1.6 * s, link = 0.35 * s;
  // Three cars and two links measure 3 * 1.6 + 2 * 0.35 = 5.5 units, so the train starts 2.75 s
  // left of the centre.
  double left = cx - (3 * car + 2 * link) / 2;
  Value engine = Value::map({{"asset", "engine"}});
  Value carriage = Value::map({{"asset", "carriage"}});
  Value coupler = Value::map({{"asset", "coupler"}});
  materials_.draw(c, {left, train_y, car, car}, engine, x);
  materials_.draw(c, {left + car, train_y + 0.55 * car, link, 0.3 * car}, coupler, x);
  materials_.draw(c, {left + car + link, train_y, car, car}, carriage, x, 3);
  materials_.draw(c, {left + 2 * car + link, train_y + 0.55 * car, link, 0.3 * car}, coupler, x);
  materials_.draw(c, {left + 2 * car + 2 * link, train_y, car, car}, carriage, x, taps_ % 7);
  double sleeper = 0.3 * s;
  // The track reaches 0.2 s past each end of the train. The step is positive because layout()
  // never makes the stage smaller than 1, which is what lets the loop end.
  for (double tx = left - 0.2 * s; tx < left + 3 * car + 2 * link + 0.2 * s; tx += sleeper)
    c.draw_texture("materials/track.png", {tx, train_y + car - 0.12 * s, sleeper, sleeper});

  // The plain shapes.
  double sy = top + 5.9 * s, sx = cx - 4.2 * s;
  c.fill_disc({sx, sy}, 0.4 * s, hex_color("#7ecbe0"));
  c.draw_arc({sx + 1.2 * s, sy}, 0.35 * s, 0, 1.5 * std::numbers::pi, hex_color("#397a58"),
             0.1 * s);
  c.draw_dashed_line({sx + 2 * s, sy}, {sx + 3.4 * s, sy}, INK, 0.06 * s, 0.15 * s, 0.1 * s);
  Vec2 star[10];
  for (int i = 0; i < 10; ++i) {
    // Ten points 36 degrees apart, starting straight up, alternate between the outer radius 0.45 s
    // and the inner 0.18 s, which gives five tips.
    double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5, rad = (i % 2 ? 0.18 : 0.45) * s;
    star[i] = {sx + 4.3 * s + rad * std::cos(a), sy + rad * std::sin(a)};
  }
  c.fill_polygon(star, hex_color("#ffce89"));
  Vec2 zigzag[] = {{sx + 5.2 * s, sy + 0.3 * s},
                   {sx + 5.6 * s, sy - 0.3 * s},
                   {sx + 6.0 * s, sy + 0.3 * s},
                   {sx + 6.4 * s, sy - 0.3 * s}};
  c.draw_polyline(zigzag, hex_color("#e3a5a1"), 0.08 * s);
  c.stroke_rect({sx + 6.8 * s, sy - 0.35 * s, 0.7 * s, 0.7 * s}, INK, 2);
  c.fill_rounded({sx + 7.8 * s, sy - 0.35 * s, 0.7 * s, 0.7 * s}, 0.15 * s, PAPER);
  c.stroke_rounded({sx + 7.8 * s, sy - 0.35 * s, 0.7 * s, 0.7 * s}, 0.15 * s, EDGE, 2);
  // Moving the origin before rotating turns the square about its own centre, in the middle of the
  // last rounded box. The restore keeps the turn from reaching draw_block(), which draws next on
  // the same canvas.
  c.save();
  c.translate(sx + 8.15 * s, sy);
  c.rotate(std::numbers::pi / 4);
  c.fill_rect({-0.12 * s, -0.12 * s, 0.24 * s, 0.24 * s}, INK);
  c.restore();
}

void Demo::draw_block(Canvas& c) const {
  Rect r = block_rect();
  Color face = grabbed_ ? lighten(BLOCK, 0.2) : BLOCK;
  // The shadow goes first so that the block covers all but its offset edge.
  c.fill_rounded({r.x + 2, r.y + 4, r.w, r.h}, 0.16 * r.w, with_alpha(darken(BLOCK, 0.5), 0.3));
  c.draw_texture("materials/block.png", r, face);
  // The white overlay fades with the flash: alpha 0.5 at the start, 0.25 halfway through.
  if (flash_ > 0) c.fill_rounded(r, 0.16 * r.w, with_alpha(WHITE, 0.5 * flash_ / FLASH));
  // Text is placed by its baseline, so it is lowered by 0.34 of its size to make the digit look
  // vertically centred.
  centered_text(c, "1", r.x + r.w / 2, r.y + r.h / 2 + 0.34 * 0.5 * r.w, 0.5 * r.w, INK);
  if (idle()) c.draw_arc(center_of(r), 0.8 * r.w, 0, 2 * std::numbers::pi, hex_color("#397a58"), 3);
  if (finger_ != -1) c.draw_arc(pointer_, 14, 0, 2 * std::numbers::pi, with_alpha(INK, 0.5), 2);
}

// ---- the driver's view of it -------------------------------------------------------

Value Demo::state() const {
  // Buttons are reported as the rectangles that button_at() tests, so a driver can aim from them.
  // Most other keys hold fixed neutral values, as this screen has no board, tray or history.
  Value buttons = Value::map();
  for (const Button& b : buttons_) buttons.set(b.name, b.rect);
  std::string store = platform_.storage ? platform_.storage->path_of("kalvenor-v2.save") : "";
  return Value::map({
      {"mode", "home"},
      {"playable", false},
      {"page", 0},
      {"size", Value::list({size_.x, size_.y})},
      {"scale_px", 0.0},
      {"store", store},
      {"save_failed", save_failed_},
      {"progress_damaged", false},
      {"rescue_copy", ""},
      {"music_on", music_on_},
      {"solved", Value::list()},
      {"earned", Value::list()},
      {"goal_ready", false},
      {"history", Value::map({{"past", 0}, {"future", 0}})},
      {"collections", 0},
      {"selected", 0},
      {"selected_part", 0},
      {"selected_seam", 0},
      {"selected_key", -1},
      {"material_armed", false},
      {"record_target", 0},
      {"roots", Value::list()},
      {"keys", Value::map()},
      {"slots", Value::map()},
      {"buttons", buttons},
      {"goals", Value::list()},
      {"machine", Value()},
      {"discoveries", Value::list()},
      {"preview", Value()},
      {"hint", Value::list()},
      {"refused", Value()},
      {"outcome", Value()},
      {"sounds", Value::list()},
      // The demonstration's own record; the real view has no such key.
      {"demo", Value::map({{"block", block_rect()},
                           {"grabbed", grabbed_},
                           {"finger", finger_},
                           {"taps", taps_},
                           {"last_key", last_key_},
                           {"pasted", pasted_},
                           {"flash", flash_},
                           {"idle", idle()}})},
  });
}

// The first key present decides the answer, so a target with both a button and a slot is treated
// as a button. A found button gives its centre, which pointing() will accept as a press on it;
// everything else gives a reason.
Located Demo::locate(const Value& target) const {
  if (target.has("button")) {
    std::string_view name = target.get("button").as_string();
    for (const Button& b : buttons_)
      if (b.name == name) return {true, center_of(b.rect), {}};
    return {false, {}, "no such button"};
  }
  if (target.has("slot")) return {false, {}, "no such slot"};
  if (target.has("body")) return {false, {}, "no such body"};
  if (target.has("root")) return {false, {}, "no such root"};
  if (target.has("result")) return {false, {}, "no such result"};
  if (target.has("table")) return {false, {}, "no table on this screen"};
  return {false, {}, "unknown target"};
}

}  // namespace tabrilo
