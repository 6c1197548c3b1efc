// crowded.h: progress as a long game leaves it, for the benchmarks of saving, start-up
// and memory: boards of many small constructions, every mode with a full undo history;
// and a data directory on the real disk.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "model/toy_model.h"
#include "session/construction_session.h"
#include "session/history.h"
#include "value/serialize.h"

namespace tabrilo {

// A board of `roots` values from 1 to `top`, five to a row, each shown closed.
inline Model busy_board(int roots, int top = 9) {
  Model m;
  Counter c{1};
  for (int i = 0; i < roots; ++i) {
    Value n = value_node(Relation::rational(1 + i % top), c);
    if (is_group(n)) m.folded.set(node_id(n), true);
    m.roots.push(placed_node(n, Vec2{-6.0 + 3.0 * (i % 5), 1.0 + 2.5 * (i / 5)}));
  }
  m.next_id = c.next;
  refresh_observations(m);
  return m;
}

// Fills the current mode with a busy board and a full history of it, and saves.
inline void fill(Session& s, int roots, int top = 9) {
  s.model = busy_board(roots, top);
  Value past = Value::list();
  for (std::size_t i = 0; i < HISTORY_LIMIT; ++i) {
    Model m = s.model;
    m.next_id += static_cast<std::int64_t>(i);
    past.push(Value::bytes(serialize(construction_state(m, s.merged_keys()))));
  }
  s.past = past;
  s.save();
}

// Every mode of `others` remembered with a full history of four constructions, then the
// sandbox, entered last, with `roots` small values from 1 to 4 and a full history.
inline void crowd(Session& s, const std::vector<std::string>& others, int roots) {
  for (const std::string& mode : others) {
    s.enter(mode);
    fill(s, 4);
  }
  s.enter("sandbox");
  fill(s, roots, 4);
}

// A data directory on the real disk, removed at the end.
struct DiskDir {
  std::string path;
  DiskDir() {
    char name[] = "/tmp/tabrilo-bench-XXXXXX";
    path = mkdtemp(name) ? name : "";
  }
  ~DiskDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  DiskDir(const DiskDir&) = delete;
  DiskDir& operator=(const DiskDir&) = delete;
  // The bytes of every file in it.
  std::size_t bytes() const {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(path))
      if (e.is_regular_file()) n += e.file_size();
    return n;
  }
};

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace tabrilo
