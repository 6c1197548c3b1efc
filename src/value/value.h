// value.h: `Value`, the dynamic record that everything the game keeps is made of.
//
// A Value is empty, a boolean, a 64-bit integer, a real, a string, a byte string, a
// colour, a 2D vector, a rectangle, a list, or a map that keeps insertion order and whose
// keys are strings or integers.
//
// Strings, byte strings, lists and maps live in immutable, reference-counted storage: a
// copy costs one count, and an edit copies only the container it changes (copy-on-write),
// so a "deep copy" of a whole board is free until something changes.
//
// Accessors never throw and never crash: asking a string for an integer, or a map for a
// missing key, answers the empty value or the fallback passed. Equality is deep, compares
// map entries in order and reals by their bits, and agrees with the serialized bytes.
//
// Sections: scalars and kinds · Key · Value · MapEntry and the builders.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tabrilo {

// ---- scalars and kinds -------------------------------------------------------------

enum class Kind : std::uint8_t {
  empty, boolean, integer, real, string, bytes, color, vec2, rect, list, map
};

struct Color {
  double r = 0, g = 0, b = 0, a = 1;  // each in 0..1
};
struct Vec2 {
  double x = 0, y = 0;
};
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;  // top-left corner and size
};

// ---- Key: a map key, an integer or a string ----------------------------------------

class Key {
 public:
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Key(T i) : v_(static_cast<std::int64_t>(i)) {}
  Key(std::string s) : v_(std::move(s)) {}
  Key(std::string_view s) : v_(std::string(s)) {}
  Key(const char* s) : v_(std::string(s)) {}

  bool is_int() const { return v_.index() == 0; }
  bool is_string() const { return v_.index() == 1; }
  std::int64_t as_int() const { return is_int() ? std::get<0>(v_) : 0; }
  std::string_view as_string() const {
    return is_string() ? std::string_view(std::get<1>(v_)) : std::string_view();
  }
  bool matches(std::string_view s) const { return is_string() && std::get<1>(v_) == s; }
  bool matches(std::int64_t i) const { return is_int() && std::get<0>(v_) == i; }

  friend bool operator==(const Key&, const Key&) = default;

 private:
  std::variant<std::int64_t, std::string> v_;
};

struct MapEntry;

// ---- Value -------------------------------------------------------------------------

class Value {
 public:
  // Construction. Integers of any width become 64-bit integers.
  Value() noexcept : kind_(Kind::empty), f_{} {}
  Value(bool b) noexcept : kind_(Kind::boolean), f_{} { b_ = b; }
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Value(T i) noexcept : kind_(Kind::integer), f_{} {
    i_ = static_cast<std::int64_t>(i);
  }
  Value(double d) noexcept : kind_(Kind::real), f_{} { d_ = d; }
  Value(const char* s);
  Value(std::string_view s);
  Value(const std::string& s) : Value(std::string_view(s)) {}
  Value(Color c) noexcept;
  Value(Vec2 v) noexcept;
  Value(Rect r) noexcept;

  static Value bytes(std::string_view data);
  static Value list(std::initializer_list<Value> items = {});
  static Value list(std::vector<Value> items);
  static Value map(std::initializer_list<MapEntry> entries = {});
  static Value map(std::vector<MapEntry> entries);  // later duplicates replace earlier ones

  Value(const Value& o) noexcept;
  Value(Value&& o) noexcept;
  Value& operator=(const Value& o) noexcept;
  Value& operator=(Value&& o) noexcept;
  ~Value();

  // Kind tests.
  Kind kind() const { return kind_; }
  bool is_empty() const { return kind_ == Kind::empty; }
  bool present() const { return kind_ != Kind::empty; }
  bool is_bool() const { return kind_ == Kind::boolean; }
  bool is_int() const { return kind_ == Kind::integer; }
  bool is_real() const { return kind_ == Kind::real; }
  bool is_number() const { return kind_ == Kind::integer || kind_ == Kind::real; }
  bool is_string() const { return kind_ == Kind::string; }
  bool is_bytes() const { return kind_ == Kind::bytes; }
  bool is_color() const { return kind_ == Kind::color; }
  bool is_vec2() const { return kind_ == Kind::vec2; }
  bool is_rect() const { return kind_ == Kind::rect; }
  bool is_list() const { return kind_ == Kind::list; }
  bool is_map() const { return kind_ == Kind::map; }

  // Scalar accessors: the fallback whenever the kind differs.
  bool as_bool(bool fallback = false) const { return is_bool() ? b_ : fallback; }
  std::int64_t as_int(std::int64_t fallback = 0) const { return is_int() ? i_ : fallback; }
  double as_real(double fallback = 0) const { return is_real() ? d_ : fallback; }
  // An integer or a real, as a real.
  double as_number(double fallback = 0) const {
    return is_real() ? d_ : is_int() ? static_cast<double>(i_) : fallback;
  }
  std::string_view as_string(std::string_view fallback = {}) const;
  std::string_view as_bytes() const;  // empty unless a byte string
  Color as_color(Color fallback = {}) const;
  Vec2 as_vec2(Vec2 fallback = {}) const;
  Rect as_rect(Rect fallback = {}) const;

  // Containers. A list answers by index, a map by key; anything else is empty.
  std::size_t size() const;
  std::span<const Value> items() const&;       // the list's items, else none
  std::span<const MapEntry> entries() const&;  // the map's entries in order, else none
  // On a temporary (`constituents(n).items()`), the range keeps the storage alive, so a
  // range-for over it never reads freed memory.
  template <class T>
  struct Owned;
  Owned<Value> items() &&;
  Owned<MapEntry> entries() &&;
  const Value& at(std::size_t index) const;   // list item, or the empty value
  const Value& get(std::string_view key) const;
  const Value& get(const char* key) const { return get(std::string_view(key)); }
  const Value& get(std::int64_t key) const;
  const Value& get(const Key& key) const;
  bool has(std::string_view key) const;
  bool has(const char* key) const { return has(std::string_view(key)); }
  bool has(std::int64_t key) const;
  bool has(const Key& key) const;

  // Edits, copy-on-write: shared storage is copied first, so no other holder sees them.
  // An edit of the wrong kind changes nothing and answers false; an empty value becomes
  // the container the edit needs.
  bool set(Key key, Value v);  // replaces in place or appends
  bool erase(const Key& key);
  bool push(Value v);
  bool set_at(std::size_t index, Value v);
  bool insert_at(std::size_t index, Value v);  // index may equal size()
  bool erase_at(std::size_t index);
  // The item or entry value, made unique for a nested edit; null when absent. Valid
  // until this value is next used in any way (hashing included).
  Value* edit_at(std::size_t index);
  Value* edit(const Key& key);

  // Functional forms of the edits.
  Value with(Key key, Value v) const;
  Value without(const Key& key) const;
  Value with_at(std::size_t index, Value v) const;
  Value pushed(Value v) const;

  // Deep equality; reals compare by bits.
  friend bool operator==(const Value& a, const Value& b);

  // Whether both share one storage (a cheap "unchanged" test).
  bool same_storage(const Value& o) const;

  // Implementation detail, shared with the serializer and the hash.
  struct Heap;
  const Heap* heap() const { return heap_kind() ? h_ : nullptr; }

 private:
  bool heap_kind() const {
    return kind_ == Kind::string || kind_ == Kind::bytes || kind_ == Kind::list ||
           kind_ == Kind::map;
  }
  void release() noexcept;
  void make_unique();
  std::vector<Value>* mutable_items();
  std::vector<MapEntry>* mutable_entries();

  Kind kind_;
  union {
    bool b_;
    std::int64_t i_;
    double d_;
    double f_[4];
    Heap* h_;
  };
};

// ---- MapEntry and storage ----------------------------------------------------------

struct MapEntry {
  Key key;
  Value value;
  friend bool operator==(const MapEntry&, const MapEntry&) = default;
};

struct Value::Heap {
  std::atomic<std::uint32_t> refs{1};
  Kind kind;
  mutable std::atomic<std::uint64_t> hash{0};  // memoized content hash, 0 while unknown
  // One of the three, as `kind` says: a board holds many small containers, so each keeps
  // only the storage of its own kind.
  std::variant<std::string, std::vector<Value>, std::vector<MapEntry>> data;
  explicit Heap(Kind k)
      : kind(k),
        data(k == Kind::list  ? decltype(data)(std::in_place_index<1>)
             : k == Kind::map ? decltype(data)(std::in_place_index<2>)
                              : decltype(data)(std::in_place_index<0>)) {}
  std::string& text() { return std::get<0>(data); }
  const std::string& text() const { return std::get<0>(data); }
  std::vector<Value>& items() { return std::get<1>(data); }
  const std::vector<Value>& items() const { return std::get<1>(data); }
  std::vector<MapEntry>& entries() { return std::get<2>(data); }
  const std::vector<MapEntry>& entries() const { return std::get<2>(data); }
};

template <class T>
struct Value::Owned {
  Value owner;
  std::span<const T> span;
  const T* begin() const { return span.data(); }
  const T* end() const { return span.data() + span.size(); }
  std::size_t size() const { return span.size(); }
  bool empty() const { return span.empty(); }
  const T& operator[](std::size_t i) const { return span[i]; }
  const T& front() const { return span.front(); }
  const T& back() const { return span.back(); }
};

inline Value::Owned<Value> Value::items() && {
  Value owner(std::move(*this));
  auto span = static_cast<const Value&>(owner).items();
  return Owned<Value>{std::move(owner), span};
}

inline Value::Owned<MapEntry> Value::entries() && {
  Value owner(std::move(*this));
  auto span = static_cast<const Value&>(owner).entries();
  return Owned<MapEntry>{std::move(owner), span};
}

// The shared empty value, returned by reference for anything missing.
const Value& empty_value();

}  // namespace tabrilo
