// hash.h: a stable content hash of a whole `Value`.
//
// The hash depends only on the content (never on addresses or the run), so it can key
// caches and fingerprints. It is structural: a container's hash is made of its children's
// hashes and memoized on the shared storage, so hashing a tree again after a small edit
// costs only the changed path. `bytes_hash` is the same kind of stable hash of raw bytes,
// for checksums of what goes to the disk.
#pragma once

#include <cstdint>
#include <string_view>

#include "value/value.h"

namespace tabrilo {

std::uint64_t content_hash(const Value& v);
std::uint64_t bytes_hash(std::string_view bytes);

// `bytes_hash` of bytes given in pieces, in order.
class BytesHasher {
 public:
  BytesHasher();
  ~BytesHasher();
  BytesHasher(const BytesHasher&) = delete;
  BytesHasher& operator=(const BytesHasher&) = delete;
  void add(std::string_view piece);
  std::uint64_t digest() const;

 private:
  struct State;
  State* state_;
};

}  // namespace tabrilo
