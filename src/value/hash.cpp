// hash.cpp: structural content hash with xxHash, memoized per container.
#include "value/hash.h"

#include <cstring>

#ifndef XXH_INLINE_ALL
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>

namespace tabrilo {

namespace {

// Little-endian words so that the hash is the same on every host.
struct Buffer {
  // The writers below do not check this bound. The largest content is a colour or rectangle in
  // `scalar_hash`: one kind byte and four doubles, 33 bytes.
  unsigned char bytes[64];
  std::size_t size = 0;
  void byte(unsigned char b) { bytes[size++] = b; }
  void u64(std::uint64_t u) {
    for (int i = 0; i < 8; ++i) bytes[size++] = static_cast<unsigned char>(u >> (8 * i));
  }
  void real(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    u64(bits);
  }
};

std::uint64_t nonzero(std::uint64_t h) { return h == 0 ? 1 : h; }  // 0 marks "not memoized"

// Gathers the input in a local buffer and hashes it in one call; only a long input pays
// for xxHash's streaming state. Both give the same digest.
class Stream {
 public:
  // The buffer serves until a piece would overflow it: with 500 bytes held, 20 more start the
  // stream. What was held goes in first, to keep the byte order, and the buffer is not used again.
  void add(const void* p, std::size_t n) {
    if (!streaming_ && used_ + n <= sizeof buffer_) {
      std::memcpy(buffer_ + used_, p, n);
      used_ += n;
      return;
    }
    if (!streaming_) {
      XXH3_64bits_reset(&state_);
      XXH3_64bits_update(&state_, buffer_, used_);
      streaming_ = true;
    }
    XXH3_64bits_update(&state_, p, n);
  }
  void add(const Buffer& b) { add(b.bytes, b.size); }
  std::uint64_t digest() {
    return nonzero(streaming_ ? XXH3_64bits_digest(&state_) : XXH3_64bits(buffer_, used_));
  }

 private:
  unsigned char buffer_[512];
  std::size_t used_ = 0;
  bool streaming_ = false;
  XXH3_state_t state_;
};

std::uint64_t scalar_hash(const Value& v) {
  Buffer b;
  // The kind goes first so that equal payloads still differ: integer 0 and real 0.0 are both eight
  // zero bytes.
  b.byte(static_cast<unsigned char>(v.kind()));
  switch (v.kind()) {
    case Kind::boolean:
      b.byte(v.as_bool() ? 1 : 0);
      break;
    case Kind::integer:
      b.u64(static_cast<std::uint64_t>(v.as_int()));
      break;
    case Kind::real:
      // The bit pattern is hashed, not the numeric value, so 0.0 and -0.0 give different input.
      b.real(v.as_real());
      break;
    case Kind::color: {
      Color c = v.as_color();
      for (double d : {c.r, c.g, c.b, c.a}) b.real(d);
      break;
    }
    case Kind::vec2: {
      Vec2 p = v.as_vec2();
      for (double d : {p.x, p.y}) b.real(d);
      break;
    }
    case Kind::rect: {
      Rect r = v.as_rect();
      for (double d : {r.x, r.y, r.w, r.h}) b.real(d);
      break;
    }
    default:
      break;
  }
  return nonzero(XXH3_64bits(b.bytes, b.size));
}

}  // namespace

std::uint64_t content_hash(const Value& v) {
  const Value::Heap* heap = v.heap();
  if (!heap) return scalar_hash(v);
  // Relaxed order is enough: threads that race here compute the same number from the same content,
  // and the memo publishes no other data.
  std::uint64_t memo = heap->hash.load(std::memory_order_relaxed);
  if (memo != 0) return memo;
  Stream s;
  Buffer head;
  head.byte(static_cast<unsigned char>(v.kind()));
  if (v.is_string() || v.is_bytes()) {
    // Sizes go in ahead of the content, here and for containers and text keys, so that the end of
    // one part cannot be taken for the start of the next.
    head.u64(heap->text().size());
    s.add(head);
    s.add(heap->text().data(), heap->text().size());
  } else if (v.is_list()) {
    head.u64(v.size());
    s.add(head);
    for (const Value& item : v.items()) {
      Buffer b;
      b.u64(content_hash(item));
      s.add(b);
    }
  } else {
    head.u64(v.size());
    s.add(head);
    // Entries count in the order `entries()` gives them, so the same pairs in another order are
    // different input.
    for (const MapEntry& e : v.entries()) {
      Buffer b;
      if (e.key.is_int()) {
        // The letter keeps an integer key apart from a text key.
        b.byte('i');
        b.u64(static_cast<std::uint64_t>(e.key.as_int()));
        s.add(b);
      } else {
        b.byte('s');
        b.u64(e.key.as_string().size());
        s.add(b);
        s.add(e.key.as_string().data(), e.key.as_string().size());
      }
      Buffer h;
      h.u64(content_hash(e.value));
      s.add(h);
    }
  }
  std::uint64_t h = s.digest();
  heap->hash.store(h, std::memory_order_relaxed);
  return h;
}

// Unlike `content_hash` this may return 0, since no memo depends on it.
std::uint64_t bytes_hash(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

struct BytesHasher::State {
  XXH3_state_t xxh;
};

BytesHasher::BytesHasher() : state_(new State) { XXH3_64bits_reset(&state_->xxh); }
BytesHasher::~BytesHasher() { delete state_; }
// The split leaves no trace: "ab" then "c" gives the digest of "abc".
void BytesHasher::add(std::string_view piece) {
  XXH3_64bits_update(&state_->xxh, piece.data(), piece.size());
}
std::uint64_t BytesHasher::digest() const { return XXH3_64bits_digest(&state_->xxh); }

}  // namespace tabrilo
