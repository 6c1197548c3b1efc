// serialize.h: the deterministic binary encoding of a `Value` and its guarded decoder.
//
// Encoding: one tag byte per value, then its payload. Integers are zig-zag LEB128;
// reals are their 8 IEEE bytes, little-endian; strings and byte strings a length and
// the bytes; lists and maps a count and their elements (a map entry is its key, as an
// integer or string value, then its value). Equal values give equal bytes.
//
// The decoder reads outside input (progress files, share codes): it checks every length
// against what remains, bounds nesting and the total element count, and refuses unknown
// tags, overlong integers, duplicate map keys and trailing bytes with a failure value.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "value/value.h"

namespace tabrilo {

// The bytes of v.
std::string serialize(const Value& v);
// Appends the bytes of v to out.
void serialize_into(const Value& v, std::string& out);
// The number of bytes `serialize(v)` gives, found without writing them: a large record
// can be serialized into a buffer of exactly its size instead of one grown by doubling.
std::size_t serialized_size(const Value& v);
// Serializes v in pieces of about `piece` bytes handed to `sink` in order (a longer byte
// string as a piece of its own), so that a large record goes to the disk without its
// whole encoding in memory; the pieces joined are `serialize(v)`. False as soon as `sink`
// answers false, which ends it.
bool serialize_pieces(const Value& v, std::size_t piece,
                      const std::function<bool(std::string_view)>& sink);
// The bytes of the list whose items serialize to `items`: the same as serializing the
// list, without serializing again an item whose bytes are at hand.
std::string serialize_list(std::initializer_list<std::string_view> items);

struct DecodeLimits {
  std::size_t max_depth = 256;           // containers nested deeper are refused
  std::size_t max_elements = 1u << 24;   // values in all, counted as they are read
};

struct Decoded {
  Value value;        // the decoded value; empty on failure
  std::string error;  // what was wrong and at which byte; empty on success
  bool ok() const { return error.empty(); }
};

Decoded deserialize(std::string_view bytes, DecodeLimits limits = {});

}  // namespace tabrilo
