// The journal beside the progress file: entries that replay every kind of change and
// stay the size of the change, reading that stops at the first torn or damaged entry and
// keeps those before it, segments of another journal or file left alone, and the fold
// into a fresh file.
#include "session/journal.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/memory_storage.h"
#include "session/history.h"
#include "session/save.h"
#include "value/serialize.h"

namespace tabrilo {
namespace {

const std::string FILE_NAME(SAVE_FILE);

// A construction state of `roots` unit blocks, ids from `first`.
std::string state_bytes(std::int64_t first, int roots) {
  Value list = Value::list();
  for (int i = 0; i < roots; ++i)
    list.push(Value::map({{"node", Value::map({{"id", first + i}, {"color", Color{1, 0, 0, 1}}})},
                          {"pos", Vec2{double(i), 0}}}));
  return serialize(Value::map({{"roots", list},
                               {"folded", Value::map()},
                               {"next_id", first + roots},
                               {"keys", Value::map()}}));
}

// A file mode record holding state `first` and a history of `past` states.
Value mode(std::int64_t first, int past, int roots = 20) {
  Value r = deserialize(state_bytes(first, roots)).value;
  Value entries = Value::list();
  for (int i = 0; i < past; ++i)
    entries.push(Value::bytes(state_bytes(first - 100 * (i + 1), roots)));
  r.set("page", 0);
  r.set("past", entries);
  r.set("future", Value::list());
  r.set("tested_tool", Value::map());
  return r;
}

Value record() {
  return Value::map(
      {{"version", 2},
       {"mode", "sandbox"},
       {"sessions", Value::map({{"sandbox", mode(10000, 48)}, {"s1", mode(50000, 3)}})},
       {"solved", Value::map()},
       {"earned", Value::map()},
       {"granted", Value::map()},
       {"music", true},
       {"custom", Value::map()}});
}

// A commit in mode `id`: the state before joins `past` (the oldest goes at the limit),
// the redo list empties, and the board is a new one.
void commit(Value& r, const char* id, std::int64_t first) {
  Value* m = r.edit("sessions")->edit(id);
  Value before = Value::bytes(serialize(construction_state(model_of(*m), m->get("keys"))));
  Value past = m->get("past");
  past.push(before);
  if (past.size() > HISTORY_LIMIT) past.erase_at(0);
  m->set("past", past);
  m->set("future", Value::list());
  Value now = deserialize(state_bytes(first, 20)).value;
  for (const char* f : {"roots", "folded", "next_id", "keys"}) m->set(f, now.get(f));
}

// An undo (or redo) in mode `id`, as the history steps.
void step(Value& r, const char* id, bool back) {
  Value* m = r.edit("sessions")->edit(id);
  Value past = m->get("past"), future = m->get("future");
  Value& source = back ? past : future;
  Value& other = back ? future : past;
  other.push(Value::bytes(serialize(construction_state(model_of(*m), m->get("keys")))));
  Value state = deserialize(source.at(source.size() - 1).as_bytes()).value;
  source.erase_at(source.size() - 1);
  for (const char* f : {"roots", "folded", "next_id", "keys"}) m->set(f, state.get(f));
  m->set("past", past);
  m->set("future", future);
}

TEST(JournalEntry, ReplaysEveryKindOfChangeAndStaysTheSizeOfTheChange) {
  const std::size_t state = state_bytes(1, 20).size();
  struct Case {
    const char* name;
    std::function<void(Value&)> change;
    std::size_t at_most;  // bytes of the serialized entry
  };
  const Case cases[] = {
      {"music", [](Value& r) { r.set("music", false); }, 40},
      {"mode entered", [](Value& r) { r.set("mode", "s1"); }, 40},
      {"commit at the history limit", [](Value& r) { commit(r, "sandbox", 70000); },
       2 * state + 200},
      {"undo", [](Value& r) { step(r, "sandbox", true); }, 2 * state + 200},
      {"commit, undo, redo",
       [](Value& r) {
         commit(r, "s1", 80000);
         step(r, "s1", true);
         step(r, "s1", false);
       },
       3 * state + 300},
      {"page and tested tool",
       [](Value& r) {
         Value* m = r.edit("sessions")->edit("sandbox");
         m->set("page", 2);
         m->set("tested_tool", Value::map({{"id", 4}, {"variable", 4}}));
       },
       100},
      {"a new mode", [](Value& r) { r.edit("sessions")->set("addition", mode(90000, 2)); },
       4 * state + 300},
      {"a mode dropped", [](Value& r) { r.edit("sessions")->erase("s1"); }, 60},
  };
  for (const Case& k : cases) {
    const Value from = record();
    Value to = from;
    k.change(to);
    Value entry = journal_entry(from, to);
    ASSERT_TRUE(entry.is_map()) << k.name;
    EXPECT_LE(serialize(entry).size(), k.at_most) << k.name;
    EXPECT_EQ(replayed(from, {entry}), to) << k.name;
  }
  EXPECT_TRUE(journal_entry(record(), record()).is_empty());
}

// The serialized state of mode `id` in record `r`.
std::string state_in(const Value& r, const char* id) {
  const Value& m = r.get("sessions").get(id);
  return serialize(construction_state(model_of(m), m.get("keys")));
}

TEST(JournalEntry, AHistoryEntryOfTheStateBeforeIsWrittenAsAReference) {
  const std::size_t state = state_bytes(1, 20).size();
  const std::function<void(Value&)> changes[] = {
      [](Value& r) { commit(r, "sandbox", 70000); },
      [](Value& r) { step(r, "sandbox", true); },
  };
  for (const auto& change : changes) {
    const Value from = record();
    Value to = from;
    change(to);
    const std::string before = state_in(from, "sandbox");
    Value entry = journal_entry(from, to, KnownState{"sandbox", "", before});
    ASSERT_TRUE(entry.is_map());
    EXPECT_LE(serialize(entry).size(), state + 200);
    EXPECT_EQ(replayed(from, {entry}), to);
    // Bytes that are not the mode's state before are never taken for it.
    Value plain = journal_entry(from, to, KnownState{"sandbox", "", state_in(to, "sandbox")});
    EXPECT_EQ(replayed(from, {plain}), to);
  }
}

TEST(JournalEntry, AChainOfEntriesReplaysToTheLastRecord) {
  // Each entry is made from the record before it, as saves make them; replaying them all
  // at once decodes only the last state of each mode.
  std::vector<Value> records = {record()};
  auto next = [&](std::function<void(Value&)> change) {
    Value r = records.back();
    change(r);
    records.push_back(r);
  };
  next([](Value& r) { commit(r, "sandbox", 60000); });
  next([](Value& r) { r.edit("sessions")->erase("s1"); });
  next([](Value& r) { r.edit("sessions")->set("s1", mode(61000, 1)); });
  next([](Value& r) { step(r, "s1", true); });
  next([](Value& r) { r.set("music", false); });
  next([](Value& r) { commit(r, "sandbox", 62000); });
  // Once with whole history entries, once referring to the sandbox's state before each
  // entry: the file's for the first commit, the one the first commit wrote for the second.
  for (bool refer : {false, true}) {
    std::vector<Value> entries;
    for (std::size_t i = 1; i < records.size(); ++i) {
      const std::string before = refer ? state_in(records[i - 1], "sandbox") : "";
      entries.push_back(
          journal_entry(records[i - 1], records[i], KnownState{"sandbox", "", before}));
    }
    EXPECT_EQ(replayed(records.front(), entries), records.back()) << refer;
  }
}

TEST(JournalEntry, WhatDoesNotFitARecordChangesNothing) {
  const Value base = record();
  const Value foreign[] = {
      Value::map(
          {{"modes", Value::map({{"sandbox", Value::map({{"state", Value::bytes("junk")}})}})}}),
      Value::map({{"modes",
                   Value::map({{"sandbox",
                                Value::map({{"past", Value::map({{"from", 40},
                                                                 {"keep", 20},
                                                                 {"add", Value::list()}})}})}})}}),
      Value::map({{"order", "sandbox"}}),
  };
  for (const Value& e : foreign) EXPECT_EQ(replayed(base, {e}), base) << serialize(e).size();
}

// A journal of `count` entries beside a file, as saves leave it: on the disk after a fold
// with `room` laid out, or in the browser a segment for each entry.
struct Written {
  MemoryStorage disk;
  std::string base = serialize(record());
  Journal journal{anchor_of(base), true};
  std::vector<std::string> payloads;
  Written(int count, bool own_segments, std::size_t room = 0) {
    disk.write(FILE_NAME, base);
    if (room > 0) begin_journal(disk, FILE_NAME, journal, room);
    for (int i = 0; i < count; ++i) {
      payloads.push_back(serialize(Value::map({{"set", Value::map({{"music", i % 2 == 0}})}})));
      EXPECT_EQ(add_entry(disk, FILE_NAME, journal, payloads.back(), own_segments), Added::done);
    }
  }
  std::string segment(int n) const { return disk.files().at(segment_name(FILE_NAME, n)); }
};

TEST(JournalReading, StopsAtTheFirstTornOrDamagedEntryAndKeepsTheOnesBefore) {
  // Entries at the end of the segment, and entries followed by the zeros of their room,
  // where a torn entry leaves the rest of its room as it was.
  for (std::size_t room : {std::size_t(0), std::size_t(4096)}) {
    Written w(3, false, room);
    const std::string whole = w.segment(1);
    const std::size_t used = w.journal.last_bytes;
    ASSERT_EQ(whole.size() > used, room > 0);  // room is left after the entries
    const std::size_t last = used - (12 + w.payloads[2].size());
    JournalRead all = read_journal(w.disk, FILE_NAME, w.base);
    EXPECT_EQ(all.entries.size(), 3u) << room;
    EXPECT_TRUE(all.journal.open) << room;
    EXPECT_EQ(all.journal.bytes, used) << room;
    EXPECT_EQ(all.journal.last_bytes, used) << room;

    // Cut anywhere inside the last frame: the two before it stay.
    for (std::size_t cut = last; cut < used; ++cut) {
      w.disk.write(segment_name(FILE_NAME, 1),
                   whole.substr(0, cut) + std::string(whole.size() - used, '\0'));
      JournalRead r = read_journal(w.disk, FILE_NAME, w.base);
      ASSERT_EQ(r.entries.size(), 2u) << cut;
      EXPECT_EQ(r.journal.open, cut == last) << cut;
    }
    // A damaged byte in the second frame, its length, checksum or payload: one stays.
    const std::size_t second = last - (12 + w.payloads[1].size());
    for (std::size_t at : {second, second + 5, last - 1}) {
      std::string damaged = whole;
      damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
      w.disk.write(segment_name(FILE_NAME, 1), damaged);
      JournalRead r = read_journal(w.disk, FILE_NAME, w.base);
      EXPECT_EQ(r.entries.size(), 1u) << at;
      EXPECT_FALSE(r.journal.open) << at;
    }
    // Anything but zeros in the room is not room: the journal ends there, closed.
    std::string stray = whole;
    stray.back() = 'x';
    w.disk.write(segment_name(FILE_NAME, 1), stray);
    JournalRead r = read_journal(w.disk, FILE_NAME, w.base);
    EXPECT_EQ(r.entries.size(), room > 0 ? 3u : 2u) << room;
    EXPECT_FALSE(r.journal.open) << room;
  }
}

TEST(JournalWriting, EntriesGoIntoTheRoomAfterTheLastOneAndPastItWhenItIsFull) {
  Written w(2, false, 200);
  const std::size_t laid_out = w.segment(1).size();
  // A journal read back from the disk takes its next entry where the last one ends.
  JournalRead r = read_journal(w.disk, FILE_NAME, w.base);
  const std::string third = serialize(Value::map({{"set", Value::map({{"mode", "s1"}})}}));
  ASSERT_EQ(add_entry(w.disk, FILE_NAME, r.journal, third, false), Added::done);
  EXPECT_EQ(w.segment(1).size(), laid_out);
  // An entry larger than the room left goes past its end.
  const std::string large =
      serialize(Value::map({{"set", Value::map({{"mode", std::string(400, 'm')}})}}));
  ASSERT_EQ(add_entry(w.disk, FILE_NAME, r.journal, large, false), Added::done);
  EXPECT_EQ(w.segment(1).size(), r.journal.last_bytes);
  JournalRead again = read_journal(w.disk, FILE_NAME, w.base);
  ASSERT_EQ(again.entries.size(), 4u);
  EXPECT_EQ(serialize(again.entries[2]), third);
  EXPECT_EQ(serialize(again.entries[3]), large);
  EXPECT_TRUE(again.journal.open);
}

TEST(JournalReading, SegmentsOfAnotherFileOrJournalAreNotTaken) {
  Written w(3, true);  // a segment for each entry, as in the browser
  EXPECT_EQ(read_journal(w.disk, FILE_NAME, w.base).entries.size(), 3u);

  // The file was replaced: its journal is of the file before.
  std::string other = serialize(Value::map({{"version", 2}, {"sessions", Value::map()}}));
  EXPECT_TRUE(read_journal(w.disk, FILE_NAME, other).entries.empty());

  // A journal begun afresh on the same file, that left an older journal's third segment.
  Written fresh(2, true);
  fresh.disk.write(segment_name(FILE_NAME, 3), w.segment(3));
  JournalRead r = read_journal(fresh.disk, FILE_NAME, fresh.base);
  EXPECT_EQ(r.entries.size(), 2u);
  EXPECT_TRUE(r.journal.open);
  EXPECT_EQ(r.journal.segments, 2);
}

// Saves that each change a large board: the journal grows until it has outgrown the file
// (and FOLD_BYTES), and the save after that writes a fresh file and drops the segments.
TEST(JournalFold, AJournalThatOutgrowsTheFileIsFoldedIntoAFreshOne) {
  MemoryStorage disk;
  SaveBook book;
  SaveOutlet out;
  out.storage = &disk;
  Value r = record();
  save(r, "", true, book, out);
  const std::string first = disk.files().at(FILE_NAME);
  int saves = 0;
  while (disk.files().at(FILE_NAME) == first && saves < 100) {
    Value* m = r.edit("sessions")->edit("s1");
    Value board = deserialize(state_bytes(100000 * (saves + 1), 2000)).value;
    m->set("roots", board.get("roots"));
    m->set("next_id", board.get("next_id"));
    save(r, "", true, book, out);
    ++saves;
    EXPECT_FALSE(book.save_failed);
    SaveBook fresh;
    ASSERT_EQ(load(disk, FILE_NAME, fresh), r) << saves;
  }
  const std::size_t entry = state_bytes(1, 2000).size();
  EXPECT_GT(saves, int(FOLD_BYTES / entry));
  EXPECT_LE(saves, int(FOLD_BYTES / entry) + 2);
  EXPECT_EQ(deserialize(disk.files().at(FILE_NAME)).value, r);
  // A fresh journal of no entries continues the fresh file.
  JournalRead fresh = read_journal(disk, FILE_NAME, disk.files().at(FILE_NAME));
  EXPECT_TRUE(fresh.entries.empty());
  EXPECT_EQ(fresh.journal.segments, 1);
}

}  // namespace
}  // namespace tabrilo
