// proposal_nodes.cpp: finding a node in a tree by id and setting one key on it.
#include "admission/proposal.h"
#include "model/nodes.h"

namespace tabrilo {

Value find_node(const Value& n, std::int64_t id) {
  if (!n.is_map()) return Value();
  if (node_id(n) == id) return n;
  for (const Value& p : n.get("parts").items()) {
    Value found = find_node(p.get("node"), id);
    if (found.present()) return found;
  }
  return Value();
}

namespace {

// Sets the key on the node of this id inside n, copying the path to it; false when n holds
// no such node (n is then untouched).
bool set_within(Value& n, std::int64_t id, std::string_view key, const Value& value) {
  if (!n.is_map()) return false;
  if (node_id(n) == id) return n.set(Key(key), value);
  const Value& parts = n.get("parts");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!find_node(parts.at(i).get("node"), id).present()) continue;
    Value part = parts.at(i).get("node");
    set_within(part, id, key, value);
    n.set("parts", parts.with_at(i, parts.at(i).with("node", std::move(part))));
    return true;
  }
  return false;
}

}  // namespace

Value with_property(const Value& n, std::int64_t id, std::string_view key, const Value& value) {
  Value out = n;
  set_within(out, id, key, value);
  return out;
}

}  // namespace tabrilo
