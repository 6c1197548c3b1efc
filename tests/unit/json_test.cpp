// JSON import keeps document order and number kinds; export writes every kind.
#include "value/json.h"

#include <gtest/gtest.h>

namespace tabrilo {
namespace {

// The keys run z, e, a because that is neither alphabetical order nor its reverse, so a parser
// that sorts its members fails here.
TEST(Json, ObjectsKeepDocumentOrder) {
  ParsedJson p = parse_json(R"({"z": 1, "e": 2, "a": 3})");
  ASSERT_TRUE(p.ok()) << p.error;
  ASSERT_EQ(p.value.size(), 3u);
  EXPECT_EQ(p.value.entries()[0].key.as_string(), "z");
  EXPECT_EQ(p.value.entries()[1].key.as_string(), "e");
  EXPECT_EQ(p.value.entries()[2].key.as_string(), "a");
}

TEST(Json, NumbersKeepTheirKindAndNestedShapesConvert) {
  // "r" has no fraction yet must stay real, and "big" is 2^64 - 1, beyond a signed 64-bit integer,
  // so it must come back as a real and not wrap.
  ParsedJson p = parse_json(R"({"n": 3, "neg": -4, "r": 2.0, "big": 18446744073709551615,
                               "list": [true, null, "s", [], {}]})");
  ASSERT_TRUE(p.ok()) << p.error;
  const Value& v = p.value;
  EXPECT_TRUE(v.get("n").is_int());
  EXPECT_EQ(v.get("neg").as_int(), -4);
  EXPECT_TRUE(v.get("r").is_real());
  EXPECT_TRUE(v.get("big").is_real());
  EXPECT_EQ(v.get("list"),
            Value::list({true, Value(), Value("s"), Value::list(), Value::map()}));
}

TEST(Json, RefusesBrokenAndTooDeepDocuments) {
  EXPECT_FALSE(parse_json("{\"a\": ").ok());
  EXPECT_FALSE(parse_json("").ok());
  EXPECT_FALSE(parse_json("[1] [2]").ok());
  // The brackets balance, so nesting depth is the sole ground for refusal; the refused document
  // must also leave an empty value behind.
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  ParsedJson p = parse_json(deep);
  EXPECT_FALSE(p.ok());
  EXPECT_TRUE(p.value.is_empty());
  // The limit is inclusive: three arrays around a number pass at 3, a fourth does not.
  EXPECT_TRUE(parse_json("[[[1]]]", 3).ok());
  EXPECT_FALSE(parse_json("[[[[1]]]]", 3).ok());
}

TEST(Json, ExportWritesEveryKind) {
  // JSON has no integer keys, bytes or colours, so key 3 turns into the string "3", "foo" into
  // base64, and a colour or rect into four reals, whole ones written as 1.0.
  Value v = Value::map({{"folded", Value::map({{3, true}})},
                        {"c", Color{1, 0.5, 0, 1}},
                        {"r", Rect{1, 2, 3, 4}},
                        {"b", Value::bytes("foo")},
                        {"none", Value()}});
  EXPECT_EQ(to_json(v).dump(),
            R"({"folded":{"3":true},"c":[1.0,0.5,0.0,1.0],"r":[1.0,2.0,3.0,4.0],"b":"Zm9v","none":null})");
}

}  // namespace
}  // namespace tabrilo
