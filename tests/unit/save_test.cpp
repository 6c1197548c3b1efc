// The progress file: first start, files that fail the checks (moved aside to numbered
// rescue copies and reported),
// records dropped one by one, writing only changed bytes, failed writes that keep the
// old file and recover, the guard, the host page's record.
#include "session/save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "flaky_storage.h"
#include "session/history.h"
#include "value/serialize.h"

namespace tabrilo {
namespace {

using testing_support::FlakyStorage;

// The names derive from SAVE_FILE, so the tests follow the program if it renames its file. The
// temporary name is written out here rather than asked for, which pins it: the first-start test
// compares it with the storage operations.
const std::string FILE_NAME(SAVE_FILE);
const std::string TEMP_NAME = FILE_NAME + ".tmp";
const std::string RESCUE_1 = rescue_name(FILE_NAME, 1);

// The rescue copies beside the file, by number.
std::map<std::int64_t, std::string> rescues(const FlakyStorage& disk) {
  // Ordered by number, so a test can compare the whole set in one step and take rbegin() as the
  // newest copy. The lookup uses at(), which throws for a number without a file instead of quietly
  // adding an empty entry.
  std::map<std::int64_t, std::string> out;
  for (std::int64_t n : rescue_numbers(disk, FILE_NAME))
    out[n] = disk.files.at(rescue_name(FILE_NAME, n));
  return out;
}

// Stands in for the page around the game. It keeps what is published, in order, and answers the
// other calls with inert values.
class RecordingHost final : public Host {
 public:
  bool capture(Relay) override { return false; }
  void release() override {}
  double canvas_width() const override { return 0; }
  void publish_progress(std::string_view at, std::string_view finished) override {
    // The arguments are views, so they are copied into strings that stay valid after the call
    // returns.
    published.emplace_back(std::string(at), std::string(finished));
  }
  std::vector<std::pair<std::string, std::string>> published;
};

// What a session does with the progress file, over a data directory that outlives it:
// load and adopt at start, save after each change, check the guard.
struct Game {
  // A reference, so that two Games over one disk act as two runs of the program: the second sees
  // just what the first left in storage, with a new book and empty warnings.
  FlakyStorage& disk;
  RecordingHost host;
  // Set this before start(), because start() already saves. It decides both the browser flag and
  // whether save gets a host at all.
  bool browser = false;
  std::vector<std::string> warnings;
  // Carries what one load or save leaves for the next one: the damage found, the failure mark, the
  // record last written and the seal that guard compares with.
  SaveBook book;
  Value station_order = Value::list({"s1", "s2"});
  // The session's state. Tests change it in place and then call save_now(), as play would.
  Adopted p;
  std::string mode = "home";

  explicit Game(FlakyStorage& d) : disk(d) {}

  // The fixed modes, then the stations of station_order. An id outside both, such as "gone", makes
  // start() fall back to "home".
  bool known(std::string_view id) const {
    if (id == "home" || id == "challenges" || id == "world" || id == "sandbox" || id == "addition")
      return true;
    for (const Value& s : station_order.items())
      if (s.as_string() == id) return true;
    return false;
  }
  // "home" and "challenges" are known modes but hold no board to play on, so save is told that
  // they are not playable.
  bool playable() const { return known(mode) && mode != "home" && mode != "challenges"; }

  // The order matters: load fills the book that the closing save relies on, for instance to move a
  // damaged file aside before replacing it. Because start() ends in a save, a fresh, repaired or
  // trimmed file is on disk as soon as it returns.
  void start() {
    Value data = load(disk, FILE_NAME, book);
    p = adopt(data, station_order);
    // Only the running mode falls back. p.mode keeps what the file said, so a test can tell the
    // two apart.
    mode = known(p.mode) ? p.mode : "home";
    save_now();
  }
  Value record() const {
    return progress_record(
        {mode, &p.sessions, p.solved, p.earned, p.granted, p.music_on, p.custom});
  }
  // Summarises the present state for save to seal and for guard to compare. The board and keys go
  // in whole, but the history only by its lengths, and only the record of the current mode is
  // looked at. Without such a record those fields keep their defaults.
  std::string standing_now() const {
    const ModeRecord* r = find_record(p.sessions, mode);
    Standing s;
    s.mode = mode;
    // Declared outside the branch so that the text is still alive when standing reads s.
    std::string state;
    if (r) {
      state = serialize(construction_state(r->model, r->keys));
      s.state = state;
      s.past = r->past.size();
      s.future = r->future.size();
      s.tested_tool = r->tested_tool;
    }
    s.collection_slots = Value::list();
    s.solved = p.solved;
    s.earned = p.earned;
    s.granted = p.granted;
    return standing(s);
  }
  void save_now() {
    // The host pointer is null outside the browser. Warnings are collected rather than printed,
    // and they add up over the life of the Game, so a test can count them across several saves.
    SaveOutlet out{&disk, FILE_NAME, browser ? &host : nullptr, browser,
                   [this](std::string_view m) { warnings.emplace_back(m); }};
    save(record(), standing_now(), playable(), book, out);
  }
  // What the file and its journal hold, as the next start reads them.
  Value file() const {
    // A book of its own keeps this reading from disturbing the one the session saves with.
    SaveBook fresh;
    return load(disk, FILE_NAME, fresh);
  }
};

// The smallest root a board accepts in these tests: a coloured node with an id, and a position.
Value unit_root(std::int64_t id, double x) {
  return Value::map(
      {{"node", Value::map({{"id", id}, {"color", Color{1, 0, 0, 1}}})}, {"pos", Vec2{x, 0}}});
}

// The one root has id 1, and the counter must lie above it, so board(2) is the lowest sound board
// and board(1) a damaged one. Tests use different counters to tell boards apart.
Value board(std::int64_t next_id, Value keys = Value::map()) {
  return Value::map({{"roots", Value::list({unit_root(1, 0)})},
                     {"folded", Value::map()},
                     {"next_id", next_id},
                     {"keys", std::move(keys)}});
}

// A sound file of version 2 with nothing solved, earned or granted. Tests spoil one part of it at
// a time, so that a refusal can be traced to that part.
Value progress(Value sessions, Value mode = "home") {
  return Value::map({{"version", 2},
                     {"mode", std::move(mode)},
                     {"sessions", std::move(sessions)},
                     {"solved", Value::map()},
                     {"earned", Value::map()},
                     {"granted", Value::map()},
                     {"music", true},
                     {"custom", Value::map()}});
}

// Keeps the order of the records, so comparisons check the order as well as the membership.
std::vector<std::string> ids(const ModeRecords& sessions) {
  std::vector<std::string> out;
  for (const auto& [id, r] : sessions) out.push_back(id);
  return out;
}

TEST(ProgressFile, FirstStartWritesAFreshFile) {
  FlakyStorage disk;
  Game g(disk);
  g.start();
  ASSERT_TRUE(disk.files.count(FILE_NAME));
  EXPECT_FALSE(disk.files.count(TEMP_NAME));
  EXPECT_TRUE(rescues(disk).empty());
  // Then the journal opens beside the file, which marks it as one the game wrote, with
  // room for the entries to come: zeros, flushed.
  const std::string journal = FILE_NAME + ".journal.1";
  // Guards the indexing below: seven operations in a fixed order, the journal's write_at as the
  // eighth, and at least one more for the closing flush.
  ASSERT_GT(disk.ops.size(), 8u);
  // The order is what protects the file. The new bytes are flushed under the temporary name before
  // the rename gives them the real one, so a crash in between leaves no half-written progress
  // file. The directory sync then makes the rename last, and the journal is started after that.
  EXPECT_EQ(std::vector<std::string>(disk.ops.begin(), disk.ops.begin() + 7),
            (std::vector<std::string>{"write " + TEMP_NAME, "flush " + TEMP_NAME,
                                      "rename " + TEMP_NAME + " " + FILE_NAME, "sync",
                                      "write " + journal, "flush " + journal, "sync"}));
  EXPECT_EQ(disk.ops[7], "write_at " + journal);
  EXPECT_EQ(disk.ops.back(), "flush " + journal);
  // The journal is read against the bytes of the file, because it belongs to that exact content
  // and not just to the name.
  const Journal read = read_journal(disk, FILE_NAME, disk.files[FILE_NAME]).journal;
  EXPECT_TRUE(read.open);
  // Beyond the bytes counted in last_bytes the segment holds exactly FOLD_BYTES more, the room set
  // aside in advance.
  EXPECT_EQ(disk.files[journal].size() - read.last_bytes, FOLD_BYTES);
  Value f = g.file();
  EXPECT_TRUE(usable_progress(f));
  EXPECT_EQ(f.get("mode"), Value("home"));
  EXPECT_EQ(f.get("sessions"), Value::map());
  EXPECT_EQ(f.get("music"), Value(true));
  EXPECT_FALSE(g.book.save_failed);
  EXPECT_TRUE(g.warnings.empty());
}

TEST(ProgressFile, FileThatFailsTheChecksIsMovedAsideReportedAndReplaced) {
  // Sound bytes, from which the damaged cases are cut or extended. The truncated one keeps the
  // first half and the trailing one adds a single byte, so decoding must use up its input exactly.
  std::string good = serialize(progress(Value::map({{"sandbox", board(2)}}), "sandbox"));
  Value v1 = progress(Value::map({{"sandbox", board(2)}}));
  v1.set("version", 1);
  // with returns a changed copy, so v1 still says version 1 when the table below serializes it.
  Value v3 = v1.with("version", 3);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // in the log's line
  };
  // The version's type counts as well as its value: 2.0 as a real is refused although it equals 2.
  // The random bytes are given with their length of 10, because the zero byte after the first
  // three would otherwise end the string there.
  const Case cases[] = {
      {"version 1", serialize(v1), "no progress of this version"},
      {"a newer version", serialize(v3), "newer version of the game (3)"},
      {"no version", serialize(v1.without("version")), "no progress of this version"},
      {"version as a real", serialize(v1.with("version", 2.0)), "no progress of this version"},
      {"sessions a list", serialize(progress(Value::list({board(2)}))), "no progress"},
      {"not a map", serialize(Value::list({2})), "no progress"},
      {"truncated", good.substr(0, good.size() / 2), "damaged"},
      {"trailing byte", good + "\x01", "damaged"},
      {"random bytes", std::string("\x93\x17\xfe\x00\x42\x88\x13\x99\x07\xc1", 10), "damaged"},
  };
  for (const Case& k : cases) {
    FlakyStorage disk;
    disk.files[FILE_NAME] = k.bytes;
    Game g(disk);
    g.start();
    EXPECT_TRUE(g.p.sessions.empty()) << k.name;
    EXPECT_EQ(g.mode, "home") << k.name;
    // Compares the whole set, so the copy must hold the damaged bytes unchanged, under number 1
    // and with no other copy beside it.
    EXPECT_EQ(rescues(disk), (std::map<std::int64_t, std::string>{{1, k.bytes}})) << k.name;
    EXPECT_TRUE(usable_progress(g.file())) << k.name;
    EXPECT_TRUE(g.book.damaged.found) << k.name;
    // kept_as is the path from path_of, not the bare name, since it tells the player where to
    // look.
    EXPECT_EQ(g.book.damaged.kept_as, disk.path_of(RESCUE_1)) << k.name;
    // One line that names both files and says what was wrong.
    ASSERT_EQ(g.warnings.size(), 1u) << k.name;
    const std::string& line = g.warnings[0];
    EXPECT_NE(line.find(disk.path_of(FILE_NAME) + " could not be read"), std::string::npos) << line;
    EXPECT_NE(line.find("kept as " + disk.path_of(RESCUE_1)), std::string::npos) << line;
    EXPECT_NE(line.find(k.reason), std::string::npos) << line;
    // Once replaced, the file is good: a new start keeps nothing and says nothing.
    Game again(disk);
    again.start();
    // Changes the record so that the second run really writes. A leftover damage mark would show
    // here as another copy or warning.
    again.p.music_on = false;
    again.save_now();
    EXPECT_FALSE(again.book.damaged.found) << k.name;
    EXPECT_EQ(rescues(disk).size(), 1u) << k.name;
    EXPECT_TRUE(again.warnings.empty()) << k.name;
  }
}

// There is nothing to rescue in an empty file, so kept_as stays empty although the damage is still
// reported.
TEST(ProgressFile, AnEmptyFileIsReportedAndLeavesNoEmptyCopy) {
  FlakyStorage disk;
  disk.files[FILE_NAME] = "";
  Game g(disk);
  g.start();
  EXPECT_TRUE(g.book.damaged.found);
  EXPECT_TRUE(rescues(disk).empty());
  EXPECT_EQ(g.book.damaged.kept_as, "");
  ASSERT_EQ(g.warnings.size(), 1u);
  EXPECT_NE(g.warnings[0].find("it is empty"), std::string::npos) << g.warnings[0];
  EXPECT_TRUE(usable_progress(g.file()));

  // With a journal beside it, the empty file is kept for the journal's sake.
  FlakyStorage other;
  other.files[FILE_NAME] = "";
  // The entries need not be readable. That a segment exists is enough for the empty file to be
  // kept, and the segment moves along under the name of the copy.
  other.files[segment_name(FILE_NAME, 1)] = "entries";
  Game h(other);
  h.start();
  EXPECT_EQ(rescues(other), (std::map<std::int64_t, std::string>{{1, ""}}));
  EXPECT_EQ(other.files[segment_name(RESCUE_1, 1)], "entries");
}

TEST(ProgressFile, EveryRescueCopyIsNewKeepsItsJournalAndTheFewNewestAreKept) {
  FlakyStorage disk;
  // Three names that resemble rescue copies but are not: no number, a number that is no number,
  // and one with a leading zero. They must be neither counted nor deleted when old copies are
  // cleared.
  disk.files[FILE_NAME + ".bad"] = "from an older game";
  disk.files[FILE_NAME + ".bad-x"] = "not a copy";
  disk.files[FILE_NAME + ".bad-07"] = "not a copy either";
  // Two more than the limit, so the first two copies are pushed out and numbers 3 to RESCUE_LIMIT
  // + 2 remain.
  const std::int64_t starts = RESCUE_LIMIT + 2;
  for (std::int64_t i = 1; i <= starts; ++i) {
    // Each turn damages the file and its journal afresh. The texts carry the turn's number, which
    // shows below that every copy kept its own journal and not a neighbour's.
    disk.files[FILE_NAME] = "damaged " + std::to_string(i);
    disk.files[segment_name(FILE_NAME, 1)] = "its journal " + std::to_string(i);
    Game g(disk);
    g.start();
    // The number goes on rising after old copies are removed, so turn i yields copy i even past
    // the limit.
    EXPECT_EQ(g.book.damaged.kept_as, disk.path_of(rescue_name(FILE_NAME, i)));
  }
  std::map<std::int64_t, std::string> want;
  for (std::int64_t i = starts - RESCUE_LIMIT + 1; i <= starts; ++i)
    want[i] = "damaged " + std::to_string(i);
  EXPECT_EQ(rescues(disk), want);
  for (std::int64_t i = 1; i <= starts; ++i) {
    // A copy that is dropped must take its journal segment along, or segments without a file would
    // pile up.
    const std::string kept = segment_name(rescue_name(FILE_NAME, i), 1);
    if (want.count(i))
      EXPECT_EQ(disk.files[kept], "its journal " + std::to_string(i)) << i;
    else
      EXPECT_FALSE(disk.files.count(kept)) << i;
  }
  EXPECT_EQ(disk.files[FILE_NAME + ".bad"], "from an older game");
  EXPECT_EQ(disk.files[FILE_NAME + ".bad-x"], "not a copy");
  EXPECT_EQ(disk.files[FILE_NAME + ".bad-07"], "not a copy either");

  // A gap below the newest never gives an old number again.
  disk.files.erase(rescue_name(FILE_NAME, starts - 1));
  disk.files[FILE_NAME] = "damaged again";
  Game g(disk);
  g.start();
  // The new number follows the highest one in use. Taking the free number, or counting the copies,
  // would give a number that an earlier copy already had.
  EXPECT_EQ(rescues(disk).rbegin()->first, starts + 1);
}

TEST(ProgressFile, UnreadableFileIsMovedAside) {
  FlakyStorage disk;
  std::string old = serialize(progress(Value::map({{"world", board(2)}})));
  disk.files[FILE_NAME] = old;
  // The bytes are still there, but reading them fails. The copy must hold them all the same, so
  // moving the file aside cannot depend on reading it first.
  disk.unreadable.insert(FILE_NAME);
  Game g(disk);
  g.start();
  EXPECT_TRUE(g.p.sessions.empty());
  EXPECT_EQ(disk.files[RESCUE_1], old);
  EXPECT_TRUE(usable_progress(g.file()));
  EXPECT_FALSE(g.book.save_failed);
  ASSERT_EQ(g.warnings.size(), 1u);
  EXPECT_NE(g.warnings[0].find("cannot be read"), std::string::npos) << g.warnings[0];
}

TEST(ProgressFile, DamagedFileStaysUntilItCanBeMovedAsideAndNothingIsLeftBehind) {
  const std::string rescue_2 = rescue_name(FILE_NAME, 2);
  // The function switches a failure on and off, so that the same steps can run for a locked name
  // and for a full disk.
  struct Case {
    const char* name;
    void (*fail)(FlakyStorage&, const std::string& rescue, bool on);
  };
  const Case cases[] = {
      {"the rescue name cannot be taken",
       [](FlakyStorage& d, const std::string& rescue, bool on) {
         if (on) d.locked.insert(rescue);
         if (!on) d.locked.clear();
       }},
      {"a full disk", [](FlakyStorage& d, const std::string&, bool on) { d.full_disk = on; }},
  };
  for (const Case& k : cases) {
    FlakyStorage disk;
    // Copy 1 is taken, so the next copy gets number 2, which is the name the first case locks. It
    // also shows that an earlier copy is not overwritten when its successor cannot be made.
    disk.files[RESCUE_1] = "an earlier rescue";
    disk.files[FILE_NAME] = "not a progress file";
    k.fail(disk, rescue_2, true);
    Game g(disk);
    g.start();
    // A second try while the failure lasts. Neither it nor the save inside start() may replace the
    // damaged file, because its bytes have no other home yet.
    g.save_now();
    EXPECT_EQ(disk.files[FILE_NAME], "not a progress file") << k.name;
    EXPECT_TRUE(g.book.save_failed) << k.name;
    EXPECT_FALSE(disk.files.count(TEMP_NAME)) << k.name;
    // With a full disk the obstacle is the new file rather than the move, yet no copy 2 may be
    // left: the damaged bytes have to stand under their own name again.
    EXPECT_EQ(rescues(disk), (std::map<std::int64_t, std::string>{{1, "an earlier rescue"}}))
        << k.name;

    k.fail(disk, rescue_2, false);
    // One save after the failure ends does both steps: it moves the file aside and writes the new
    // one, without a restart.
    g.save_now();
    EXPECT_TRUE(usable_progress(g.file())) << k.name;
    EXPECT_FALSE(g.book.save_failed) << k.name;
    EXPECT_EQ(rescues(disk), (std::map<std::int64_t, std::string>{{1, "an earlier rescue"},
                                                                  {2, "not a progress file"}}))
        << k.name;
  }
}

TEST(ProgressFile, RecordsAreTakenOneByOne) {
  // The one sound entry among four in the history of s1. The others are a string instead of bytes,
  // bytes that do not decode, and bytes that decode to a list instead of a board.
  std::string kept_entry = serialize(board(2));
  Value s1 = board(5).with(
      "past", Value::list({Value::bytes(kept_entry), Value("a string"), Value::bytes("\xff\xfe"),
                           Value::bytes(serialize(Value::list()))}));
  // Two of the eight records survive. Three have a field of the wrong type: a real counter, roots
  // as a map, folded as a list. The custom one has no challenge to go with it, "gone" is no known
  // mode, and "home" keeps no board.
  Value sessions = Value::map({
      {"s1", s1},
      {"world", board(3).with("page", 1)},
      {"sandbox", board(4).with("next_id", 4.0)},
      {"addition", board(4).with("roots", Value::map())},
      {"s2", board(4).with("folded", Value::list())},
      {"custom", board(4)},
      {"gone", board(4)},
      {"home", board(4)},
  });
  FlakyStorage disk;
  disk.files[FILE_NAME] = serialize(progress(sessions, "gone"));
  Game g(disk);
  g.start();
  // s1 stays although most of its history is dropped: damage in a history entry costs that entry
  // and not the record.
  EXPECT_EQ(ids(g.p.sessions), (std::vector<std::string>{"world", "s1"}));
  EXPECT_EQ(g.p.mode, "gone");
  EXPECT_EQ(g.mode, "home");  // a stored mode that is no longer known
  const ModeRecord* r = find_record(g.p.sessions, "s1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->page, 0);
  EXPECT_EQ(r->past, Value::list({Value::bytes(kept_entry)}));
  EXPECT_EQ(r->future, Value::list());
  EXPECT_EQ(r->model.next_id, 5);
  EXPECT_EQ(r->model.roots, board(5).get("roots"));
  EXPECT_EQ(find_record(g.p.sessions, "world")->page, 1);
  // The dropped records leave the file at the next save; nothing was damaged.
  Value f = g.file();
  EXPECT_EQ(f.get("sessions").size(), 2u);
  EXPECT_FALSE(f.get("sessions").has("gone"));
  EXPECT_EQ(f.get("mode"), Value("home"));
  EXPECT_TRUE(rescues(disk).empty());
}

// The id counter of a board is bounded: from 1 to 2^53 and above every id on the board.
// A record or history entry outside that is damaged and dropped on its own.
TEST(ProgressFile, ARecordWhoseIdCounterIsOutOfBoundsIsDropped) {
  // 2^53 is 9007199254740992. The bound itself is accepted and top + 1 is refused, so the range
  // includes its upper end.
  const std::int64_t top = std::int64_t{1} << 53;
  // A group with id 9 that holds a unit with id 12. Its counter must be at least 13: looking at
  // the root alone would accept 12, and the next new piece would then share an id with the inner
  // unit.
  Value nested = Value::map({{"node", Value::map({{"id", 9},
                                                  {"parts", Value::list({unit_root(12, 0)})},
                                                  {"links", Value::list()},
                                                  {"inputs", Value::map()}})},
                             {"pos", Vec2{3, 0}}});
  struct Case {
    const char* what;
    Value record;
    bool kept;
  } cases[] = {
      {"above the board", board(2), true},
      {"at the bound", board(top), true},
      {"zero", board(0), false},
      {"negative", board(-4), false},
      {"past the bound", board(top + 1), false},
      {"near the largest integer", board(INT64_MAX - 2), false},
      {"equal to an id of the board", board(1), false},
      {"not above an id inside a group", board(12).with("roots", Value::list({nested})), false},
      {"above an id inside a group", board(13).with("roots", Value::list({nested})), true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FlakyStorage disk;
    // The sound world record stands beside the tested one in every case, to show that a bad
    // counter costs no more than its own record.
    disk.files[FILE_NAME] =
        serialize(progress(Value::map({{"s1", k.record}, {"world", board(2)}})));
    Game g(disk);
    g.start();
    EXPECT_EQ(find_record(g.p.sessions, "s1") != nullptr, k.kept);
    EXPECT_NE(find_record(g.p.sessions, "world"), nullptr);
  }

  // A history entry is a board too: a runaway one leaves the history, the rest stays.
  std::string sound = serialize(board(2));
  // The first counter is past the bound and the last one equals the id of the board's root, so
  // only the middle entry remains.
  Value past = Value::list({Value::bytes(serialize(board(INT64_MAX))), Value::bytes(sound),
                            Value::bytes(serialize(board(1)))});
  FlakyStorage disk;
  disk.files[FILE_NAME] = serialize(progress(Value::map({{"s1", board(3).with("past", past)}})));
  Game g(disk);
  g.start();
  const ModeRecord* r = find_record(g.p.sessions, "s1");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->past, Value::list({Value::bytes(sound)}));
}

TEST(ProgressFile, AdoptTakesDefaultsForWhatIsMissingOrWrong) {
  // Both s1 and s2 have earned this tool, but only s1 lacks a tested_tool. An empty map in the
  // record is a valid answer and is kept for s2. The sandbox has a wrong value in both places and
  // ends with an empty map.
  Value tool = Value::map({{"id", 7}, {"variable", 7}});
  Value data = progress(Value::map({{"s1", board(2)},
                                    {"s2", board(2).with("tested_tool", Value::map())},
                                    {"sandbox", board(2).with("tested_tool", 5)}}));
  data.set("earned", Value::map({{"s1", tool}, {"s2", tool}, {"sandbox", 3}}));
  data.set("solved", Value::list({"s1"}));
  data.set("granted", "s1");
  // An integer 0 is not read as false: a value of the wrong type gives the default, which is music
  // on.
  data.set("music", 0);
  data.set("mode", 12);
  Adopted a = adopt(data, Value::list({"s1", "s2"}));
  EXPECT_EQ(find_record(a.sessions, "s1")->tested_tool, tool);  // missing: the earned tool
  EXPECT_EQ(find_record(a.sessions, "s2")->tested_tool, Value::map());
  EXPECT_EQ(find_record(a.sessions, "sandbox")->tested_tool, Value::map());
  EXPECT_EQ(a.solved, Value::map());
  EXPECT_EQ(a.granted, Value::map());
  EXPECT_TRUE(a.music_on);
  EXPECT_EQ(a.mode, "home");

  // An empty Value, with no fields at all, gives the defaults throughout, so the caller needs no
  // special case for it.
  Adopted none = adopt(Value(), Value::list());
  EXPECT_TRUE(none.sessions.empty());
  EXPECT_EQ(none.custom, Value::map());
  EXPECT_EQ(none.mode, "home");
}

TEST(ProgressFile, CustomRecordOnlyWithASoundChallenge) {
  // Has no tools entry, which is allowed. If tools are given, each must be a definition: one with
  // a number as its law condemns the whole challenge.
  Value sound = Value::map(
      {{"cars", Value::list({2})}, {"pieces", Value::list({1, 1})}, {"keys", Value::list({"+"})}});
  struct Case {
    const char* name;
    Value custom;
    bool kept;
  };
  const Case cases[] = {
      {"sound", sound, true},
      {"unknown key symbol", sound.with("keys", Value::list({"?"})), false},
      {"cars not a list", sound.with("cars", 2), false},
      {"empty map", Value::map(), false},
      {"not a map", Value("challenge"), false},
      {"a sound tool", sound.with("tools", Value::list({Value::map({{"id", 3}, {"law", "+"}})})),
       true},
      {"a tool that is no definition",
       sound.with("tools", Value::list({Value::map({{"id", 3}, {"law", 5}})})), false},
  };
  for (const Case& k : cases) {
    // The board is sound in every case, so whether the record stays depends on the challenge
    // alone. The two are kept or dropped together, since a custom board without its challenge
    // could not be played.
    Value data = progress(Value::map({{"custom", board(2)}}), "custom");
    data.set("custom", k.custom);
    Adopted a = adopt(data, Value::list());
    EXPECT_EQ(a.custom, k.kept ? k.custom : Value::map()) << k.name;
    EXPECT_EQ(find_record(a.sessions, "custom") != nullptr, k.kept) << k.name;
  }
}

TEST(ProgressFile, RoundTripRestoresEverythingAndWritesNothing) {
  FlakyStorage disk;
  Game g(disk);
  g.start();
  // Each field gets a value other than its default, so a field lost on the way to disk and back
  // would show in the comparison.
  ModeRecord r;
  r.model = model_of(board(9));
  r.keys = Value::map({{21, Value::map({{"id", 3}, {"color", Color{0, 1, 0, 1}}})}});
  r.page = 2;
  r.past = Value::list({Value::bytes(serialize(board(2)))});
  r.future = Value::list({Value::bytes(serialize(board(3)))});
  r.tested_tool = Value::map({{"id", 4}, {"variable", 4}});
  remember(g.p.sessions, "sandbox", r);
  remember(g.p.sessions, "s2", ModeRecord{model_of(board(2))});
  g.p.solved = Value::map({{"s2", true}, {"addition", true}});
  g.p.earned = Value::map({{"s2", r.tested_tool}});
  g.p.granted = Value::map({{"s2", true}});
  g.p.music_on = false;
  g.mode = "sandbox";
  g.save_now();
  Value saved = g.record();
  // Writing the whole file ends in a rename, so an equal count after the second start shows that
  // the file was not replaced.
  int renames = disk.renames;

  Game again(disk);
  again.start();
  EXPECT_EQ(again.mode, "sandbox");
  EXPECT_EQ(again.record(), saved);
  EXPECT_EQ(disk.renames, renames);
}

// A file this game wrote is adopted without checking its history entries again: the
// journal beside it vouches for exactly its bytes. The same file changed from outside is
// checked as any other.
TEST(ProgressFile, OnlyTheFileItsJournalContinuesSkipsTheHistoryChecks) {
  FlakyStorage disk;
  Game g(disk);
  g.start();
  ModeRecord r;
  r.model = model_of(board(9));
  r.past = Value::list({Value::bytes(serialize(board(2)))});
  remember(g.p.sessions, "sandbox", r);
  g.mode = "sandbox";
  g.save_now();
  // A separate book, so that checked tells about this load alone.
  SaveBook ours;
  Value data = load(disk, FILE_NAME, ours);
  EXPECT_TRUE(ours.checked);

  Value sessions = data.get("sessions");
  Value sandbox = sessions.get("sandbox");
  // Bytes that are no board, placed after the sound entry. The values are changed copies, so each
  // is set back into its parent before the file is written.
  sandbox.set("past", sandbox.get("past").pushed(Value::bytes("no board")));
  sessions.set("sandbox", sandbox);
  // Goes straight to storage, past save. The journal stays as it was and no longer matches the
  // bytes beside it.
  disk.files[FILE_NAME] = serialize(data.with("sessions", sessions));
  SaveBook outside;
  Value changed = load(disk, FILE_NAME, outside);
  EXPECT_FALSE(outside.checked);
  // With checked false, adopt looks into the history entries again and drops the added one, which
  // leaves the history as it was before the change.
  Adopted a = adopt(changed, g.station_order, outside.checked);
  EXPECT_EQ(find_record(a.sessions, "sandbox")->past, r.past);
}

TEST(ProgressFile, WritesOnlyWhenTheRecordDiffers) {
  FlakyStorage disk;
  Game g(disk);
  g.start();
  // Counts both whole writes and writes in place. The space in "write " keeps it from matching
  // "write_at", and rfind from position 0 is a test for the beginning of the text.
  auto writes = [&] {
    return std::count_if(disk.ops.begin(), disk.ops.end(), [](const std::string& op) {
      return op.rfind("write ", 0) == 0 || op.rfind("write_at ", 0) == 0;
    });
  };
  const auto first = writes();  // the file, and the journal's opening
  g.save_now();
  g.save_now();
  EXPECT_EQ(writes(), first);
  g.p.music_on = false;
  g.save_now();
  // A changed record costs one write, and so does changing it back: what counts is the last record
  // written, not the one the session began with.
  EXPECT_EQ(writes(), first + 1);
  g.p.music_on = true;
  g.save_now();
  EXPECT_EQ(writes(), first + 2);
  EXPECT_EQ(g.file(), g.record());
}

// A save that writes the whole file: the first one, or any after a failure that left
// the files uncertain (which `written` forgets here, to make the save a fold).
TEST(ProgressFile, AFailedFoldAtEachStepLeavesNoTemporaryFileAndTheNextSaveCatchesUp) {
  struct Case {
    const char* name;
    // A pointer to the storage's flag, so that the table can name the failure and the loop can
    // switch it on and off.
    bool FlakyStorage::*failure;
    std::string_view warning;
    bool replaced;  // the rename happened before the failure
  };
  const Case cases[] = {
      {"read-only directory", &FlakyStorage::read_only, SAVE_WARNING, false},
      {"full disk", &FlakyStorage::full_disk, SAVE_WARNING, false},
      {"failed close", &FlakyStorage::fail_close, SAVE_WARNING, false},
      {"failed flush", &FlakyStorage::fail_flush, SAVE_WARNING, false},
      {"failed rename", &FlakyStorage::fail_rename, REPLACE_WARNING, false},
      {"failed directory sync", &FlakyStorage::fail_sync, SYNC_WARNING, true},
  };
  for (const Case& k : cases) {
    FlakyStorage disk;
    Game g(disk);
    g.start();
    std::string old = disk.files[FILE_NAME];

    disk.*k.failure = true;
    g.p.music_on = false;
    // The flag is set and the record changed before this, so the very next save is a whole-file
    // write that meets the failure.
    g.book.written.reset();
    g.save_now();
    // start() wrote music as true and the failed save tried false. Before the rename the file
    // still says true; when only the directory sync fails, the new file is already in place and
    // says false.
    EXPECT_EQ(g.file().get("music"), Value(!k.replaced)) << k.name;
    EXPECT_FALSE(disk.files.count(TEMP_NAME)) << k.name;
    EXPECT_TRUE(g.book.save_failed) << k.name;
    // The whole list is compared, so a failure gives one warning, and the one that fits its step.
    EXPECT_EQ(g.warnings, std::vector<std::string>{std::string(k.warning)}) << k.name;

    // Back to what the file held before: whatever the failure did, the file follows.
    disk.*k.failure = false;
    g.p.music_on = true;
    g.save_now();
    EXPECT_FALSE(g.book.save_failed) << k.name;
    // Compares the raw bytes of the file rather than a load, so the record must be in the file
    // itself and not partly in the journal.
    EXPECT_EQ(disk.files[FILE_NAME], serialize(g.record())) << k.name;

    // A save of the very state that failed, once the disk works again.
    disk.*k.failure = true;
    g.p.music_on = false;
    g.book.written.reset();
    g.save_now();
    disk.*k.failure = false;
    // Leaves only the operations of the retry to be compared below.
    disk.ops.clear();
    g.save_now();
    EXPECT_FALSE(g.book.save_failed) << k.name;
    EXPECT_EQ(disk.files[FILE_NAME], serialize(g.record())) << k.name;
    EXPECT_FALSE(disk.files.count(TEMP_NAME)) << k.name;
    // Only a rename that happened is not written again: its directory is synced.
    EXPECT_EQ(disk.ops == std::vector<std::string>{"sync"}, k.replaced) << k.name;
  }
}

// A save that adds a journal entry: appended to its one segment, or in a browser in a
// segment of its own. Whatever a failure left, the files hold the record from before
// it, or the new one when the whole entry got there; the next save catches up.
TEST(ProgressFile, AFailedJournalEntryLeavesTheRecordBeforeOrAfterAndTheNextSaveCatchesUp) {
  struct Case {
    const char* name;
    bool FlakyStorage::*failure;
    // A failed flush or close comes after the bytes were handed over, so the entry can be read
    // back, but the save still counts as failed because nothing assures that the bytes will last.
    bool left;  // the whole entry is there
  };
  const Case cases[] = {
      {"read-only directory", &FlakyStorage::read_only, false},
      {"full disk", &FlakyStorage::full_disk, false},
      {"failed close", &FlakyStorage::fail_close, true},
      {"failed flush", &FlakyStorage::fail_flush, true},
      {"failed rename", &FlakyStorage::fail_rename, true},
      {"failed directory sync", &FlakyStorage::fail_sync, true},
  };
  for (bool browser : {false, true}) {
    for (const Case& k : cases) {
      const std::string name = std::string(k.name) + (browser ? " (browser)" : "");
      FlakyStorage disk;
      Game g(disk);
      // Set before start(), so that all saves of this run, the first included, use the browser's
      // way of writing.
      g.browser = browser;
      g.start();
      g.p.solved.set("s1", true);
      g.save_now();  // the journal's first entry, in its first segment
      ASSERT_TRUE(disk.files.count(FILE_NAME + ".journal.1")) << name;
      const Value before = g.record();

      disk.*k.failure = true;
      g.p.music_on = false;
      g.save_now();
      const Value after = g.record();
      // Nothing is renamed, and an append makes no new directory entry to sync.
      const bool fails = k.failure != &FlakyStorage::fail_rename &&
                         (browser || k.failure != &FlakyStorage::fail_sync);
      // A failed rename harms neither way of saving. A failed directory sync harms only the
      // browser, where the entry is a new file whose name must reach the directory.
      EXPECT_EQ(g.book.save_failed, fails) << name;
      EXPECT_EQ(g.warnings.size(), fails ? 1u : 0u) << name;
      EXPECT_EQ(g.file(), k.left ? after : before) << name;

      disk.*k.failure = false;
      // The retry must clear the mark and bring the entry in, whether the failed save left all of
      // it or nothing.
      g.save_now();  // nothing changed since the failed save
      EXPECT_FALSE(g.book.save_failed) << name;
      EXPECT_EQ(g.file(), after) << name;
      g.p.music_on = true;
      g.save_now();
      EXPECT_FALSE(g.book.save_failed) << name;
      EXPECT_EQ(g.file(), g.record()) << name;
    }
  }
}

TEST(ProgressFile, AFailedWriteOfAStateSinceUndoneLeavesNoWarningMark) {
  FlakyStorage disk;
  Game g(disk);
  g.start();
  std::string old = disk.files[FILE_NAME];
  disk.read_only = true;
  g.p.music_on = false;
  g.save_now();
  EXPECT_TRUE(g.book.save_failed);
  // The failed state no longer matters, as the record equals the file again. The next save must
  // notice that and clear the mark, or the player would go on being warned with nothing left to
  // save.
  g.p.music_on = true;  // back to exactly what the file holds
  g.save_now();
  EXPECT_FALSE(g.book.save_failed);
  EXPECT_EQ(disk.files[FILE_NAME], old);
}

TEST(StateGuard, RestoresWhatChangedFromOutside) {
  FlakyStorage disk;
  Game g(disk);
  // Without a seal there is nothing to restore, so guard must return nothing instead of an empty
  // record.
  EXPECT_FALSE(guard(g.book, g.standing_now()));  // no seal before the first save
  g.start();
  ModeRecord r;
  r.model = model_of(board(4));
  r.keys = Value::map({{0, Value::map({{"id", 1}, {"law", "+"}})}});
  remember(g.p.sessions, "sandbox", r);
  g.mode = "sandbox";
  // The save also seals the present state. Until the next one, guard takes any difference from
  // this seal as a change from outside.
  g.save_now();
  EXPECT_FALSE(guard(g.book, g.standing_now()));

  // Alters the keys without a save. They are part of the state text in standing_now(), so the
  // standing no longer matches the seal.
  find_record(g.p.sessions, "sandbox")->keys.set(5, Value::map({{"id", 9}}));
  std::optional<Value> back = guard(g.book, g.standing_now());
  ASSERT_TRUE(back);
  // What guard returns has the form of a progress record, so it goes through adopt like a loaded
  // file.
  Adopted a = adopt(*back, g.station_order);
  EXPECT_EQ(a.mode, "sandbox");
  EXPECT_EQ(find_record(a.sessions, "sandbox")->keys, r.keys);

  g.p = a;
  // The restored state plus one solved station: progress is guarded as well as the board, so this
  // too differs from the seal.
  g.p.solved.set("s1", true);
  EXPECT_TRUE(guard(g.book, g.standing_now()));
}

TEST(HostRecord, PublishedInTheBrowserOnly) {
  FlakyStorage disk;
  Game g(disk);
  g.browser = true;
  g.start();
  ASSERT_EQ(g.host.published.size(), 1u);
  // At home with nothing solved, both texts are empty: the home screen is not published as a mode.
  EXPECT_EQ(g.host.published[0], std::make_pair(std::string(), std::string()));
  EXPECT_EQ(disk.persisted, 1);

  remember(g.p.sessions, "s1", ModeRecord{model_of(board(2))});
  g.mode = "s1";
  g.p.solved = Value::map({{"s1", true}, {"addition", true}});
  g.save_now();
  EXPECT_EQ(g.host.published.back(), std::make_pair(std::string("s1"), std::string("s1,addition")));
  g.save_now();  // nothing to write: published again, not persisted again
  // The three publications come from the start, the changed save and the unchanged one.
  EXPECT_EQ(g.host.published.size(), 3u);
  EXPECT_EQ(disk.persisted, 2);

  // The same start without the browser flag: save gets no host, and the storage is not asked to
  // persist anything.
  FlakyStorage desk;
  Game native(desk);
  native.start();
  EXPECT_TRUE(native.host.published.empty());
  EXPECT_EQ(desk.persisted, 0);
}

}  // namespace
}  // namespace tabrilo
