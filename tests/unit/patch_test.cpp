// Patches: every edit rebuilds its target exactly and a small edit makes a small patch
// wherever it falls; a patch that does not fit its base, or its size, is refused.
#include "value/patch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tabrilo {
namespace {

std::string noise(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xff);
  return s;
}

TEST(Patch, RebuildsEveryTargetAndKeepsSmallEditsSmall) {
  const std::string base = noise(60000, 1);
  const std::string piece = noise(300, 2);
  struct Case {
    const char* name;
    std::string target;
    std::size_t at_most;  // bytes of patch; 0 for no bound
  };
  const Case cases[] = {
      {"the same", base, 16},
      {"empty target", "", 1},
      {"nothing shared", noise(5000, 3), 0},
      {"inserted at the start", piece + base, 400},
      {"inserted in the middle", base.substr(0, 31111) + piece + base.substr(31111), 400},
      {"appended", base + piece, 400},
      {"cut from the middle", base.substr(0, 20000) + base.substr(20300), 40},
      {"a byte changed", base.substr(0, 45000) + "!" + base.substr(45001), 40},
      {"a stretch moved", base.substr(40000) + base.substr(0, 40000), 40},
      {"repeated", base + base, 40},
  };
  for (const Case& c : cases) {
    const std::string patch = make_patch(base, c.target);
    EXPECT_EQ(apply_patch(base, patch, c.target.size()), c.target) << c.name;
    if (c.at_most > 0) {
      EXPECT_LE(patch.size(), c.at_most) << c.name;
    }
  }
  // An empty base can only be added to.
  const std::string from_nothing = make_patch("", piece);
  EXPECT_EQ(apply_patch("", from_nothing, piece.size()), piece);
}

TEST(Patch, RefusesAPatchThatDoesNotFit) {
  const std::string base = noise(4000, 4);
  const std::string target = base.substr(0, 1000) + "change" + base.substr(1000);
  const std::string patch = make_patch(base, target);
  EXPECT_FALSE(apply_patch(base, patch, target.size() + 1));  // another size
  EXPECT_FALSE(apply_patch(base, patch, target.size() - 1));
  EXPECT_FALSE(apply_patch(base.substr(0, 2000), patch, target.size()));  // a shorter base
  for (std::size_t cut = 1; cut < patch.size(); cut += 3)
    EXPECT_NE(apply_patch(base, patch.substr(0, cut), target.size()), target);
  EXPECT_FALSE(apply_patch(base, "\x03\xff", 10));  // a copy far past the base
  EXPECT_FALSE(apply_patch(base, "\x14zz", 10));    // more added bytes than the patch holds
  EXPECT_FALSE(apply_patch(base, std::string(11, '\xff'), 10));  // an endless number
  EXPECT_FALSE(apply_patch(base, std::string("\x03\x00", 2),
                           std::size_t(-1)));  // told a size it never makes
}

}  // namespace
}  // namespace tabrilo
