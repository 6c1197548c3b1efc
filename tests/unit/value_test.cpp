// Value: accessors that never fail, copy-on-write sharing, deep equality.
#include "value/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "value/hash.h"

namespace tabrilo {
namespace {

// Checks that reading a Value never fails, that copies share storage until one is edited, and that
// equality and content hashes depend on content alone. The tests build nested maps and lists, with
// this helper supplying the innermost map, then read them through chained get and at calls or
// change them through edit and edit_at. Those two return pointers into the value being edited, so
// a write at the end of a chain lands in that value and must not reach its copies.
Value node(int id) { return Value::map({{"id", id}, {"color", Color{1, 0, 0, 1}}}); }

TEST(Value, AccessorsAnswerTheFallbackOnAWrongKindOrAMissingKey) {
  Value s("five");
  EXPECT_EQ(s.as_int(7), 7);
  EXPECT_EQ(s.as_bool(true), true);
  EXPECT_EQ(s.size(), 0u);
  EXPECT_TRUE(s.get("id").is_empty());
  EXPECT_TRUE(s.at(3).is_empty());
  EXPECT_EQ(Value(3).as_string("none"), "none");
  EXPECT_EQ(Value(3).as_number(), 3.0);
  // Number conversion goes one way only: the integer 3 reads as 3.0 above, while 2.5 is not
  // truncated to 2 but answers the fallback.
  EXPECT_EQ(Value(2.5).as_int(-1), -1);

  Value m = node(4);
  EXPECT_EQ(m.get("id").as_int(), 4);
  // "parts" is absent, so each later step reads from an empty value and the chain needs no check
  // in between.
  EXPECT_TRUE(m.get("parts").at(0).get("node").get("id").is_empty());
  EXPECT_TRUE(m.get(4).is_empty()) << "an integer key never matches a string key";
  EXPECT_FALSE(m.has("law"));
  EXPECT_TRUE(Value::list({1, 2}).get("id").is_empty());
}

TEST(Value, MapsKeepInsertionOrderAndReplaceInPlace) {
  Value m;
  EXPECT_TRUE(m.set("z", 1));
  m.set("e", 2);
  m.set("a", 3);
  // Setting a key that is already there must keep its place: "e" stays at index 1 with 20, and the
  // size stays 3.
  m.set("e", 20);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m.entries()[0].key.as_string(), "z");
  EXPECT_EQ(m.entries()[1].key.as_string(), "e");
  EXPECT_EQ(m.entries()[1].value.as_int(), 20);
  EXPECT_EQ(m.entries()[2].key.as_string(), "a");
  EXPECT_TRUE(m.erase("z"));
  EXPECT_FALSE(m.erase("z"));
  EXPECT_EQ(m.entries()[0].key.as_string(), "e");

  Value ints = Value::map({{5, "five"}, {-1, "hole"}, {0, "constant"}});
  EXPECT_EQ(ints.get(-1).as_string(), "hole");
  EXPECT_EQ(ints.get(Key(0)).as_string(), "constant");
  EXPECT_TRUE(ints.get("5").is_empty());
}

TEST(Value, EditsOfTheWrongKindChangeNothing) {
  Value i(3);
  EXPECT_FALSE(i.set("a", 1));
  EXPECT_FALSE(i.push(1));
  EXPECT_EQ(i, Value(3));
  Value l = Value::list({1});
  EXPECT_FALSE(l.set_at(5, 2));
  EXPECT_FALSE(l.erase_at(1));
  // For insert_at an index equal to the size is valid and appends, although erase_at and set_at
  // refuse it or anything past it. The list goes from [1] to [1, 2] and then to [0, 1, 2].
  EXPECT_TRUE(l.insert_at(1, 2));
  EXPECT_TRUE(l.insert_at(0, 0));
  EXPECT_EQ(l, Value::list({0, 1, 2}));
  EXPECT_EQ(l.edit_at(3), nullptr);
  EXPECT_EQ(node(1).edit("parts"), nullptr);
}

TEST(Value, CopiesShareStorageUntilOneIsEdited) {
  Value parts;
  for (int i = 0; i < 4; ++i) parts.push(Value::map({{"node", node(i)}, {"pos", Vec2{1.0 * i, 0}}}));
  Value group = Value::map({{"id", 9}, {"parts", parts}});

  Value copy = group;
  EXPECT_TRUE(copy.same_storage(group));
  // The write must detach every level on the path (root, parts list, part 2, its node) and leave
  // part 1 shared.
  copy.edit("parts")->edit_at(2)->edit("node")->set("id", 42);

  EXPECT_EQ(group.get("parts").at(2).get("node").get("id").as_int(), 2) << "the original is untouched";
  EXPECT_EQ(copy.get("parts").at(2).get("node").get("id").as_int(), 42);
  EXPECT_FALSE(copy.same_storage(group));
  EXPECT_TRUE(copy.get("parts").at(1).same_storage(group.get("parts").at(1)))
      << "siblings off the edited path stay shared";
  EXPECT_NE(copy, group);
}

TEST(Value, MovingAChildOverItsParentIsSafe) {
  Value v = Value::list({Value::list({Value("inner")})});
  // The source lives in storage that the destination owns, so assignment must take hold of the
  // child before letting the old list go.
  v = std::move(*v.edit_at(0));
  EXPECT_EQ(v, Value::list({Value("inner")}));
  Value w = Value::map({{"a", Value::map({{"b", 1}})}});
  w = w.get("a");
  EXPECT_EQ(w.get("b").as_int(), 1);
}

TEST(Value, EqualityIsDeepOrderedAndComparesRealsByBits) {
  EXPECT_EQ(node(1), node(1));
  EXPECT_NE(Value::map({{"a", 1}, {"b", 2}}), Value::map({{"b", 2}, {"a", 1}}));
  EXPECT_NE(Value(1), Value(1.0));
  // Ordinary double comparison would give the opposite here and for NaN: 0.0 == -0.0 is true and
  // NaN == NaN is false.
  EXPECT_NE(Value(0.0), Value(-0.0));
  double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Value(nan), Value(nan));
  EXPECT_NE(Value("ab"), Value::bytes("ab"));
  EXPECT_EQ(Value::list(), Value::list());
  EXPECT_NE(Value::list(), Value::map());
  EXPECT_NE(Value::list(), Value());
  EXPECT_NE(Value(Color{1, 0, 0, 1}), Value(Rect{1, 0, 0, 1}));
}

TEST(Value, LaterDuplicatesReplaceEarlierOnesInLargeMapsToo) {
  std::vector<MapEntry> entries;
  // Each key from 0 to 19 comes twice, with i and then i + 20. Key 3 first gets 3 and then 23, and
  // stays at index 3.
  for (int i = 0; i < 40; ++i) entries.push_back({Key(i % 20), Value(i)});
  Value m = Value::map(std::move(entries));
  ASSERT_EQ(m.size(), 20u);
  EXPECT_EQ(m.entries()[3].key.as_int(), 3);
  EXPECT_EQ(m.get(3).as_int(), 23);
}

TEST(ContentHash, FollowsContentNotStorage) {
  Value a = Value::map({{"id", 1}, {"parts", Value::list({node(2), node(3)})}});
  Value b = Value::map({{"id", 1}, {"parts", Value::list({node(2), node(3)})}});
  EXPECT_EQ(content_hash(a), content_hash(b));
  Value c = a;
  // The hash of the shared storage has already been taken, so this edit must not leave an old hash
  // on the list or the root above it.
  c.edit("parts")->edit_at(1)->set("id", 4);
  EXPECT_NE(content_hash(a), content_hash(c)) << "an edit below a memoized hash is seen";
  c.edit("parts")->edit_at(1)->set("id", 3);
  EXPECT_EQ(content_hash(a), content_hash(c));
  EXPECT_EQ(a, c);
  EXPECT_NE(content_hash(Value(1)), content_hash(Value(1.0)));
  EXPECT_NE(content_hash(Value::map({{1, 2}})), content_hash(Value::map({{"1", 2}})));
  EXPECT_NE(content_hash(Value::list({1, 2})), content_hash(Value::list({2, 1})));
}

}  // namespace
}  // namespace tabrilo

namespace tabrilo {
namespace {

Value fresh_list() { return Value::list({Value("a"), Value("b")}); }
Value fresh_map() { return Value::map({{"x", 1}, {"y", 2}}); }

TEST(Value, RangesOverTemporariesKeepTheirStorage) {
  std::string seen;
  // The loop does not promise to keep the temporary list itself alive, so what items() returns has
  // to hold the storage.
  for (const Value& v : fresh_list().items()) seen += v.as_string();
  for (const MapEntry& e : fresh_map().entries()) seen += e.key.as_string();
  EXPECT_EQ(seen, "abxy");
  EXPECT_EQ(fresh_list().items().size(), 2u);
  EXPECT_EQ(fresh_map().entries().back().value.as_int(), 2);
}

}  // namespace
}  // namespace tabrilo
