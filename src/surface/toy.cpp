// toy.cpp: building the view and its session, the forwards to the session and the
// admission, and the View surface's entry points that tie the rooms together: start-up,
// resize, the per-frame update, the frame (the hint looked for, then drawn) and leaving.
#include "surface/view/toy.h"

#include <utility>

#include "admission/bays.h"
#include "admission/plan.h"
#include "admission/proposal.h"
#include "admission/tools.h"
#include "surface/drawing/frame.h"
#include "surface/drawing/style.h"
#include "surface/hints/hint.h"
#include "surface/sound/feedback.h"
#include "surface/sound/sound.h"
#include "surface/surface.h"
#include "surface/view/words.h"

namespace tabrilo {

namespace {

SessionSetup setup_for(const Platform& platform) {
  SessionSetup setup;
  setup.storage = platform.storage;
  setup.clock = platform.clock;
  setup.host = platform.host;
  setup.browser = platform.browser;
  setup.warn = [&platform](std::string_view message) { platform.warn(message); };
  return setup;
}

}  // namespace

Toy::Toy(const Platform& platform_in, const Content& content, ToyCaches& caches)
    : platform(platform_in),
      bells(caches.bells),
      ways(caches.ways),
      session(std::make_unique<Session>(content, setup_for(platform_in))),
      worlds(content.worlds),
      styles(std::make_unique<Styles>()) {}

Toy::~Toy() = default;

// ---- forwards ----------------------------------------------------------------------

bool Toy::playable() const { return session->playable(); }
bool Toy::shows_notice() const {
  return screen_mode() == "home" && session->progress_damaged && !notice_closed;
}
bool Toy::is_station() const { return session->is_station(); }
Value Toy::station() const { return session->station(); }
Rect Toy::machine_area() const { return session->machine_area(); }
Rect Toy::motion_area() const { return session->motion_area(); }
Value Toy::goal_occupant(const Value& goal) { return session->goal_occupant(goal, model()); }
std::string Toy::discovery(const Value& n) const { return session->discovery(n); }
bool Toy::saved_slot(std::int64_t i) const { return ::tabrilo::saved_slot(i); }
std::int64_t Toy::delete_slot() const { return deletion_slot(screen_mode()); }
Vec2 Toy::shape_extent(const Value& piece) const { return ::tabrilo::shape_extent(piece); }

Value Toy::expected_output(const Value& example) const {
  return ::tabrilo::expected_output(station().get("tool"), example);
}

Value Toy::appearance_copies(const Value& value) { return ::tabrilo::appearance_copies(value); }

Value Toy::definition() {
  const Value context = Value::map();
  Working w{model(), keys(), grab, context, screen_mode(), *platform.clock};
  return held_node(w);
}

double Toy::motion_phase(const Value& m, double now) const {
  return ::tabrilo::motion_phase(m, now, double(platform.clock->monotonic_ms()) / 1000.0);
}

// ---- the View surface: start-up, resize, leaving -----------------------------------

void Toy::ready() {
  if (started) return;
  started = true;
  // The stored setting (the desktop's), or the reader's wish (the page's).
  reduced_motion =
      session->reduced_motion || (platform.host && platform.host->prefers_reduced_motion());
  if (platform.audio) {
    sound = platform.audio->create_player("sound");
    music = platform.audio->create_player("music");
    celebration = platform.audio->create_player("celebration");
    melody = platform.audio->create_player("melody");
    for (std::size_t kind = 0; kind < TONE_CLIPS.size(); ++kind) {
      Player& player = kind == DISCOVERY_TONE ? *celebration : *sound;
      tones[kind] = player.load(TONE_CLIPS[kind]);
    }
    music->set_volume_db(-7);
  }
  if (platform.browser && platform.host) {
    relay = platform.host->capture([this](std::string_view phase, int id, double fx, double fy) {
      browser_pointer(Value::list({Value(phase), Value(id), Value(fx), Value(fy)}));
    });
  }
  frames_on = false;
  layout();
  if (shows_notice()) say(focus_words(*this, {Region::bar, "button:notice", notice_rect, {}}));
  if (playable() && anything_moving()) start_frames();
  // The session was loaded with the view, so the stored music flag holds already.
  apply_music();
}

void Toy::resize(Vec2 new_size) {
  size = new_size;
  // The table is fitted to the new room afresh: what filled a tall window's height would
  // shrink everything on a wide one.
  world_half = {0, 0};
  if (started) layout(true);
  redraw();
}

void Toy::leave() {
  // A clipboard read still pending would call back into a view that is gone.
  if (platform.clipboard) platform.clipboard->cancel_reads();
  leave_screen(platform.host, relay, sound, tones);
  // The other players go quiet with the view, too.
  if (celebration) celebration->stop();
  if (melody) melody->stop();
  if (music) music->stop();
}

ToyStart make_toy(const Platform& platform, ToyCaches& caches) {
  if (!platform.assets || !platform.clock)
    return {nullptr, "the game needs its assets and a clock"};
  LoadedContent loaded = load_content(*platform.assets);
  if (!loaded.ok()) return {nullptr, loaded.error};
  return {std::make_unique<Toy>(platform, loaded.content, caches), ""};
}

// ---- the frame ---------------------------------------------------------------------

void Toy::update() {
  std::int64_t now = platform.clock->monotonic_ms();
  double delta = last_frame_ms < 0 ? 0 : double(now - last_frame_ms) / 1000.0;
  last_frame_ms = now;
  delta = std::max(delta, 0.0);

  flash = std::max(0.0, flash - delta);
  departure = std::max(0.0, departure - delta);
  arrival = std::max(0.0, arrival - delta);
  redraw();

  if (grab.has("over")) {
    // A long frame counts as at most 0.05 s, so a stalled frame cannot skip the hold.
    double held_for = grab.get("held_for").as_number() + std::min(delta, 0.05);
    grab.set("held_for", Value(held_for));
    if (held_for > HOLD) {
      std::int64_t to = grab.get("over").as_int();
      grab.erase("over");
      session->turn_page(to);
      feedback(JOIN_TONE);
      layout(true);
    }
  }

  if (flash == 0 && departure == 0 && arrival == 0 && !grab.has("over") && !anything_moving()) {
    frames_on = false;
    last_frame_ms = -1;
  }
}

void Toy::draw(Canvas& canvas) {
  // The hint is looked for only on frames without a gesture, and only where a tray shows.
  hinted.clear();
  if (playable() && grab.size() == 0) hinted = hint(*this);
  draw_frame(*this, canvas);
}

}  // namespace tabrilo
