// serialize.cpp: encoder and guarded decoder of the binary value format.
#include "value/serialize.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_set>

namespace tabrilo {

namespace {

// The writer, the size count and the reader share these numbers, and bytes already written depend
// on them. A boolean is all tag, with no payload; a map key reuses INTEGER or STRING.
enum Tag : std::uint8_t {
  EMPTY = 0x00,
  FALSE = 0x01,
  TRUE = 0x02,
  INTEGER = 0x03,
  REAL = 0x04,
  STRING = 0x05,
  BYTES = 0x06,
  COLOR = 0x07,
  VEC2 = 0x08,
  RECT = 0x09,
  LIST = 0x0a,
  MAP = 0x0b,
};

// Seven bits to a byte, lowest group first, with the high bit set while more follow: 300 becomes
// 0xac 0x02. Zero still takes one byte.
void put_varint(std::uint64_t u, std::string& out) {
  while (u >= 0x80) {
    out.push_back(static_cast<char>((u & 0x7f) | 0x80));
    u >>= 7;
  }
  out.push_back(static_cast<char>(u));
}

// Interleaves the signs so that small negatives stay short: 0, -1, 1, -2 become 0, 1, 2, 3. The
// left shift is done unsigned so it cannot overflow, and the right shift spreads the sign over all
// the bits.
std::uint64_t zigzag(std::int64_t i) {
  return (static_cast<std::uint64_t>(i) << 1) ^ static_cast<std::uint64_t>(i >> 63);
}

// The low bit holds the sign: 3 gives 1 ^ -1 = -2.
std::int64_t unzigzag(std::uint64_t u) {
  return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
}

// Reals are written little-endian; every host the game runs on is (x86-64, wasm, arm64).
static_assert(std::endian::native == std::endian::little);

void put_real(double d, std::string& out) {
  char bits[sizeof d];
  std::memcpy(bits, &d, sizeof d);
  out.append(bits, sizeof bits);
}

// The length counts bytes, not characters, and precedes the text, so the text may hold any byte,
// zero included.
void put_text(std::uint8_t tag, std::string_view text, std::string& out) {
  out.push_back(static_cast<char>(tag));
  put_varint(text.size(), out);
  out.append(text);
}

void put_key(const Key& k, std::string& out) {
  if (k.is_int()) {
    out.push_back(static_cast<char>(INTEGER));
    put_varint(zigzag(k.as_int()), out);
  } else {
    put_text(STRING, k.as_string(), out);
  }
}

void put_reals(std::uint8_t tag, std::initializer_list<double> reals, std::string& out) {
  out.push_back(static_cast<char>(tag));
  for (double d : reals) put_real(d, out);
}

// Distinct keys of one map being read, so that a huge map costs linear time.
class KeySet {
 public:
  // Holds a reference to the vector the caller is still filling, so that vector must outlive the
  // set, and each accepted key must be appended before the next `insert`.
  explicit KeySet(const std::vector<MapEntry>& entries) : entries_(entries) {}
  // Small maps (the common case) search the entries read so far; large ones hash.
  bool insert(const Key& key) {
    // Nothing is recorded on this path; the entries themselves are the record.
    if (entries_.size() < 16) {
      for (const MapEntry& e : entries_)
        if (e.key == key) return false;
      return true;
    }
    // At the seventeenth key the set is still empty, so the sixteen entries already read are put
    // in first. From then on each key adds itself.
    if (keys_.empty())
      for (const MapEntry& e : entries_) insert_code(e.key);
    return insert_code(key);
  }

 private:
  bool insert_code(const Key& key) {
    // The prefix keeps integer 1 ("i1") apart from the text "1" ("s1").
    std::string code = key.is_int() ? "i" + std::to_string(key.as_int())
                                    : "s" + std::string(key.as_string());
    return keys_.insert(std::move(code)).second;
  }

  const std::vector<MapEntry>& entries_;
  std::unordered_set<std::string> keys_;
};

class Reader {
 public:
  Reader(std::string_view in, DecodeLimits limits) : in_(in), limits_(limits) {}

  // The one value must use up the whole input. On any error the result is an empty value, so a
  // half-read tree never gets out.
  Decoded run() {
    Value v = value(0);
    if (error_.empty() && pos_ != in_.size()) fail("trailing bytes after the value");
    if (!error_.empty()) return Decoded{Value(), error_};
    return Decoded{std::move(v), {}};
  }

 private:
  bool failed() const { return !error_.empty(); }

  void fail(std::string_view what) {
    // The first failure wins, since later ones would only be its consequences. The message takes
    // the current `pos_`, which is why some callers move it back first.
    if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(pos_);
  }

  // `pos_` never passes the end of the input, so this cannot wrap; each read checks before it
  // advances.
  std::size_t remaining() const { return in_.size() - pos_; }

  bool byte(std::uint8_t& b) {
    if (remaining() < 1) {
      fail("truncated input");
      return false;
    }
    b = static_cast<std::uint8_t>(in_[pos_++]);
    return true;
  }

  // Canonical LEB128: at most ten bytes, no superfluous trailing zero groups.
  bool varint(std::uint64_t& u) {
    u = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b;
      if (!byte(b)) return false;
      // Nine bytes carry 63 bits, so the tenth may add just the top one. A larger value, or a
      // continuation bit here, does not fit in 64 bits.
      if (shift == 63 && b > 1) {
        fail("integer out of range");
        return false;
      }
      u |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) {
        // A last group of zero adds nothing: 0x80 0x00 would be a second spelling of 0. Refusing
        // it leaves one encoding for each number.
        if (b == 0 && shift > 0) {
          fail("overlong integer");
          return false;
        }
        return true;
      }
    }
    fail("integer out of range");
    return false;
  }

  bool real(double& d) {
    // All eight bytes are checked at once, so the loop below can index without a test of its own.
    if (remaining() < 8) {
      fail("truncated input");
      return false;
    }
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
      bits |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(in_[pos_ + i])) << (8 * i);
    pos_ += 8;
    std::memcpy(&d, &bits, sizeof d);
    return true;
  }

  // Serves both for text lengths and for element counts. Holding the number to the remaining bytes
  // keeps `pos_ += n` within the input and bounds what `container` reserves.
  bool length(std::uint64_t& n) {
    if (!varint(n)) return false;
    if (n > remaining()) {
      fail("length beyond the remaining input");
      return false;
    }
    return true;
  }

  // The count runs over the whole input, not per container, and map keys count as well: a map with
  // one entry uses three, for the map, its key and its value.
  bool count_element() {
    if (++elements_ > limits_.max_elements) {
      fail("too many elements");
      return false;
    }
    return true;
  }

  bool reals(double* out, int n) {
    for (int i = 0; i < n; ++i)
      if (!real(out[i])) return false;
    return true;
  }

  // An empty value is returned on failure but is also a valid result, so callers have to ask
  // `failed()` and not look at the value.
  Value value(std::size_t depth) {
    if (!count_element()) return {};
    std::uint8_t tag;
    if (!byte(tag)) return {};
    switch (tag) {
      case EMPTY: return {};
      case FALSE: return Value(false);
      case TRUE: return Value(true);
      case INTEGER: {
        std::uint64_t u;
        if (!varint(u)) return {};
        return Value(unzigzag(u));
      }
      case REAL: {
        double d;
        if (!real(d)) return {};
        return Value(d);
      }
      case STRING:
      case BYTES: {
        std::uint64_t n;
        if (!length(n)) return {};
        std::string_view text = in_.substr(pos_, n);
        pos_ += n;
        return tag == STRING ? Value(text) : Value::bytes(text);
      }
      case COLOR: {
        double f[4];
        if (!reals(f, 4)) return {};
        return Value(Color{f[0], f[1], f[2], f[3]});
      }
      case VEC2: {
        double f[2];
        if (!reals(f, 2)) return {};
        return Value(Vec2{f[0], f[1]});
      }
      case RECT: {
        double f[4];
        if (!reals(f, 4)) return {};
        return Value(Rect{f[0], f[1], f[2], f[3]});
      }
      case LIST:
      case MAP: return container(tag, depth);
      // Steps back so that the message points at the tag itself.
      default: --pos_; fail("unknown tag " + std::to_string(tag)); return {};
    }
  }

  Value container(std::uint8_t tag, std::size_t depth) {
    // Only containers add depth: a limit of 1 allows a flat list but no list inside it, and a
    // limit of 0 allows scalars alone.
    if (depth + 1 > limits_.max_depth) {
      fail("nesting deeper than " + std::to_string(limits_.max_depth));
      return {};
    }
    std::uint64_t n;
    // Every element takes at least one byte, so a count beyond the input is a lie.
    if (!length(n)) return {};
    if (tag == LIST) {
      std::vector<Value> items;
      items.reserve(n);
      for (std::uint64_t i = 0; i < n && !failed(); ++i) items.push_back(value(depth + 1));
      // After a failure the last item is just a placeholder, so the whole vector is dropped.
      return failed() ? Value() : Value::list(std::move(items));
    }
    std::vector<MapEntry> entries;
    entries.reserve(n);
    KeySet seen(entries);
    for (std::uint64_t i = 0; i < n && !failed(); ++i) {
      // Remembers where the key starts, so that a duplicate is reported there and not after it.
      std::size_t at = pos_;
      if (!count_element()) break;
      std::optional<Key> key = read_key();
      if (!key) break;
      if (!seen.insert(*key)) {
        pos_ = at;
        fail("duplicate map key");
        break;
      }
      // The entry joins `entries` only once its value is read, which is still before `seen` is
      // asked about the next key.
      Value v = value(depth + 1);
      if (failed()) break;
      entries.push_back(MapEntry{std::move(*key), std::move(v)});
    }
    return failed() ? Value() : Value::map(std::move(entries));
  }

  std::optional<Key> read_key() {
    std::uint8_t tag;
    if (!byte(tag)) return std::nullopt;
    if (tag == INTEGER) {
      std::uint64_t u;
      if (!varint(u)) return std::nullopt;
      return Key(unzigzag(u));
    }
    if (tag == STRING) {
      std::uint64_t n;
      if (!length(n)) return std::nullopt;
      std::string_view text = in_.substr(pos_, n);
      pos_ += n;
      return Key(text);
    }
    --pos_;
    fail("a map key must be an integer or a string");
    return std::nullopt;
  }

  std::string_view in_;
  DecodeLimits limits_;
  std::size_t pos_ = 0;
  std::size_t elements_ = 0;
  std::string error_;
};

}  // namespace

// Appends without clearing `out`, which lets the recursion and `put_pieces` build on bytes already
// there. Map entries keep their order, so the same pairs in another order serialize differently.
void serialize_into(const Value& v, std::string& out) {
  switch (v.kind()) {
    case Kind::empty: out.push_back(static_cast<char>(EMPTY)); return;
    case Kind::boolean: out.push_back(static_cast<char>(v.as_bool() ? TRUE : FALSE)); return;
    case Kind::integer:
      out.push_back(static_cast<char>(INTEGER));
      put_varint(zigzag(v.as_int()), out);
      return;
    case Kind::real:
      out.push_back(static_cast<char>(REAL));
      put_real(v.as_real(), out);
      return;
    case Kind::string: put_text(STRING, v.as_string(), out); return;
    case Kind::bytes: put_text(BYTES, v.as_bytes(), out); return;
    case Kind::color: {
      Color c = v.as_color();
      put_reals(COLOR, {c.r, c.g, c.b, c.a}, out);
      return;
    }
    case Kind::vec2: {
      Vec2 p = v.as_vec2();
      put_reals(VEC2, {p.x, p.y}, out);
      return;
    }
    case Kind::rect: {
      Rect r = v.as_rect();
      put_reals(RECT, {r.x, r.y, r.w, r.h}, out);
      return;
    }
    case Kind::list:
      out.push_back(static_cast<char>(LIST));
      put_varint(v.size(), out);
      for (const Value& item : v.items()) serialize_into(item, out);
      return;
    case Kind::map:
      out.push_back(static_cast<char>(MAP));
      put_varint(v.size(), out);
      for (const MapEntry& e : v.entries()) {
        put_key(e.key, out);
        serialize_into(e.value, out);
      }
      return;
  }
}

namespace {

// Has to agree with `put_varint` for every number. The count starts at 1 because 0 takes a byte
// too.
std::size_t varint_size(std::uint64_t u) {
  std::size_t n = 1;
  for (; u >= 0x80; u >>= 7) ++n;
  return n;
}

std::size_t text_size(std::size_t length) { return 1 + varint_size(length) + length; }

}  // namespace

// Mirrors `serialize_into` case by case without writing anything, so a change to the format has to
// be made in both. A list of 1 and "ab" takes 2 bytes of header, 2 for the integer and 4 for the
// text: 8.
std::size_t serialized_size(const Value& v) {
  switch (v.kind()) {
    case Kind::empty:
    case Kind::boolean:
      return 1;
    case Kind::integer:
      return 1 + varint_size(zigzag(v.as_int()));
    case Kind::real:
      return 1 + sizeof(double);
    case Kind::string:
      return text_size(v.as_string().size());
    case Kind::bytes:
      return text_size(v.as_bytes().size());
    case Kind::color:
    case Kind::rect:
      return 1 + 4 * sizeof(double);
    case Kind::vec2:
      return 1 + 2 * sizeof(double);
    case Kind::list: {
      std::size_t n = 1 + varint_size(v.size());
      for (const Value& item : v.items()) n += serialized_size(item);
      return n;
    }
    case Kind::map: {
      std::size_t n = 1 + varint_size(v.size());
      for (const MapEntry& e : v.entries()) {
        n += e.key.is_int() ? 1 + varint_size(zigzag(e.key.as_int()))
                            : text_size(e.key.as_string().size());
        n += serialized_size(e.value);
      }
      return n;
    }
  }
  return 0;
}

namespace {

// Small output gathers in `buffer` until it holds `piece` bytes. Once the sink returns false, `ok`
// stays false and the sink is not called again. The sink is held by reference and must outlive
// this.
struct Pieces {
  std::size_t piece;
  const std::function<bool(std::string_view)>& sink;
  std::string buffer;
  bool ok = true;
  void spill() {
    if (ok && !buffer.empty()) ok = sink(buffer);
    // Cleared even after a refusal, so output nobody will take does not pile up.
    buffer.clear();
  }
  void spill_when_full() {
    if (buffer.size() >= piece) spill();
  }
};

// The pieces joined in order are the same bytes `serialize` gives. Containers are walked here, not
// handed to `serialize_into`, so that a big tree is never gathered whole in the buffer.
void put_pieces(const Value& v, Pieces& out) {
  if (!out.ok) return;
  switch (v.kind()) {
    case Kind::string:
    case Kind::bytes: {
      std::string_view text = v.kind() == Kind::string ? v.as_string() : v.as_bytes();
      // A long text goes to the sink straight from the value, uncopied, and may be longer than
      // `piece`. Its tag and length are spilled first, together with whatever was waiting, or the
      // order would break.
      if (text.size() < out.piece) break;
      out.buffer.push_back(static_cast<char>(v.kind() == Kind::string ? STRING : BYTES));
      put_varint(text.size(), out.buffer);
      out.spill();
      if (out.ok) out.ok = out.sink(text);
      return;
    }
    case Kind::list:
      out.buffer.push_back(static_cast<char>(LIST));
      put_varint(v.size(), out.buffer);
      for (const Value& item : v.items()) put_pieces(item, out);
      return;
    case Kind::map:
      out.buffer.push_back(static_cast<char>(MAP));
      put_varint(v.size(), out.buffer);
      for (const MapEntry& e : v.entries()) {
        put_key(e.key, out.buffer);
        put_pieces(e.value, out);
      }
      return;
    default:
      break;
  }
  // Scalars and short texts end up here. The buffer is tested after the write, so it can run past
  // `piece`.
  serialize_into(v, out.buffer);
  out.spill_when_full();
}

}  // namespace

bool serialize_pieces(const Value& v, std::size_t piece,
                      const std::function<bool(std::string_view)>& sink) {
  // A piece size of 0 is taken as 1, which sends out each scalar as soon as it is written.
  Pieces out{piece > 0 ? piece : 1, sink, {}};
  out.buffer.reserve(out.piece + 64);
  put_pieces(v, out);
  // Hands over the remainder, which never reached the full size. This last call can still fail, so
  // `ok` is read after it.
  out.spill();
  return out.ok;
}

// Each item must already be one complete serialized value; this is not checked. Only the list
// header is added: the items 0x01 and 0x02 (false and true) give 0x0a 0x02 0x01 0x02, the same as
// serializing the list whole.
std::string serialize_list(std::initializer_list<std::string_view> items) {
  std::size_t size = 1 + varint_size(items.size());
  for (std::string_view item : items) size += item.size();
  std::string out;
  out.reserve(size);
  out.push_back(static_cast<char>(LIST));
  put_varint(items.size(), out);
  for (std::string_view item : items) out.append(item);
  return out;
}

std::string serialize(const Value& v) {
  std::string out;
  out.reserve(256);
  serialize_into(v, out);
  return out;
}

// The reader only views `bytes`, and it is gone before this returns.
Decoded deserialize(std::string_view bytes, DecodeLimits limits) {
  return Reader(bytes, limits).run();
}

}  // namespace tabrilo
