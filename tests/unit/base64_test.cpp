// Base64: the standard vectors, round trips and strict refusal.
#include "value/base64.h"

#include <gtest/gtest.h>

namespace tabrilo {
namespace {

// Checks that encoding and decoding undo each other on text and on all 256 byte values, and that
// decoding answers an empty optional for text the encoder would not write.
TEST(Base64, StandardVectorsBothWays) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, coded] : vectors) {
    EXPECT_EQ(base64_encode(plain), coded);
    EXPECT_EQ(base64_decode(coded), std::optional<std::string>(plain));
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(base64_decode(base64_encode(all)), all);
  // The bits split into 62, 63 and 60, so both + and / are used.
  EXPECT_EQ(base64_encode("\xfb\xff"), "+/8=");
}

TEST(Base64, RefusesWhatIsNotCanonical) {
  // Zh== would give the same f as Zg==, but its unused bits are not zero.
  for (const char* bad : {"Zg", "Zg=", "Zm9", "Z===", "====", "Zg==Zg==", "Zm9v\n", "Zm 9", "Zh==",
                          "Zm9=", "Zm-_", "Zm9v===="}) {
    EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace tabrilo
