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

std::string entry(const Value& list, std::size_t i) { return std::string(list.at(i).as_bytes()); }

TEST(History, KeepsTheMostRecentEntries) {
  Value past = Value::list(), future = Value::list();
  for (std::int64_t i = 0; i < 50; ++i) EXPECT_TRUE(record_change(past, future, state(i), state(i + 1)));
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

TEST(History, SoundHistoryKeepsOnlyBoards) {
  Value mixed = Value::list({Value::bytes(state(1)), Value("text"), Value::bytes(""),
                             Value::bytes(serialize(Value::map({{"roots", 1}}))),
                             Value::bytes(state(2))});
  EXPECT_EQ(sound_history(mixed), Value::list({Value::bytes(state(1)), Value::bytes(state(2))}));
  EXPECT_EQ(sound_history(Value("not a list")), Value::list());
}

}  // namespace
}  // namespace tabrilo
