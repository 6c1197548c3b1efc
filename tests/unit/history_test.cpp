// Undo history: the entry and byte limits, changes that change nothing, undo and redo,
// and entries from a file that do not hold a board.
#include "session/history.h"

#include <gtest/gtest.h>

#include <string>

#include "value/serialize.h"

namespace tabrilo {
namespace {

// The serialized state of a board holding `n` unit blocks, with a payload of `pad`
// bytes in its tray.
std::string state(std::int64_t n, std::size_t pad = 0) {
  Model m;
  for (std::int64_t i = 0; i < n; ++i)
    m.roots.push(Value::map({{"node", m.unit(Color{1, 0, 0, 1})}, {"pos", Vec2{double(i), 0}}}));
  Value keys = Value::map();
  if (pad > 0) keys.set(0, Value::map({{"id", 1}, {"asset", std::string(pad, 'x')}}));
  return serialize(construction_state(m, keys));
}

std::string entry(const Value& list, std::size_t i) { return entry_bytes(list, i).value_or(""); }

// The bytes a history list holds in memory and in the file.
std::size_t held(const Value& list) {
  std::size_t n = 0;
  for (const Value& e : list.items()) n += serialize(e).size();
  return n;
}

TEST(History, KeepsTheMostRecentEntries) {
  Value past = Value::list(), future = Value::list();
  for (std::int64_t i = 0; i < 50; ++i)
    EXPECT_TRUE(record_change(past, future, state(i), state(i + 1)));
  ASSERT_EQ(past.size(), HISTORY_LIMIT);
  EXPECT_EQ(entry(past, 0), state(2));
  EXPECT_EQ(entry(past, HISTORY_LIMIT - 1), state(49));
}

TEST(History, KeepsWithinTheByteLimit) {
  Value past = Value::list(), future = Value::list();
  // A single state over the limit goes at once.
  record_change(past, future, state(1, HISTORY_BYTES + 1), state(2));
  EXPECT_EQ(past.size(), 0u);
  // Three states of a bit over 1.5 MiB: only two fit in 4 MiB.
  const std::size_t big = HISTORY_BYTES * 3 / 8 + 1000;
  for (std::int64_t i = 0; i < 3; ++i) record_change(past, future, state(i, big), state(9));
  ASSERT_EQ(past.size(), 2u);
  EXPECT_EQ(entry(past, 0), state(1, big));
  EXPECT_EQ(entry(past, 1), state(2, big));
}

TEST(History, ChangeThatChangesNothingKeepsTheRedoList) {
  Value past = Value::list(), future = Value::list({Value::bytes(state(3))});
  EXPECT_FALSE(record_change(past, future, state(1), state(1)));
  EXPECT_EQ(past.size(), 0u);
  EXPECT_EQ(future.size(), 1u);
  EXPECT_TRUE(record_change(past, future, state(1), state(2)));
  EXPECT_EQ(future.size(), 0u);
}

TEST(History, UndoThenRedoReturnsTheSameBytes) {
  Value past = Value::list(), future = Value::list();
  record_change(past, future, state(1), state(2));
  record_change(past, future, state(2), state(3));

  std::optional<Restored> undone = step(past, future, true, state(3));
  ASSERT_TRUE(undone);
  std::string now = serialize(construction_state(undone->model, undone->keys));
  EXPECT_EQ(now, state(2));
  EXPECT_EQ(undone->model.next_id, 3);
  EXPECT_EQ(past.size(), 1u);
  EXPECT_EQ(entry(future, 0), state(3));

  std::optional<Restored> redone = step(past, future, false, now);
  ASSERT_TRUE(redone);
  EXPECT_EQ(serialize(construction_state(redone->model, redone->keys)), state(3));
  EXPECT_EQ(past.size(), 2u);
  EXPECT_EQ(future.size(), 0u);

  // A new change after an undo clears the redo list.
  step(past, future, true, state(3));
  record_change(past, future, state(2), state(7));
  EXPECT_EQ(future.size(), 0u);
  EXPECT_EQ(entry(past, 1), state(2));
}

TEST(History, StepWithNothingToStepChangesNothing) {
  Value past = Value::list(), future = Value::list();
  EXPECT_FALSE(step(past, future, true, state(1)));
  EXPECT_FALSE(step(past, future, false, state(1)));
  EXPECT_EQ(past.size() + future.size(), 0u);

  // An entry that does not hold a board is not installed.
  past = Value::list({Value::bytes(state(1)), Value::bytes("\x07garbage")});
  EXPECT_FALSE(step(past, future, true, state(2)));
  EXPECT_EQ(past.size(), 2u);
  EXPECT_EQ(future.size(), 0u);
}

TEST(History, RedoIsNotTrimmedToTheLimit) {
  Value past = Value::list(), future = Value::list();
  for (std::int64_t i = 0; i < 48; ++i) record_change(past, future, state(i), state(i + 1));
  future.push(Value::bytes(state(60)));
  ASSERT_TRUE(step(past, future, false, state(48)));
  EXPECT_EQ(past.size(), HISTORY_LIMIT + 1);
}

TEST(History, OlderEntriesAreHeldAsPatchesAndStepBackExactly) {
  // A board with a large tray, a block added at each change.
  const std::size_t pad = 20000;
  Value past = Value::list(), future = Value::list();
  for (std::int64_t i = 0; i < 40; ++i)
    record_change(past, future, state(i, pad), state(i + 1, pad));
  ASSERT_EQ(past.size(), 40u);
  EXPECT_TRUE(past.at(39).is_bytes());
  EXPECT_TRUE(past.at(0).is_map());
  EXPECT_LT(held(past), 3 * pad);
  for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(entry(past, i), state(std::int64_t(i), pad));

  // Undo all the way and redo all the way: each step installs the state it stood for.
  std::string now = state(40, pad);
  for (std::int64_t i = 39; i >= 0; --i) {
    std::optional<Restored> undone = step(past, future, true, now);
    ASSERT_TRUE(undone) << i;
    now = serialize(construction_state(undone->model, undone->keys));
    ASSERT_EQ(now, state(i, pad));
  }
  EXPECT_EQ(past.size(), 0u);
  EXPECT_LT(held(future), 3 * pad);
  for (std::int64_t i = 1; i <= 40; ++i) {
    std::optional<Restored> redone = step(past, future, false, now);
    ASSERT_TRUE(redone) << i;
    now = serialize(construction_state(redone->model, redone->keys));
    ASSERT_EQ(now, state(i, pad));
  }
  // The byte limit counts the states the entries stand for, not the patches.
  EXPECT_EQ(entry_size(past.at(0)), state(0, pad).size());
}

TEST(History, AHistoryOfWholeStatesStepsAsBefore) {
  // Earlier builds wrote every entry whole.
  Value past = Value::list(), future = Value::list();
  for (std::int64_t i = 0; i < 5; ++i) past.push(Value::bytes(state(i, 3000)));
  EXPECT_EQ(sound_history(past), past);
  std::string now = state(5, 3000);
  for (std::int64_t i = 4; i >= 0; --i) {
    std::optional<Restored> undone = step(past, future, true, now);
    ASSERT_TRUE(undone);
    now = serialize(construction_state(undone->model, undone->keys));
    ASSERT_EQ(now, state(i, 3000));
  }
  // What undo left behind for redo is held as patches.
  EXPECT_TRUE(future.at(0).is_map());
  for (std::int64_t i = 1; i <= 5; ++i)
    ASSERT_EQ(entry(future, std::size_t(5 - i)), state(i, 3000));
}

TEST(History, SoundHistoryDropsAPatchWhoseBaseIsGone) {
  Value past = Value::list(), future = Value::list();
  for (std::int64_t i = 0; i < 4; ++i)
    record_change(past, future, state(i, 3000), state(i + 1, 3000));
  ASSERT_TRUE(past.at(1).is_map());
  EXPECT_EQ(sound_history(past), past);
  // Entry 2 broken: entries 0 and 1 leaned on it and go; the newer ones stay.
  Value broken = past.with_at(2, Value::bytes("\x07garbage"));
  EXPECT_EQ(sound_history(broken), Value::list({past.at(3)}));
  // A patch at the end leans on nothing.
  Value tail = Value::list({past.at(0)});
  EXPECT_EQ(sound_history(tail), Value::list());
  // A patch that makes other bytes than its hash says.
  Value lying = past.with_at(2, past.at(2).with("hash", 1));
  EXPECT_EQ(sound_history(lying).size(), 1u);
  // Stepping back onto it lets it go with what leans on it, and undo is not left stuck.
  Value future_of_lying = Value::list();
  ASSERT_TRUE(step(lying, future_of_lying, true, state(4, 3000)));
  EXPECT_EQ(lying.size(), 0u);
  EXPECT_FALSE(step(lying, future_of_lying, true, state(3, 3000)));
}

TEST(History, SoundHistoryKeepsOnlyBoards) {
  Value mixed =
      Value::list({Value::bytes(state(1)), Value("text"), Value::bytes(""),
                   Value::bytes(serialize(Value::map({{"roots", 1}}))), Value::bytes(state(2))});
  EXPECT_EQ(sound_history(mixed), Value::list({Value::bytes(state(1)), Value::bytes(state(2))}));
  EXPECT_EQ(sound_history(Value("not a list")), Value::list());
}

}  // namespace
}  // namespace tabrilo
