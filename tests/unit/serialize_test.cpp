// The binary encoding: round trips keep equality and bytes; the decoder refuses every
// malformed input with a failure value.
#include "value/serialize.h"

#include <gtest/gtest.h>

#include <limits>

#include "value/hash.h"

namespace tabrilo {
namespace {

// The position of an entry matters as well as its kind: the round-trip test reads entry 14,
// "folded", by index, so a new entry put before it moves that index. The NaN is there because the
// round trip compares with ==, which holds only if Value equality treats a NaN as equal to a NaN.
Value every_kind() {
  return Value::map({
      {"empty", Value()},
      {"yes", true},
      {"no", false},
      {"small", -3},
      {"min", std::numeric_limits<std::int64_t>::min()},
      {"max", std::numeric_limits<std::int64_t>::max()},
      {"real", -0.0},
      {"nan", std::numeric_limits<double>::quiet_NaN()},
      {"text", "7 × 8 − 1"},
      {"bytes", Value::bytes(std::string("\0\xff\x01", 3))},
      {"color", Color{0.5, 0.25, 1, 0.75}},
      {"vec", Vec2{-1.5, 2}},
      {"rect", Rect{0, 1, 2, 3}},
      {"empties", Value::list({Value::list(), Value::map(), Value(""), Value::bytes("")})},
      {"folded", Value::map({{0, false}, {17, true}, {-1, Value::list({1, 2})}})},
      {"nested", Value::list({Value::map({{"parts", Value::list({Value::map({{"id", 1}})})}})})},
  });
}

TEST(Serialize, RoundTripKeepsEqualityAndBytes) {
  Value v = every_kind();
  std::string bytes = serialize(v);
  Decoded d = deserialize(bytes);
  ASSERT_TRUE(d.ok()) << d.error;
  EXPECT_EQ(d.value, v);
  EXPECT_EQ(serialize(d.value), bytes);
  // Entry 14 is "folded" and its second entry has the key 17. Reading both by index also needs the
  // decoder to keep entries in the order they were written.
  EXPECT_EQ(d.value.entries()[14].value.entries()[1].key.as_int(), 17) << "integer keys stay integers";
}

TEST(Serialize, SizeIsFoundWithoutWriting) {
  // Every kind, and lengths, counts and keys on both sides of a varint's byte boundaries.
  Value long_ones = Value::map({{63, std::string(127, 'a')},
                                {64, Value::bytes(std::string(128, 'b'))},
                                {-65, std::int64_t(1) << 40},
                                {std::string(300, 'k'), Value::list(std::vector<Value>(130, 1))}});
  // The string of 127 has a length that fits the seven payload bits of one varint byte and the
  // byte string of 128 needs two bytes, so a size that assumed a fixed length prefix would be off
  // for one of them.
  for (const Value& v : {every_kind(), long_ones, Value(), Value::map()})
    EXPECT_EQ(serialized_size(v), serialize(v).size());
}

TEST(Serialize, InPiecesJoinedTheBytesAreTheSame) {
  // Long strings and byte strings among small values, deep and shallow.
  Value big = Value::list(
      {every_kind(), Value::bytes(std::string(3000, 'b')), std::string(500, 's'),
       Value::map(
           {{"past", Value::list({Value::bytes(std::string(900, 'p')), Value::bytes("q")})}})});
  for (const Value& v : {every_kind(), big, Value()}) {
    const std::string whole = serialize(v);
    for (std::size_t piece : {1, 7, 64, 1000, 100000}) {
      std::string joined;
      std::size_t calls = 0;
      // The hash is fed the same pieces as the joined string, so its digest has to depend on the
      // bytes and not on where they were cut.
      BytesHasher hash;
      EXPECT_TRUE(serialize_pieces(v, piece, [&](std::string_view p) {
        joined.append(p);
        hash.add(p);
        ++calls;
        return true;
      }));
      EXPECT_EQ(joined, whole) << piece;
      EXPECT_EQ(hash.digest(), bytes_hash(whole)) << piece;
      // Bytes that fit one piece must arrive in a single call. The big value holds over 4400 bytes
      // of text alone, so for it just the piece size 100000 gets here.
      if (piece >= whole.size()) {
        EXPECT_EQ(calls, 1u) << piece;
      }
    }
  }
  // A sink that refuses ends it.
  std::size_t calls = 0;
  // The first call gives 1 < 2 and goes on, the second gives 2 < 2 and refuses. The count staying
  // at 2 shows that the sink is not called again after it returned false.
  EXPECT_FALSE(serialize_pieces(big, 64, [&](std::string_view) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2u);
}

// The items are handed over already encoded, so the list can be put together from their bytes
// without decoding them; the empty list must match too.
TEST(Serialize, AListOfSerializedItemsIsTheSerializedList) {
  EXPECT_EQ(serialize_list({}), serialize(Value::list()));
  EXPECT_EQ(serialize_list({serialize(every_kind()), serialize(Value("a"))}),
            serialize(Value::list({every_kind(), "a"})));
}

TEST(Serialize, EqualValuesGiveEqualBytesAndUnequalOnesDiffer) {
  Value a = every_kind();
  Value b = every_kind();
  EXPECT_EQ(serialize(a), serialize(b));
  b.set("small", -4);
  EXPECT_NE(serialize(a), serialize(b));
  // The same two entries in another order are different bytes, so entry order is part of the
  // encoding.
  EXPECT_NE(serialize(Value::map({{"a", 1}, {"b", 2}})), serialize(Value::map({{"b", 2}, {"a", 1}})));
  // The two zeros compare equal as doubles, but the encoding has to keep the sign.
  EXPECT_NE(serialize(Value(0.0)), serialize(Value(-0.0)));
}

// Built from integers so that a zero byte is kept as data, where a string literal read as a C
// string would end at it.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

// `error` is a fragment looked for inside the decoder's message, not the whole message, so wording
// around it may change.
struct Malformed {
  const char* what;
  std::string input;
  const char* error;
};

TEST(Deserialize, RefusesMalformedInput) {
  std::string deep(300, '\x0a');  // lists of one, nested 300 deep
  // Puts a count of one behind each list tag: position 1, then 3, then 5, which gives 0a 01 0a 01
  // and so on. The innermost list promises an element that is not there, so the expected error
  // also shows that depth is refused before the end of input is reached.
  for (int i = 0; i < 300; ++i) deep.insert(deep.begin() + 2 * i + 1, '\x01');
  const Malformed cases[] = {
      {"nothing at all", "", "truncated"},
      {"truncated real", bytes({0x04, 1, 2, 3}), "truncated"},
      {"truncated list", bytes({0x0a, 2, 0x02, 0x0a}), "truncated"},
      {"unknown tag", bytes({0x0c}), "unknown tag"},
      {"unknown tag inside", bytes({0x0a, 1, 0xff}), "unknown tag"},
      {"string longer than input", bytes({0x05, 0x7f, 'a'}), "length beyond"},
      {"huge count", bytes({0x0a, 0xff, 0xff, 0xff, 0xff, 0x0f}), "length beyond"},
      {"trailing bytes", bytes({0x02, 0x02}), "trailing"},
      {"overlong integer", bytes({0x03, 0x80, 0x00}), "overlong"},
      {"integer over 64 bits", bytes({0x03, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02}),
       "out of range"},
      {"map key of a wrong kind", bytes({0x0b, 1, 0x02, 0x02}), "map key"},
      {"duplicate map key", bytes({0x0b, 2, 0x05, 1, 'a', 0x02, 0x05, 1, 'a', 0x01}), "duplicate"},
      {"nesting too deep", deep, "nesting deeper"},
  };
  for (const Malformed& c : cases) {
    Decoded d = deserialize(c.input);
    EXPECT_FALSE(d.ok()) << c.what;
    // A refused input must leave an empty value, not the part that was decoded before the error.
    EXPECT_TRUE(d.value.is_empty()) << c.what;
    EXPECT_NE(d.error.find(c.error), std::string::npos) << c.what << ": " << d.error;
  }
}

// The list counts as an element along with its 100 integers, 101 in total, so a limit of 101
// accepts it and a limit of 100 does not. The depth limit of 8 plays no part here.
TEST(Deserialize, BoundsTheTotalElementCount) {
  Value big;
  for (int i = 0; i < 100; ++i) big.push(i);
  std::string b = serialize(big);
  EXPECT_TRUE(deserialize(b, {.max_depth = 8, .max_elements = 101}).ok());
  Decoded d = deserialize(b, {.max_depth = 8, .max_elements = 100});
  EXPECT_FALSE(d.ok());
  EXPECT_NE(d.error.find("too many elements"), std::string::npos);
}

TEST(Deserialize, EveryTruncationOfAValidInputFails) {
  std::string b = serialize(every_kind());
  // Runs from the empty input to one byte short of the whole. A cut that decoded would mean that a
  // shortened file could pass for a complete one.
  for (std::size_t n = 0; n < b.size(); ++n) EXPECT_FALSE(deserialize(b.substr(0, n)).ok()) << n;
}

}  // namespace
}  // namespace tabrilo
