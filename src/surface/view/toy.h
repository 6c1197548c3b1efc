// toy.h: `Toy`, the game's one view. It fills the window, owns the one `Session`, lays
// out the table, the dock's three panels, the tray and the buttons, turns every press,
// move and release into a grasp, a preview and a commit, animates motions and timers,
// plays the feedback sounds and draws the whole frame.
//
// `Toy` is a record with operations: its fields are the view's own state and are public
// so that the drawing, the hints and the tests read them directly; only the view's own
// operations write them, and the session is changed only through its operations. The
// operations are defined by concern in the files named in each section.
//
// The view's state is this folder's; its operations live in the rooms beside it: input/
// (gestures), drawing/ (the frame), hints/, sound/, and the surface's top files (the View
// entry points, navigation between screens, the driver's state record).
//
// Sections: constants · Toy (fields, read-only properties, layout and coordinates,
// gestures, selection, motion and timers, feedback, the View surface) · start-up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "admission/slots.h"
#include "model/toy_model.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "session/construction_session.h"
#include "surface/view/material.h"
#include "surface/view/palette.h"
#include "surface/view/pictures.h"
#include "surface/view/shown.h"
#include "surface/view/view.h"
#include "value/value.h"

namespace tabrilo {

// ---- constants ---------------------------------------------------------------------

inline constexpr double ARRIVAL = 0.9;    // seconds of the arrival animation
inline constexpr double HOLD = 0.35;      // seconds a dragged key hovers on a tab to turn it
inline constexpr double DEPARTURE = 2.0;  // seconds the completed train takes to leave
inline constexpr double REDUCED_DEPARTURE = 0.3;  // the same with reduced motion
inline constexpr double FLASH = 0.42;             // seconds of the flash after a feedback sound
inline constexpr double STUCK = 20.0;        // seconds without a change before a waiting hint shows
inline constexpr std::int64_t WRAP = 6;      // station stops per row on the station map
inline constexpr double DISCOVERY_ROW = 44;  // pixels: the header's row for the discovery strip
inline constexpr Vec2 NATURAL_HALF = {4, 3.25};      // half the table outside the world
inline constexpr Vec2 WORLD_HALF = {6.6, 7.2};       // half the world's table at rest
inline constexpr Vec2 WORLD_HALF_CAP = {9.5, 10.4};  // the world's table never grows past it
// The tokens shown in the addition playground's top band.
inline constexpr std::array<std::string_view, 13> DISCOVERIES = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "\u00d7", "\u2212", "\u00f7"};

class Bells;
class Styles;
class Ways;
struct ToyCaches;

// ---- Toy ---------------------------------------------------------------------------

class Toy final : public View {
 public:
  // A named rectangle: a menu button or a station stop.
  struct Button {
    std::string name;
    Rect rect;
  };
  // One world of the station map.
  struct WorldRow {
    Rect icon;         // where its icon is drawn
    std::string kind;  // the world's `icon` kind
  };

  // The view and its session over sound data files (see `make_toy`), which loads and
  // adopts the progress file. `platform` and `caches` must outlive the view. Runs no
  // start-up step that needs the shell (see `ready`).
  Toy(const Platform& platform, const Content& content, ToyCaches& caches);
  ~Toy() override;
  Toy(const Toy&) = delete;
  Toy& operator=(const Toy&) = delete;

  // ---- fields ----

  const Platform& platform;
  Bells& bells;                      // the program's bell notes (ToyCaches, surface.h)
  Ways& ways;                        // the program's memo of the hint search (ToyCaches, surface.h)
  std::unique_ptr<Session> session;  // the one session; never null
  Value worlds = Value::list();      // the stations file's worlds: `icon`, `stations`
  std::optional<Model> drawn;        // model override while an outcome is drawn
  Materials materials;               // the material catalog
  Vec2 size = {1300, 800};           // the view's size, logical pixels (W, H)
  Rect board;                        // the table area on screen
  Rect dock;                         // the tray area: panels, page tabs and key slots
  double scale_px = 62;              // screen pixels per table unit
  Vec2 origin;                       // screen position of table point (0, 0)
  Vec2 world_half = NATURAL_HALF;    // half the table the board needs, table units
  Vec2 table_half = NATURAL_HALF;    // half the table shown: world_half widened to fill
                                     // the room the window leaves it, table units
  double target = 62;                // the button size, pixels
  bool wide = true;                  // the dock stands right of the table (else below)
  Value geometry = Value::list();    // the board's projection: Body records (see `refresh`)
  std::int64_t selected = 0;         // id of the selected root, 0 for none
  Value selected_seam = Value::map();  // the selected seam, if the selection is a seam
  Value selected_part = Value::map();  // the selected body's node
  std::int64_t selected_key = -1;      // the selected key slot, -1 for none
  bool material_armed = false;         // the selected key is a material that paints on tap
  Value grab = Value::map();           // the gesture in progress, the `Grab` record
  Value preview = Value::map();        // the plan last prepared for the pointer
  std::optional<Model> preview_model;  // the projected model of that plan
  Vec2 pointer;                        // last pointer position, pixels
  int finger = -1;                     // the pointer owning the gesture; -1 none, -2 mouse
  double flash = 0;                    // seconds left of the feedback flash
  double arrival = 0;                  // seconds left of the arrival animation
  double departure = 0;                // seconds left of the train's departure
  std::vector<std::int64_t> arrivals;  // roots whose group result just appeared
  Vec2 refused = {-1, -1};             // screen point of the last refused drop; x < 0 none
  std::string lit_token;               // discovery token lit in the addition playground
  std::int64_t lit_slot = -1;          // key slot lit (recorded, shared or played key)
  std::int64_t record_target = 0;      // id of the construction being recorded, 0 none
  Value rec_path = Value::list();      // the recorded path so far, [x, y] table units
  std::int64_t rec_start = 0;          // monotonic ms at the first recorded point
  std::vector<Rect> slots;             // index = key slot; an empty rect is not shown
  std::vector<Rect> context;           // value, operator and structure panels
  std::vector<Rect> page_tabs;         // the tray's page tabs, index = page
  bool one_page = false;               // the station's keys fit on one tray page
  std::vector<Button> menu_buttons;    // menu buttons and station stops
  Rect home_title;                     // the home screen's emblem, title and tagline
  bool map_in_header = false;          // the station map's card stands in the header
  std::vector<WorldRow> world_rows;    // one per world of the station map
  Rect home_rect, undo_rect, redo_rect, reset_rect, next_rect;  // the top bar's buttons
  Rect speaker_rect;  // the music switch; set while home is drawn
  // The home screen's note for the grown-up that the progress file could not be read;
  // empty when not shown. Closed by a press on it, for the life of the view.
  Rect notice_rect;
  bool notice_closed = false;
  std::unique_ptr<Styles> styles;  // box styles, made once per key; never null
  Layouts layouts;                 // construction pictures
  bool counted = false;            // the world's facts panels show counts

  // The hint memory: set and read by the hints.
  std::int64_t moved_at = 0;              // monotonic ms of the last change of the table
  std::optional<std::vector<Vec2>> told;  // the cached hint; none until computed
  bool guided = true;                     // "undo" may be suggested when no way is found
  std::set<std::uint64_t> ended;          // standings from which nothing improved
  std::vector<Vec2> hinted;               // the hint the frame shows, set just before drawing

  // Sound (feedback.cpp): the players exist only when the platform has audio.
  // `melody` plays constructions apart from `sound`, so that a new result's tone rings on
  // under its melody instead of being stopped by it.
  std::unique_ptr<Player> sound, music, celebration, melody;
  std::array<bool, 5> tones{};  // which feedback clips `sound`/`celebration` loaded
  bool music_loaded = false;    // the music loop was loaded

  // The keyboard (input/keyboard.cpp): the focused thing (an id of focus.h, "" for none)
  // and what the game last said in words (words.h), for the page's live region.
  std::string focus;
  std::string spoken;
  // Decorations (the arrival burst, the departing train) are shortened.
  bool reduced_motion = false;

  // The shell's side (toy.cpp, motion.cpp).
  bool started = false;             // `ready` has run
  bool dirty = true;                // a redraw is wanted
  bool frames_on = false;           // the per-frame update runs
  std::int64_t last_frame_ms = -1;  // monotonic ms of the previous frame, -1 before one
  bool relay = false;               // the host page holds our pointer relay
  Value outcome;                    // the last commit's outcome, empty before the first
  // The sound calls made since the driver last read the state (only with players).
  mutable Value sound_log = Value::list();

  // ---- read-only properties (toy.cpp): the session's fields ----

  const Value& keys() const { return session->keys; }
  const std::string& screen_mode() const { return session->mode; }
  std::int64_t page() const { return session->page; }
  const Value& collections() const { return session->collections; }
  const Value& past() const { return session->past; }
  const Value& future() const { return session->future; }
  const ModeRecords& sessions() const { return session->sessions; }
  const Value& stations() const { return session->stations; }
  const Value& station_order() const { return session->station_order; }
  const Value& solved() const { return session->solved; }
  const Value& earned() const { return session->earned; }
  const Value& granted() const { return session->granted; }
  const Value& tested_tool() const { return session->tested_tool; }
  const Value& tool_results() const { return session->tool_results; }
  bool tool_ok() const { return session->tool_ok; }
  const Value& train_goal() const { return session->train_goal; }
  bool goal_ready() const { return session->goal_ready; }
  bool music_on() const { return session->music_on; }
  bool save_failed() const { return session->save_failed; }
  // `drawn` while an outcome is drawn, else the session's board. Every model query of
  // the view goes through it.
  const Model& model() const { return drawn ? *drawn : session->model; }
  Model& model() { return drawn ? *drawn : session->model; }

  // Thin forwards to the session and the admission (toy.cpp).
  bool playable() const;
  // The home screen shows the note on a damaged progress file: it was found at start-up
  // and the note has not been closed.
  bool shows_notice() const;
  bool is_station() const;
  Value station() const;
  Rect machine_area() const;
  Rect motion_area() const;
  Value goal_occupant(const Value& goal);
  std::string discovery(const Value& n) const;
  bool saved_slot(std::int64_t i) const;
  std::int64_t delete_slot() const;  // the deletion slot of the current mode
  Vec2 shape_extent(const Value& piece) const;
  Value expected_output(const Value& example) const;
  Value appearance_copies(const Value& value);
  Value definition();
  double motion_phase(const Value& m, double now) const;

  // ---- layout and coordinates (layout.cpp) ----

  // Recomputes every rectangle and the scale; keeps the gesture only when asked and one
  // is in progress, else cancels it; refreshes.
  void layout(bool preserve_grasp = false);
  // Forgets the hint, refreshes the model's observations, recomputes `geometry`, redraws.
  void refresh();
  Vec2 world_extent();                  // the half extent the board needs
  bool outgrown(Vec2 wanted) const;     // `wanted` reaches beyond the table shown
  Rect world_area() const;              // the usable table rectangle, table units
  Vec2 screen(Vec2 p) const;            // table units to screen pixels
  Vec2 world(Vec2 p) const;             // screen pixels to table units
  Rect rect(const Value& g) const;      // a body's screen rectangle, motion included
  Value hit(Vec2 p) const;              // the body under a screen point, or an empty map
  std::int64_t key_at(Vec2 p) const;    // the key slot under a screen point, or -1
  std::string button_at(Vec2 p) const;  // the button under a screen point, or ""
  // The group result shown in the value panel, as a list of at most one entry
  // {`root`, `node`, `rect`, `joint`, `diameter`, `bounds`}.
  Value group_results(const std::vector<std::int64_t>& skip = {}) const;
  bool on_result(const Value& result, Vec2 p) const;
  bool fits_one_page() const;     // a station's keys fit on one tray page
  bool living() const;            // the board is a living world
  Value standing_blocks() const;  // the world mode's projection
  // The rectangle of a menu button or station stop by name; empty when not laid out.
  Rect menu_button(std::string_view name) const;

  // ---- gestures (gestures.cpp and the files beside it) ----

  void browser_pointer(const Value& args);  // [phase, id, x, y], x and y canvas fractions
  void begin(Vec2 p);
  void acquire(Vec2 p, Value subject);
  void motion(Vec2 p);
  void draw_path(Vec2 at);
  Value addressed(Vec2 p);
  bool admit_pointer(Vec2 p, bool tap = false);
  bool admit_address(std::int64_t slot, const Value& g, Vec2 at, bool on_board, bool tap = false);
  Preview prospect(std::int64_t slot, const Value& g, Vec2 at, bool on_board, bool tap);
  std::int64_t held() const;
  bool recording() const;
  void finish(Vec2 p);
  void finish_admitted(Vec2 p);
  Value commit_preview(const std::optional<Recording>& record = {});
  void cancel();
  void history_step(bool back);
  void enter_mode(std::string_view mode);
  void restart_challenge();
  // The window lost focus or the application paused: the owning pointer's gesture ends.
  void focus_lost();
  // The frame around entries (Body records): their screen rectangles' union grown by 5 px.
  Rect scope_frame(const Value& entries) const;

  // ---- selection and focus (selection.cpp) ----

  Value focused() const;
  Value focused_operator() const;
  Rect equality_rect() const;
  Rect surface_rect() const;
  void unselect();

  // ---- motion and timers (motion.cpp) ----

  Vec2 motion_offset(const Value& n) const;  // pixels
  Vec2 animated(const Value& g) const;       // pixels
  // The offset of a body showing `node` in root `root` (pixels), read from the offsets
  // kept for the board (shown.h) and built again only when the roots, the scale or, with
  // a motion on the board, the clocks changed.
  Vec2 animated(std::int64_t root, const Value& node) const;
  // The screen rectangles of `geometry`'s entries, motion included (`rect` of each),
  // kept while the projection, the layout, the offsets and the grasp stay as they were.
  const Placed& placed() const;
  // While one lives the clocks count as standing still for the kept offsets, so that a
  // frame or an event sees every body at one instant and never walks the roots twice.
  class Still {
   public:
    explicit Still(const Toy& view);
    ~Still();
    Still(const Still&) = delete;
    Still& operator=(const Still&) = delete;

   private:
    const Toy& view_;
  };
  bool anything_moving() const;
  static bool moving_in(const Value& n) { return Session::moving_in(n); }
  // Switches the per-frame update on; it switches itself off when nothing animates.
  void start_frames();
  // The table changed now: notes the time and asks for one redraw just after STUCK
  // seconds so that a waiting hint shows.
  void moved();

  // ---- feedback and sound (feedback.cpp) ----

  void feedback(int kind, double pitch = 1.0);
  void apply_music();
  void play_construction(const Value& whole, const Value& value);
  const std::vector<double>& rung(int degree);

  // ---- the world's panels (looking.cpp) ----

  // The selected thing, and the selected limb when the selection lies in one.
  Value looked_at() const;

  // ---- the View surface (toy.cpp, motion.cpp, frame.cpp, driver_state.cpp) -----------

  void ready() override;
  void pointing(PointerPhase phase, int id, Vec2 point) override;  // gestures
  bool key(const KeyPress& press) override;                        // gestures
  void resize(Vec2 new_size) override;
  void update() override;  // the per-frame update
  void draw(Canvas& canvas) override;
  bool wants_redraw() const override { return dirty; }
  bool wants_frames() const override { return frames_on; }
  void leave() override;
  Value state() const override;
  Value labels() const override;
  Located locate(const Value& target) const override;

  // Says the text in words: kept for the driver's state and told to the page (input/).
  void say(std::string text);

  // Asks for one redraw.
  void redraw() { dirty = true; }

 private:
  const Offsets& offsets() const;
  void place_station_map(double top);
  void place_tray(Rect rest, double tab_row);
  void place_home();

  mutable Offsets offsets_;  // the board's motion offsets, one entry per node
  mutable Placed placed_;    // the rectangles of `geometry`, one per entry
  mutable int still_ = 0;    // how many `Still` live
};

}  // namespace tabrilo
