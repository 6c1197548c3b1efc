// hash.cpp: structural content hash with xxHash, memoized per container.
#include "value/hash.h"

#include <cstring>
#include <string>

#ifndef XXH_INLINE_ALL
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>

namespace tabrilo {

namespace {

void put_u64(std::string& buf, std::uint64_t u) {
  for (int i = 0; i < 8; ++i) buf.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
}

void put_real(std::string& buf, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  put_u64(buf, bits);
}

std::uint64_t finish(const std::string& buf) {
  std::uint64_t h = XXH3_64bits(buf.data(), buf.size());
  return h == 0 ? 1 : h;  // 0 marks "not yet computed" in the memo
}

void put_key(std::string& buf, const Key& k) {
  if (k.is_int()) {
    buf.push_back('i');
    put_u64(buf, static_cast<std::uint64_t>(k.as_int()));
  } else {
    buf.push_back('s');
    put_u64(buf, k.as_string().size());
    buf.append(k.as_string());
  }
}

}  // namespace

std::uint64_t content_hash(const Value& v) {
  const Value::Heap* heap = v.heap();
  if (heap) {
    std::uint64_t memo = heap->hash.load(std::memory_order_relaxed);
    if (memo != 0) return memo;
  }
  std::string buf;
  buf.push_back(static_cast<char>(v.kind()));
  switch (v.kind()) {
    case Kind::empty: break;
    case Kind::boolean: buf.push_back(v.as_bool() ? 1 : 0); break;
    case Kind::integer: put_u64(buf, static_cast<std::uint64_t>(v.as_int())); break;
    case Kind::real: put_real(buf, v.as_real()); break;
    case Kind::color: {
      Color c = v.as_color();
      for (double d : {c.r, c.g, c.b, c.a}) put_real(buf, d);
      break;
    }
    case Kind::vec2: {
      Vec2 p = v.as_vec2();
      for (double d : {p.x, p.y}) put_real(buf, d);
      break;
    }
    case Kind::rect: {
      Rect r = v.as_rect();
      for (double d : {r.x, r.y, r.w, r.h}) put_real(buf, d);
      break;
    }
    case Kind::string:
    case Kind::bytes: buf.append(heap->text); break;
    case Kind::list:
      buf.reserve(1 + 8 * (v.size() + 1));
      put_u64(buf, v.size());
      for (const Value& item : v.items()) put_u64(buf, content_hash(item));
      break;
    case Kind::map:
      put_u64(buf, v.size());
      for (const MapEntry& e : v.entries()) {
        put_key(buf, e.key);
        put_u64(buf, content_hash(e.value));
      }
      break;
  }
  std::uint64_t h = finish(buf);
  if (heap) heap->hash.store(h, std::memory_order_relaxed);
  return h;
}

}  // namespace tabrilo
