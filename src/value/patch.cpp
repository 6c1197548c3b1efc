#include "value/patch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "value/hash.h"

namespace tabrilo {

namespace {

// Pieces are cut where the rolling hash has its low bits clear: about every 64 bytes
// past the shortest piece, and never longer than the longest.
constexpr std::size_t SHORTEST = 24;
constexpr std::size_t LONGEST = 512;
constexpr std::uint64_t CUT_MASK = (1u << 6) - 1;

constexpr std::uint64_t splitmix(std::uint64_t& s) {
  std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// One fixed random word per byte value: the cuts depend on the content alone.
constexpr std::array<std::uint64_t, 256> GEAR = [] {
  std::array<std::uint64_t, 256> g{};
  std::uint64_t s = 0x74616272696c6fu;
  for (auto& w : g) w = splitmix(s);
  return g;
}();

// The end of the piece that starts at `at`. The hash forgets a byte 64 bytes after
// reading it, so two strings that agree on a stretch cut it in the same places.
std::size_t cut(std::string_view s, std::size_t at) {
  const std::size_t end = std::min(s.size(), at + LONGEST);
  std::uint64_t h = 0;
  for (std::size_t i = at; i < end; ++i) {
    h = (h << 1) + GEAR[static_cast<unsigned char>(s[i])];
    if (i + 1 - at >= SHORTEST && (h & CUT_MASK) == 0) return i + 1;
  }
  return end;
}

void put_number(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

std::optional<std::uint64_t> get_number(std::string_view in, std::size_t& at) {
  std::uint64_t v = 0;
  for (int shift = 0; shift < 64 && at < in.size(); shift += 7) {
    const auto byte = static_cast<unsigned char>(in[at++]);
    v |= std::uint64_t(byte & 0x7f) << shift;
    if (byte < 0x80) return v;
  }
  return std::nullopt;
}

struct Run {
  std::size_t offset;
  std::size_t length;
};

// How many bytes `a` and `b` share from the start, compared a word at a time.
std::size_t shared_start(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (std::uint64_t x, y; i + 8 <= n; i += 8) {
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// How many bytes the `n` bytes before `a_end` and `b_end` share from the end.
std::size_t shared_end(const char* a_end, const char* b_end, std::size_t n) {
  std::size_t i = 0;
  for (std::uint64_t x, y; i + 8 <= n; i += 8) {
    std::memcpy(&x, a_end - i - 8, 8);
    std::memcpy(&y, b_end - i - 8, 8);
    if (x != y) break;
  }
  while (i < n && a_end[-1 - std::ptrdiff_t(i)] == b_end[-1 - std::ptrdiff_t(i)]) ++i;
  return i;
}

// The pieces of a stretch of the base by their hash, in a table of its own: open
// addressing over one allocation, the first piece of equal hash kept.
class Pieces {
 public:
  Pieces(std::string_view base, std::size_t from, std::size_t to) {
    std::vector<std::pair<std::uint64_t, Run>> found;
    found.reserve((to - from) / SHORTEST + 1);
    for (std::size_t p = from; p < to;) {
      const std::size_t q = cut(base.substr(0, to), p);
      found.push_back({bytes_hash(base.substr(p, q - p)) | 1, Run{p, q - p}});
      p = q;
    }
    std::size_t size = 16;
    while (size < found.size() * 2) size *= 2;
    slots_.assign(size, {0, Run{0, 0}});
    for (const auto& piece : found) {
      std::size_t i = piece.first & (size - 1);
      while (slots_[i].first != 0 && slots_[i].first != piece.first) i = (i + 1) & (size - 1);
      if (slots_[i].first == 0) slots_[i] = piece;
    }
  }
  // The piece whose hash is `hash`, if any.
  const Run* find(std::uint64_t hash) const {
    hash |= 1;
    for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].first == hash) return &slots_[i].second;
      if (slots_[i].first == 0) return nullptr;
    }
  }

 private:
  std::vector<std::pair<std::uint64_t, Run>> slots_;  // hash 0: free
};

}  // namespace

std::string make_patch(std::string_view base, std::string_view target) {
  // What the two share at either end is one copy each; only the middles are cut up.
  const std::size_t shorter = std::min(base.size(), target.size());
  const std::size_t head = shared_start(base.data(), target.data(), shorter);
  const std::size_t tail =
      shared_end(base.data() + base.size(), target.data() + target.size(), shorter - head);
  const std::size_t base_end = base.size() - tail, end = target.size() - tail;
  // When the base's middle is the shorter, the target's is mostly new: what was put in
  // may repeat what was there, so all of the base is looked in.
  const bool inserted = base_end - head < end - head;
  const Pieces pieces(base, inserted ? 0 : head, inserted ? base.size() : base_end);

  std::string out;
  auto add = [&](std::size_t from, std::size_t to) {
    if (to == from) return;
    put_number(out, std::uint64_t(to - from) * 2);
    out.append(target.substr(from, to - from));
  };
  auto copy = [&](Run r) {
    if (r.length == 0) return;
    put_number(out, std::uint64_t(r.length) * 2 + 1);
    put_number(out, r.offset);
  };

  copy({0, head});
  std::size_t added = head;  // the target's bytes from here on are not yet in the patch
  for (std::size_t p = head; p < end;) {
    const std::size_t q = cut(target.substr(0, end), p);
    const Run* found = pieces.find(bytes_hash(target.substr(p, q - p)));
    if (!found || base.substr(found->offset, found->length) != target.substr(p, q - p)) {
      p = q;
      continue;
    }
    // Grow the run both ways as far as the two agree, within the target's middle.
    std::size_t from = p, at = found->offset;
    while (from > added && at > 0 && target[from - 1] == base[at - 1]) --from, --at;
    const std::size_t stop = at + (q - from);
    const std::size_t to = q + shared_start(target.data() + q, base.data() + stop,
                                            std::min(end - q, base.size() - stop));
    add(added, from);
    copy({at, to - from});
    p = added = to;
  }
  add(added, end);
  copy({base_end, tail});
  return out;
}

std::optional<std::string> apply_patch(std::string_view base, std::string_view patch,
                                       std::size_t size) {
  std::string out;
  out.reserve(std::min(size, base.size() + patch.size()));
  for (std::size_t at = 0; at < patch.size();) {
    const std::optional<std::uint64_t> head = get_number(patch, at);
    if (!head) return std::nullopt;
    const std::uint64_t length = *head / 2;
    if (length > size - out.size()) return std::nullopt;
    if (*head % 2 == 1) {
      const std::optional<std::uint64_t> offset = get_number(patch, at);
      if (!offset || *offset > base.size() || length > base.size() - *offset) return std::nullopt;
      out.append(base.substr(*offset, length));
    } else {
      if (length > patch.size() - at) return std::nullopt;
      out.append(patch.substr(at, length));
      at += length;
    }
  }
  if (out.size() != size) return std::nullopt;
  return out;
}

}  // namespace tabrilo
