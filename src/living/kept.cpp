// kept.cpp: kept things in the tray follow their twins in the world after a commit.
#include <cstdint>
#include <utility>
#include <vector>

#include "living/living.h"
#include "living/support.h"
#include "model/materials.h"
#include "model/toy_model.h"

namespace tabrilo {

using namespace living;

namespace {

void collect_twins(const Value& n, std::vector<std::int64_t>& out) {
  if (std::int64_t t = n.get("twin").as_int()) {
    bool seen = false;
    for (std::int64_t o : out) seen = seen || o == t;
    if (!seen) out.push_back(t);
  }
  for (const Value& p : n.get("parts").items()) collect_twins(node_of(p), out);
}

// The first node of the world carrying the twin number: blocks in order, each with its
// enclosing nodes outermost first.
Value world_member(const Value& cells, std::int64_t twin) {
  for (const Value& b : cells.items()) {
    for (const Value& holder : b.get("within").items())
      if (holder.get("twin").as_int() == twin) return holder;
    if (node_of(b).get("twin").as_int() == twin) return node_of(b);
  }
  return Value();
}

}  // namespace

Value Living::kept(const Model& model, const Value& keys, Counter& counter) {
  std::vector<std::int64_t> twins;
  for (const MapEntry& e : keys.entries())
    if (is_group(e.value)) collect_twins(e.value, twins);
  if (twins.empty()) return keys;

  Value world = cells(model.roots);
  std::vector<std::pair<std::int64_t, Value>> members;
  for (std::int64_t t : twins) {
    Value member = world_member(world, t);
    // A kept thing holds the world's own ids, and `alike` leaves the node of the source's
    // id as it is; a source under an id no node has makes every member follow.
    if (member.present()) members.emplace_back(t, member.with("id", -1));
  }

  Value out = keys;
  for (const MapEntry& e : keys.entries()) {
    if (!is_group(e.value)) continue;
    Value key = e.value;
    for (const auto& [twin, member] : members) {
      Value mine = twin_in(key, twin);
      if (mine.present() && look(mine) != look(member)) key = alike(key, member, counter);
    }
    if (!key.same_storage(e.value)) out.set(e.key, std::move(key));
  }
  return out;
}

}  // namespace tabrilo
