// value.cpp: storage, copy-on-write edits and deep equality of `Value`.
#include "value/value.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace tabrilo {

namespace {

// The new storage starts with a count of one, which belongs to whoever stores the pointer in `h_`;
// `release` or `make_unique` gives it back.
Value::Heap* new_heap(Kind k) { return new Value::Heap(k); }

// Unlike `==` on doubles, 0.0 and -0.0 differ here, while a NaN equals another NaN with the same
// bits.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

const Value& empty_value() {
  static const Value none;
  return none;
}

// ---- construction ------------------------------------------------------------------

Value::Value(const char* s) : Value(std::string_view(s ? s : "")) {}

// Zeroing `f_` first clears all 32 bytes of the union, so the bytes that `h_` doesn't cover are
// defined when a copy or move takes the whole array.
Value::Value(std::string_view s) : kind_(Kind::string), f_{} {
  h_ = new_heap(Kind::string);
  h_->text().assign(s);
}

Value::Value(Color c) noexcept : kind_(Kind::color), f_{c.r, c.g, c.b, c.a} {}
Value::Value(Vec2 v) noexcept : kind_(Kind::vec2), f_{v.x, v.y, 0, 0} {}
Value::Value(Rect r) noexcept : kind_(Kind::rect), f_{r.x, r.y, r.w, r.h} {}

// Built as a string, then retagged in both places. The two kinds must agree, because `make_unique`
// creates its copy from the heap's kind. Writing to the heap directly is fine here since nobody
// else holds it yet.
Value Value::bytes(std::string_view data) {
  Value v(data);
  v.kind_ = Kind::bytes;
  v.h_->kind = Kind::bytes;
  return v;
}

Value Value::list(std::initializer_list<Value> items) {
  return list(std::vector<Value>(items));
}

Value Value::list(std::vector<Value> items) {
  Value v;
  v.kind_ = Kind::list;
  v.h_ = new_heap(Kind::list);
  v.h_->items() = std::move(items);
  return v;
}

Value Value::map(std::initializer_list<MapEntry> entries) {
  return map(std::vector<MapEntry>(entries));
}

// Both paths give the same result: a repeated key keeps the position of its first entry and takes
// the value of its last. For example a:1, b:2, a:3 becomes a:3, b:2.
Value Value::map(std::vector<MapEntry> entries) {
  Value v;
  v.kind_ = Kind::map;
  v.h_ = new_heap(Kind::map);
  if (entries.size() <= 16) {
    // Comparing every pair costs at most 120 key comparisons for 16 entries, and lets the usual
    // duplicate-free vector be moved in whole without building a hash table.
    bool unique = true;
    for (std::size_t i = 1; i < entries.size() && unique; ++i)
      for (std::size_t j = 0; j < i && unique; ++j) unique = !(entries[i].key == entries[j].key);
    if (unique) {
      v.h_->entries() = std::move(entries);
      return v;
    }
    for (auto& e : entries) v.set(std::move(e.key), std::move(e.value));
    return v;
  }
  // Large maps: find each key's slot by hashing, so building stays linear.
  std::unordered_map<std::string, std::size_t> slot;
  auto& out = v.h_->entries();
  out.reserve(entries.size());
  for (auto& e : entries) {
    // The prefix keeps integer and string keys apart: 5 becomes "i5" and "5" becomes "s5". The
    // code copies the key's text, so the entry can still be moved afterwards.
    std::string code = e.key.is_int() ? "i" + std::to_string(e.key.as_int())
                                      : "s" + std::string(e.key.as_string());
    // `out.size()` is the index a new key will get. For a repeated key emplace inserts nothing,
    // and `it->second` is the index of its first entry.
    auto [it, fresh] = slot.emplace(std::move(code), out.size());
    if (fresh)
      out.push_back(std::move(e));
    else
      out[it->second].value = std::move(e.value);
  }
  return v;
}

// Copying all of `f_` carries over whichever union member is in use, the heap pointer included.
// The increment can be relaxed because `o` already holds a count, so the storage can't vanish
// meanwhile.
Value::Value(const Value& o) noexcept : kind_(o.kind_) {
  std::memcpy(f_, o.f_, sizeof f_);
  if (heap_kind()) h_->refs.fetch_add(1, std::memory_order_relaxed);
}

// The count moves along with the pointer and stays unchanged. `o` must be left empty, or its
// destructor would give back a count it no longer owns.
Value::Value(Value&& o) noexcept : kind_(o.kind_) {
  std::memcpy(f_, o.f_, sizeof f_);
  o.kind_ = Kind::empty;
  std::memset(o.f_, 0, sizeof o.f_);
}

// The copy takes its count before our storage is released, so assigning a list one of its own
// items works.
Value& Value::operator=(const Value& o) noexcept {
  if (this != &o) {
    Value copy(o);
    *this = std::move(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& o) noexcept {
  if (this != &o) {
    // Take o's storage before releasing ours: o may live inside what we release.
    Kind kind = o.kind_;
    double bits[4];
    std::memcpy(bits, o.f_, sizeof bits);
    o.kind_ = Kind::empty;
    std::memset(o.f_, 0, sizeof o.f_);
    // This may destroy `o` itself, so nothing below may touch it.
    release();
    kind_ = kind;
    std::memcpy(f_, bits, sizeof f_);
  }
  return *this;
}

Value::~Value() { release(); }

// `fetch_sub` returns the count before the decrement, so 1 means this was the last holder.
// Deleting a container releases its nested values in turn. The value ends up empty, so a second
// call does nothing.
void Value::release() noexcept {
  if (heap_kind() && h_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete h_;
  kind_ = Kind::empty;
  std::memset(f_, 0, sizeof f_);
}

// Call only on a heap kind, before any write to the storage. The copy is one level deep: nested
// values just gain a count and are split later if they are edited themselves.
void Value::make_unique() {
  if (h_->refs.load(std::memory_order_acquire) != 1) {
    Heap* copy = new_heap(h_->kind);
    copy->data = h_->data;
    // Other holders may have let go since the load above, so this decrement can still be the last
    // one and must then delete.
    if (h_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete h_;
    h_ = copy;
  }
  // The caller is about to change the content, so a memoized hash would be stale even when no copy
  // was needed.
  h_->hash.store(0, std::memory_order_relaxed);
}

// ---- accessors ---------------------------------------------------------------------

std::string_view Value::as_string(std::string_view fallback) const {
  // The view points into the shared storage and is valid only while some value holds that storage
  // unchanged.
  return is_string() ? std::string_view(h_->text()) : fallback;
}

std::string_view Value::as_bytes() const {
  return is_bytes() ? std::string_view(h_->text()) : std::string_view();
}

Color Value::as_color(Color fallback) const {
  return is_color() ? Color{f_[0], f_[1], f_[2], f_[3]} : fallback;
}

Vec2 Value::as_vec2(Vec2 fallback) const { return is_vec2() ? Vec2{f_[0], f_[1]} : fallback; }

Rect Value::as_rect(Rect fallback) const {
  return is_rect() ? Rect{f_[0], f_[1], f_[2], f_[3]} : fallback;
}

// Strings and byte strings answer 0, not their length.
std::size_t Value::size() const {
  if (is_list()) return h_->items().size();
  if (is_map()) return h_->entries().size();
  return 0;
}

std::span<const Value> Value::items() const& {
  if (!is_list()) return {};
  return std::span<const Value>(h_->items());
}

std::span<const MapEntry> Value::entries() const& {
  if (!is_map()) return {};
  return std::span<const MapEntry>(h_->entries());
}

const Value& Value::at(std::size_t index) const {
  if (!is_list() || index >= h_->items().size()) return empty_value();
  return h_->items()[index];
}

namespace {

// A linear scan, templated so that a lookup by text or integer needs no temporary `Key`.
template <class K>
const MapEntry* find_entry(std::span<const MapEntry> entries, const K& key) {
  for (const MapEntry& e : entries)
    if (e.key.matches(key)) return &e;
  return nullptr;
}

const MapEntry* find_key(std::span<const MapEntry> entries, const Key& key) {
  return key.is_int() ? find_entry(entries, key.as_int()) : find_entry(entries, key.as_string());
}

}  // namespace

// `entries()` is an empty span for anything but a map, so the wrong kind and a missing key both
// end at the empty value.
const Value& Value::get(std::string_view key) const {
  const MapEntry* e = find_entry(entries(), key);
  return e ? e->value : empty_value();
}

const Value& Value::get(std::int64_t key) const {
  const MapEntry* e = find_entry(entries(), key);
  return e ? e->value : empty_value();
}

const Value& Value::get(const Key& key) const {
  const MapEntry* e = find_key(entries(), key);
  return e ? e->value : empty_value();
}

bool Value::has(std::string_view key) const { return find_entry(entries(), key) != nullptr; }
bool Value::has(std::int64_t key) const { return find_entry(entries(), key) != nullptr; }
bool Value::has(const Key& key) const { return find_key(entries(), key) != nullptr; }

// Strings or containers built separately with equal content answer false. Inline kinds compare all
// 32 bytes, which works because constructors zero the unused ones.
bool Value::same_storage(const Value& o) const {
  if (kind_ != o.kind_) return false;
  if (heap_kind()) return h_ == o.h_;
  return std::memcmp(f_, o.f_, sizeof f_) == 0;
}

// ---- edits -------------------------------------------------------------------------

std::vector<Value>* Value::mutable_items() {
  // Callers that must not turn an empty value into a list check the kind before calling this.
  if (is_empty()) *this = list();
  if (!is_list()) return nullptr;
  make_unique();
  return &h_->items();
}

std::vector<MapEntry>* Value::mutable_entries() {
  if (is_empty()) *this = map();
  if (!is_map()) return nullptr;
  make_unique();
  return &h_->entries();
}

bool Value::set(Key key, Value v) {
  auto* entries = mutable_entries();
  if (!entries) return false;
  for (MapEntry& e : *entries) {
    if (e.key == key) {
      e.value = std::move(v);
      return true;
    }
  }
  entries->push_back(MapEntry{std::move(key), std::move(v)});
  return true;
}

bool Value::erase(const Key& key) {
  // Looking first, without write access, means a missing key neither copies shared storage nor
  // resets the hash.
  if (!is_map() || !find_key(entries(), key)) return false;
  auto* entries = mutable_entries();
  for (auto it = entries->begin(); it != entries->end(); ++it) {
    if (it->key == key) {
      entries->erase(it);
      return true;
    }
  }
  return false;
}

bool Value::push(Value v) {
  auto* items = mutable_items();
  if (!items) return false;
  items->push_back(std::move(v));
  return true;
}

bool Value::set_at(std::size_t index, Value v) {
  // The check comes before `mutable_items`, which would otherwise turn an empty value into a list
  // and leave the index out of range.
  if (!is_list() || index >= size()) return false;
  (*mutable_items())[index] = std::move(v);
  return true;
}

bool Value::insert_at(std::size_t index, Value v) {
  // An empty value has size 0, so it accepts only index 0 and then becomes a one-item list.
  if (!(is_list() || is_empty()) || index > size()) return false;
  auto* items = mutable_items();
  items->insert(items->begin() + static_cast<std::ptrdiff_t>(index), std::move(v));
  return true;
}

bool Value::erase_at(std::size_t index) {
  if (!is_list() || index >= size()) return false;
  auto* items = mutable_items();
  items->erase(items->begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

Value* Value::edit_at(std::size_t index) {
  if (!is_list() || index >= size()) return nullptr;
  return &(*mutable_items())[index];
}

Value* Value::edit(const Key& key) {
  if (!is_map() || !find_key(entries(), key)) return nullptr;
  for (MapEntry& e : *mutable_entries())
    if (e.key == key) return &e.value;
  return nullptr;
}

// The copy shares this value's storage, so the edit finds a count above one and splits off its own
// container. If the edit is refused, the result is an unchanged copy.
Value Value::with(Key key, Value v) const {
  Value copy(*this);
  copy.set(std::move(key), std::move(v));
  return copy;
}

Value Value::without(const Key& key) const {
  Value copy(*this);
  copy.erase(key);
  return copy;
}

Value Value::with_at(std::size_t index, Value v) const {
  Value copy(*this);
  copy.set_at(index, std::move(v));
  return copy;
}

Value Value::pushed(Value v) const {
  Value copy(*this);
  copy.push(std::move(v));
  return copy;
}

// ---- equality ----------------------------------------------------------------------

bool operator==(const Value& a, const Value& b) {
  // No conversion between kinds: integer 1 and real 1.0 are unequal.
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Kind::empty: return true;
    case Kind::boolean: return a.b_ == b.b_;
    case Kind::integer: return a.i_ == b.i_;
    case Kind::real: return same_bits(a.d_, b.d_);
    case Kind::color:
    case Kind::vec2:
    case Kind::rect: return std::memcmp(a.f_, b.f_, sizeof a.f_) == 0;
    default: break;
  }
  if (a.h_ == b.h_) return true;
  std::uint64_t ha = a.h_->hash.load(std::memory_order_relaxed);
  std::uint64_t hb = b.h_->hash.load(std::memory_order_relaxed);
  // Differing hashes settle it only when both are already known. Equal hashes prove nothing, so
  // the content is still compared below.
  if (ha != 0 && hb != 0 && ha != hb) return false;
  switch (a.kind_) {
    case Kind::string:
    case Kind::bytes: return a.h_->text() == b.h_->text();
    // Comparing the vectors calls this operator again for each pair of items, so the shortcuts
    // above also apply to nested values that share storage.
    case Kind::list: return a.h_->items() == b.h_->items();
    default: return a.h_->entries() == b.h_->entries();
  }
}

}  // namespace tabrilo
