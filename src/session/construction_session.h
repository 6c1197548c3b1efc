// construction_session.h: `Session`, the one owner of the game's state.
//
// The session holds the current mode, board and key tray, the remembered record of every
// playable mode, the goals of the current station, the testing machine's state, the
// progress maps and the music switch. Every gesture passes through its one `Admission`:
// `prepare` while the pointer moves, `commit` on release, which installs the result,
// records the undo history, checks the goals and saves. The play surface only reads the
// fields below and calls the operations; each operation first runs the state guard, so a
// field changed from outside is put back as last saved.
//
// The session is handed its Storage, Clock, log and (in the browser) Host; it never sees
// a backend. `start_session` reads the data files first and refuses a broken one.
//
// Saving writes what a change changed, not the whole progress: the progress file stays
// one whole record, and a journal beside it takes an entry per save (save.h, journal.h).
// A journal rather than a file per mode and per history entry under an index: a commit
// changes one state and one history step, which one appended, checksummed entry and one
// flush cover, where separate files would need an index replaced (a rename and two
// syncs) on every save and entry files collected when the history lets them go; and the
// file keeps the one format every build reads. In the browser, whose store copies whole
// files, each entry is a small file of its own.
//
// Sections: modes and constants · set-up · Session (fields, operations, queries, the
// goals and the machine, modes) · start-up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "admission/construction_admission.h"
#include "model/toy_model.h"
#include "platform/assets.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/storage.h"
#include "session/content.h"
#include "session/save.h"
#include "value/value.h"

namespace tabrilo {

// ---- modes and constants -----------------------------------------------------------

// The ten discoveries that solve the addition playground.
inline constexpr std::array<std::string_view, 10> ADDITION_GOAL = {"1", "2", "3", "4", "5",
                                                                   "6", "7", "8", "9", "+"};

// ---- set-up ------------------------------------------------------------------------

// What the session is handed. The pointers are not owned and outlive the session.
struct SessionSetup {
  Storage* storage = nullptr;                 // the user data directory
  const Clock* clock = nullptr;               // required: motions and the stop key read it
  Host* host = nullptr;                       // the web page; null outside the browser
  bool browser = false;                       // publish progress and persist after saves
  Warn warn;                                  // the log
  std::string file = std::string(SAVE_FILE);  // the progress file's name in the directory
};

// ---- Session -----------------------------------------------------------------------

class Session {
 public:
  // Start-up: takes the stations of `content`, loads, checks and adopts the progress
  // file (entering its stored mode when known), and saves at once.
  Session(const Content& content, const SessionSetup& setup);
  // Folds the journal into a fresh progress file (save.h, `settle`).
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // ---- fields: read by the play surface, written only by the session ----

  std::string store;                    // path of the progress file
  Admission admission;                  // the one admission every gesture passes through
  Model model;                          // the current board
  Value keys = Value::map();            // the tray as shown (an open collection in slots 21-28)
  Value collections = Value::list();    // open collections, innermost last
  Value past = Value::list();           // undo entries of the current mode, oldest first
  Value future = Value::list();         // redo entries
  ModeRecords sessions;                 // the remembered state of every playable mode played
  std::string mode = "home";            // the current mode
  std::int64_t page = 0;                // the tray page
  Value stations = Value::map();        // station id -> record, plus "custom" when present
  Value station_order = Value::list();  // station ids in data-file order
  Value solved = Value::map();          // mode id -> true
  Value earned = Value::map();          // station id -> the tool that passed its test
  Value granted = Value::map();         // station id -> true once placed in the sandbox
  Value tested_tool = Value::map();     // the definition last put through the machine
  Value tool_tokens = Value::list();    // the tokens of the rule built in the machine
  Value tool_results = Value::list();   // the machine's output for each example
  bool tool_ok = false;                 // every example of the tool test passed
  Value train_goal = Value::list();     // the bays of the current station
  bool goal_ready = false;              // the current station's goal is met
  bool music_on = true;                 // the music switch
  bool reduced_motion = false;          // decorations shortened (a stored setting)
  bool save_failed = false;             // the last write of the progress file failed
  bool progress_damaged = false;        // the progress file found at start-up failed the checks
  std::string rescue_copy;              // the path it was moved aside to; "" until then

  // ---- operations the play surface calls (each runs the guard first) ----

  // Remembers the current mode, loads `to` and saves; ids `known` rejects are ignored.
  void enter(std::string_view to);
  // Starts the current mode afresh; the change is undoable.
  void restart();
  // Builds the context from the view's record and asks the admission for a plan.
  Preview prepare(Value& grasp, const Value& view, std::int64_t slot, const Value& g, Vec2 at,
                  bool on_board, bool tap);
  // Accepts the prepared plan, or the recorded motion: the outcome {`plan`, `appeared`,
  // `discovered`, `fresh`, `changed`, `completed`, `recorded_slot`}, or an empty map when
  // nothing was accepted.
  Value commit(const std::optional<Recording>& record = {});
  // Undo (`back`) or redo; false when there is nothing to step.
  bool step(bool back);
  // Shows tray page `to` and saves.
  void turn_page(std::int64_t to);
  // Closes the innermost open collection, folding its contents back, and saves.
  void close_collection();
  // Stores the music switch and saves.
  void set_music(bool on);
  // Empties the machine and saves.
  void clear_rule();

  // ---- queries ----

  // `id` is "home", "world", "sandbox", "challenges", "addition" or a station.
  bool known(std::string_view id) const;
  bool known(const Value& id) const { return id.is_string() && known(id.as_string()); }
  bool known(const char* id) const { return known(std::string_view(id)); }
  // `stations` holds `id` (the current mode by default).
  bool is_station(std::string_view id) const;
  bool is_station() const { return is_station(mode); }
  // The mode is "world", "sandbox", "addition" or a station.
  bool playable() const;
  // The current mode's station record, or an empty map.
  Value station() const;
  // The number of leading slots whose keys the mode gives.
  std::int64_t given() const;
  // The tray with every collection closed: what is saved and what the history records.
  Value merged_keys() const;
  // The map {`roots`, `folded`, `next_id`, `keys`} of the board and the merged tray.
  Value construction_state() const;

  // ---- the goals and the machine ----

  // The bays of the current station, left to right, the engine's last; empty elsewhere.
  Value bays() const;
  // The first root of `m` occupying the bay of `goal`, or an empty map.
  Value goal_occupant(const Value& goal, Model& m) const;
  Value goal_occupant(const Value& goal) { return goal_occupant(goal, model); }
  // The station's motion goal holds on the current board.
  bool motion_goal_met();
  // n has a motion that is not paused, or is a group with a part that has.
  static bool moving_in(const Value& n);
  // The machine's rectangle in table units when the station has a tool, else empty.
  Rect machine_area() const;
  // The motion goal's rectangle in table units when the station has a motion goal, else
  // empty.
  Rect motion_area() const;
  // Checks the station's goal and the addition discoveries, marking what got solved.
  void update_goal();
  // The digit or operator a key shows: "1" to "9", "+", "−", "×", "÷", or "".
  std::string discovery(const Value& n) const;
  // The machine emptied: no tested tool, results or tokens, and not passed.
  void empty_machine();
  // The machine set from a tool evaluation {`definition`, `outputs`, `passed`, `tokens`}.
  void read_tool(const Value& result);
  // Earned tools not yet granted put into the sandbox's free saved slots.
  void grant_earned();

  // ---- modes and saving (the operations above are built of these) ----

  // Sets up mode `to` from its record or afresh; `to` must be `known`.
  void load_mode(std::string_view to);
  // The current mode's board and tray as they start.
  void start_fresh();
  // Opens the folder in `slot` of the tray as a collection.
  void open_collection(std::int64_t slot);
  // Every open collection closed into the tray.
  void close_all_collections();
  // Installs a progress record read from the file or saved before.
  // `checked`: its history entries were checked when it was written (save.h, `adopt`).
  void adopt(const Value& data, bool checked = false);
  // Stores the current mode's record in `sessions` when the mode is playable.
  void remember();
  // Remembers the mode, seals the standing and writes the file when it changed.
  void save();
  // Adopts the last saved record again when the state changed from outside.
  void guard();

 private:
  // The serialized list the seal compares (save.h, `standing`).
  std::string current_standing();
  // The fields the standing is made of, as they were when it was last sealed. They share
  // storage with the fields until one is changed, so finding them unchanged costs a few
  // comparisons where serializing the standing costs the whole board.
  struct Watched {
    std::string mode;
    Value roots, folded;
    std::int64_t next_id = 0;
    Value keys, collections;
    std::size_t past = 0, future = 0;
    Value solved, earned, granted, tested_tool;
  };
  Watched watched() const;
  // Takes `watched` after the standing was sealed from the fields as they are.
  void note_seal();
  // Where saves go.
  SaveOutlet outlet() const;
  // Records a change from the serialized state `before` in the history.
  void record_change(std::string before);
  void start_station();
  void start_world();

  // Remembers the bytes of a construction state just serialized, for the save after it.
  void known(Value state, std::string bytes);
  // The bytes of the construction state as it is: those remembered while it is the state
  // they were made from, else serialized afresh (and remembered).
  const std::string& serialized_state();

  SessionSetup setup_;
  Value known_state_;                   // a construction state of the current mode...
  std::string known_bytes_;             // ...and its serialized bytes
  Value world_palette_ = Value::map();  // letter -> colour, from the world file
  Value world_things_ = Value::list();  // the world's things, for the living world
  SaveBook book_;
  std::optional<Watched> sealed_;  // the fields at the last seal; none before it
};

// ---- start-up ----------------------------------------------------------------------

// The session, or the message that stopped the start-up: a data file that cannot be
// read or breaks the schema ("<file>: <key>: <what is wrong>"). The desktop and the
// driver print the message on standard error and exit with status 2; the web page shows
// it. Nothing is saved then.
struct SessionStart {
  std::unique_ptr<Session> session;
  std::string error;
  bool ok() const { return session != nullptr; }
};

SessionStart start_session(const Assets& assets, const SessionSetup& setup);
// The same from the data files' texts.
SessionStart start_session(std::string_view stations_text, std::string_view world_text,
                           const SessionSetup& setup);

}  // namespace tabrilo
