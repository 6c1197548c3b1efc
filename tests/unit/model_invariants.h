// model_invariants.h: what every accepted change must leave behind, as one assertion.
//
// Every group of the board passes `valid_inputs` and `valid_links`, no id appears twice
// anywhere on the board and each is below `next_id`, and `folded` names only groups that
// exist (or the key 0).
// Use it after each accept: EXPECT_TRUE(model_invariants(model)).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_set>

#include "model/toy_model.h"

namespace tabrilo::testing_support {

namespace detail {

inline void check_tree(const Value& n, std::unordered_set<std::int64_t>& ids,
                       std::unordered_set<std::int64_t>& groups, std::string& fault) {
  std::int64_t id = node_id(n);
  if (!ids.insert(id).second) fault += " id " + std::to_string(id) + " appears twice;";
  if (!is_group(n)) return;
  groups.insert(id);
  const Value& parts = n.get("parts");
  if (!valid_inputs(parts, n.get("inputs")))
    fault += " group " + std::to_string(id) + " fails valid_inputs;";
  if (!valid_links(parts, n.get("links")))
    fault += " group " + std::to_string(id) + " fails valid_links;";
  for (const Value& p : parts.items()) check_tree(p.get("node"), ids, groups, fault);
}

}  // namespace detail

inline ::testing::AssertionResult model_invariants(const Model& model) {
  std::unordered_set<std::int64_t> ids, groups;
  std::string fault;
  for (const Value& r : model.roots.items()) detail::check_tree(r.get("node"), ids, groups, fault);
  for (std::int64_t id : ids)
    if (id <= 0 || id >= model.next_id)
      fault += " id " + std::to_string(id) + " is outside 1.." +
               std::to_string(model.next_id - 1) + ";";
  for (const MapEntry& e : model.folded.entries()) {
    if (e.key.is_int() && e.key.as_int() == 0) continue;
    if (!e.key.is_int() || groups.count(e.key.as_int()) == 0)
      fault += " folded holds the stale entry " + std::to_string(e.key.as_int()) + ";";
  }
  if (fault.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "model invariants broken:" << fault;
}

}  // namespace tabrilo::testing_support
