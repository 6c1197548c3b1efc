// construction_session.cpp: start-up, the operations the play surface calls, and the
// glue to the progress file and the undo history.
#include "session/construction_session.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "session/history.h"
#include "session/keys.h"
#include "value/serialize.h"

namespace tabrilo {

namespace {

// The (root id, output id) pairs of a model's result frontiers.
std::vector<std::pair<std::int64_t, std::int64_t>> frontier_pairs(const Value& frontiers) {
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  for (const Value& f : frontiers.items())
    out.emplace_back(f.get("root").as_int(), f.get("output").as_int());
  return out;
}

}  // namespace

// ---- start-up ----------------------------------------------------------------------

Session::Session(const Content& content, const SessionSetup& setup)
    : admission(*setup.clock), setup_(setup) {
  store = setup_.storage ? setup_.storage->path_of(setup_.file) : setup_.file;
  stations = content.stations;
  station_order = content.station_order;
  world_palette_ = content.palette;
  world_things_ = content.things;
  if (setup_.storage) {
    remove_leftovers(*setup_.storage, setup_.file);
    Value data = load(*setup_.storage, setup_.file, book_);
    // When the load gives no map, the fields keep their starting values and the mode stays "home".
    if (data.is_map()) adopt(data, book_.checked);
  }
  save();
}

Session::~Session() { settle(book_, outlet()); }

SessionStart start_session(std::string_view stations_text, std::string_view world_text,
                           const SessionSetup& setup) {
  LoadedContent loaded = read_content(stations_text, world_text);
  if (!loaded.ok()) return SessionStart{nullptr, loaded.error};
  return SessionStart{std::make_unique<Session>(loaded.content, setup), ""};
}

SessionStart start_session(const Assets& assets, const SessionSetup& setup) {
  LoadedContent loaded = load_content(assets);
  if (!loaded.ok()) return SessionStart{nullptr, loaded.error};
  return SessionStart{std::make_unique<Session>(loaded.content, setup), ""};
}

// ---- operations --------------------------------------------------------------------

void Session::enter(std::string_view to) {
  guard();
  if (!known(to)) return;
  // The board being left must be stored first, because `load_mode` puts the next mode's board in
  // the same fields.
  remember();
  load_mode(to);
  save();
}

void Session::restart() {
  guard();
  // A copy, since `serialized_state` returns a reference to the remembered bytes and those are
  // replaced when the change is recorded.
  std::string before = serialized_state();
  empty_machine();
  collections = Value::list();
  start_fresh();
  record_change(std::move(before));
  goal_ready = false;
  update_goal();
  save();
}

Preview Session::prepare(Value& grasp, const Value& view, std::int64_t slot, const Value& g,
                         Vec2 at, bool on_board, bool tap) {
  guard();
  // The session's entries are set over the view's record, so they win where both use the same
  // name.
  Value ctx = view.is_map() ? view : Value::map();
  ctx.set("mode", mode);
  ctx.set("goals", train_goal);
  ctx.set("machine", machine_area());
  const Value& tool = station().get("tool");
  ctx.set("tool", tool.is_map() ? tool : Value::map());
  ctx.set("earned", earned);
  ctx.set("given", given());
  ctx.set("tokens", tool_tokens);
  ctx.set("tool_ok", tool_ok);
  return admission.prepare(model, keys, grasp, ctx, slot, g, at, on_board, tap);
}

Value Session::commit(const std::optional<Recording>& record) {
  guard();
  const std::string before = serialized_state();
  // Readiness and the solved mark are noted before the plan is installed, so that `completed` can
  // report the step from unmet to met.
  const bool was_ready = goal_ready;
  const bool was_solved = solved.has("addition");
  const Value keys_before = keys;  // for the discoveries, read only in the playground

  Accepted result = admission.consume(model, keys, record);
  if (!result.accepted()) return Value::map();

  Value outcome =
      Value::map({{"plan", result.plan}, {"appeared", Value::list()}, {"discovered", ""}});
  if (result.model) {
    // The old frontiers are listed before the new board replaces the old one. With (3, 7) before
    // and (3, 7), (3, 9) after, only the frontier of (3, 9) goes into `appeared`.
    auto old_pairs = frontier_pairs(result_frontiers(model));
    model = std::move(*result.model);
    Value appeared = Value::list();
    for (const Value& f : result_frontiers(model).items()) {
      std::pair<std::int64_t, std::int64_t> pair{f.get("root").as_int(), f.get("output").as_int()};
      if (std::find(old_pairs.begin(), old_pairs.end(), pair) == old_pairs.end()) appeared.push(f);
    }
    outcome.set("appeared", std::move(appeared));
  }
  if (result.keys.is_map()) keys = std::move(result.keys);
  if (result.recorded_slot) outcome.set("recorded_slot", *result.recorded_slot);

  const Value& plan = result.plan;
  std::string_view op = plan.get("op").as_string();
  if (op == "machine") {
    read_tool(result.tool);
    if (tool_ok && mode != "custom") {
      // The first passing tool stays; later ones never replace it.
      if (!earned.has(std::string_view(mode))) earned.set(mode, tested_tool);
      grant_earned();
    }
  } else if (op == "play") {
    // Read after the new tray is installed, so the slot is looked up in the tray as the plan left
    // it.
    Value challenge = keys.get(plan.get("slot").as_int(-1)).get("challenge");
    if (challenge.is_map()) {
      // Another challenge starts fresh rather than on the last one's board.
      if (!(stations.get("custom") == challenge)) forget(sessions, "custom");
      stations.set("custom", std::move(challenge));
    }
  } else if (op == "open") {
    open_collection(plan.get("slot").as_int(-1));
  }

  // Serialized once, after every branch above has made its changes; the result serves the
  // `changed` answer, the history and the remembered bytes. It uses the merged tray, so an open
  // collection is recorded as closed.
  Value state = construction_state();
  std::string now = serialize(state);
  outcome.set("changed", now != before);
  tabrilo::record_change(past, future, before, now);
  // Comes after the history has read `now`, because the string is moved away here.
  known(std::move(state), std::move(now));
  update_goal();

  if (plan.has("retain") && mode == "addition") {
    std::string token = discovery(plan.get("definition"));
    if (!token.empty()) {
      outcome.set("discovered", token);
      const auto tray = keys_before.entries();
      // Looks at the tray from before the commit, as the present one may already hold the kept
      // key. Keeping a "3" while an older key shows "3" gives `discovered` "3" and `fresh` false.
      outcome.set("fresh", std::none_of(tray.begin(), tray.end(), [&](const MapEntry& e) {
                    return discovery(e.value) == token;
                  }));
    }
  }
  // True only on the commit that reaches a goal: ready before and ready after gives false, unless
  // the addition playground was solved just now.
  outcome.set("completed", (goal_ready && !was_ready) || (solved.has("addition") && !was_solved));
  save();
  return outcome;
}

bool Session::step(bool back) {
  guard();
  if ((back ? past : future).size() == 0) return false;
  // Closed before the state is serialized for the opposite list, so the restored tray does not
  // meet collections opened on the old one.
  close_all_collections();
  std::optional<Restored> state = tabrilo::step(past, future, back, serialized_state());
  if (!state) return false;
  // Needs both boards, so it runs before the restored one replaces the current one.
  keep_observations(state->model, model);
  model = std::move(state->model);
  keys = std::move(state->keys);
  // The history entry already holds the serialized form of the restored state, so its bytes are
  // remembered instead of serializing again. The board and tray must be installed first, since
  // `construction_state` reads them.
  known(construction_state(), std::string(state->entry.as_bytes()));
  refresh_observations(model);
  update_goal();
  save();
  return true;
}

void Session::turn_page(std::int64_t to) {
  guard();
  page = to;
  save();
}

void Session::close_collection() {
  guard();
  if (collections.size() == 0) return;
  KeyTray tray = tabrilo::close_collection(KeyTray{keys, collections});
  keys = std::move(tray.keys);
  collections = std::move(tray.collections);
  save();
}

void Session::set_music(bool on) {
  guard();
  // Set after the guard, which may adopt the saved record and put the saved switch back over a
  // change made earlier.
  music_on = on;
  save();
}

void Session::clear_rule() {
  guard();
  empty_machine();
  save();
}

void Session::record_change(std::string before) {
  Value state = construction_state();
  std::string now = serialize(state);
  tabrilo::record_change(past, future, std::move(before), now);
  known(std::move(state), std::move(now));
}

void Session::known(Value state, std::string bytes) {
  known_state_ = std::move(state);
  known_bytes_ = std::move(bytes);
}

const std::string& Session::serialized_state() {
  Value state = construction_state();
  // Compared by identity while the board and tray are those last serialized.
  if (!known_state_.is_map() || !(known_state_ == state)) {
    std::string bytes = serialize(state);
    known(std::move(state), std::move(bytes));
  }
  // The reference holds only until the next call that remembers other bytes; a caller that goes on
  // to change the state must copy it.
  return known_bytes_;
}

// ---- the progress file -------------------------------------------------------------

void Session::adopt(const Value& data, bool checked) {
  Adopted a = tabrilo::adopt(data, station_order, checked);
  solved = std::move(a.solved);
  earned = std::move(a.earned);
  granted = std::move(a.granted);
  music_on = a.music_on;
  reduced_motion = a.reduced_motion;
  // Erased first, so a record without a custom challenge does not leave the previous one in place.
  stations.erase("custom");
  if (a.custom.size() != 0) stations.set("custom", std::move(a.custom));
  sessions = std::move(a.sessions);
  // The fallback is set before the stored mode is tried, so an unknown one leaves the session at
  // "home" with no open collection. The sessions are already installed above, for `load_mode` to
  // find the mode's record.
  mode = "home";
  collections = Value::list();
  if (known(std::string_view(a.mode))) load_mode(a.mode);
}

void Session::remember() {
  // Modes such as "home" have no board of their own to keep, so they leave the records untouched.
  if (!playable()) return;
  tabrilo::remember(sessions, mode,
                    ModeRecord{model, merged_keys(), page, past, future, tested_tool});
}

std::string Session::current_standing() {
  // The serialized state has its collections closed, so the slots of the open ones are listed
  // separately; otherwise opening one would not show in the standing. The two histories enter by
  // length.
  Value slots = Value::list();
  for (const Value& c : collections.items()) slots.push(c.get("slot"));
  return standing(Standing{mode, serialized_state(), slots, past.size(), future.size(), solved,
                           earned, granted, tested_tool});
}

void Session::save() {
  // Runs first because the progress record below points at `sessions`, which must already hold the
  // current board.
  remember();
  const Value& custom = stations.get("custom");
  Value record = progress_record(Progress{mode, &sessions, solved, earned, granted, music_on,
                                          custom.is_map() ? custom : Value::map(), reduced_motion});
  std::string seal = current_standing();
  KnownState state;
  if (playable()) state = KnownState{.mode = mode, .bytes = serialized_state(), .before = {}};
  tabrilo::save(record, std::move(seal), playable(), book_, outlet(), state);
  // Follows the save, since it reads the seal the book holds afterwards.
  note_seal();
  save_failed = book_.save_failed;
  progress_damaged = book_.damaged.found;
  rescue_copy = book_.damaged.kept_as;
}

Session::Watched Session::watched() const {
  return Watched{mode,        model.roots,   model.folded, model.next_id, keys,    collections,
                 past.size(), future.size(), solved,       earned,        granted, tested_tool};
}

void Session::note_seal() {
  // Without a seal there is nothing to compare the fields with, and `guard` goes on to the
  // serialized standing.
  sealed_ = book_.seal ? std::optional<Watched>(watched()) : std::nullopt;
}

SaveOutlet Session::outlet() const {
  return SaveOutlet{setup_.storage, setup_.file, setup_.host, setup_.browser, setup_.warn};
}

void Session::guard() {
  // Fields equal to those sealed make the standing the sealed one: nothing to compare.
  if (sealed_ && book_.seal) {
    const Watched& w = *sealed_;
    // The history lists are compared by length, as in the standing itself, and every other field
    // by value.
    if (w.mode == mode && w.roots == model.roots && w.folded == model.folded &&
        w.next_id == model.next_id && w.keys == keys && w.collections == collections &&
        w.past == past.size() && w.future == future.size() && w.solved == solved &&
        w.earned == earned && w.granted == granted && w.tested_tool == tested_tool)
      return;
  }
  std::string now = current_standing();
  std::optional<Value> saved = tabrilo::guard(book_, now);
  if (!saved) {
    // The fields differed from those watched, yet the standing is the sealed one. Watching them
    // anew lets the next guard return early.
    if (book_.seal && *book_.seal == now) note_seal();
    return;
  }
  // Replaces the fields with the saved record; `true` says its history entries were checked when
  // it was written.
  adopt(*saved, true);
  // The state is now the saved one; sealing it again spares the next operation a second
  // adoption where the standing cannot match (collections open at the save are closed).
  book_.seal = current_standing();
  note_seal();
  save_failed = book_.save_failed;
}

}  // namespace tabrilo
