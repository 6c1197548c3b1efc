// json.cpp: conversion between nlohmann's ordered_json and Value.
#include "value/json.h"

#include <cmath>

#include "value/base64.h"

namespace tabrilo {

namespace {

using Json = nlohmann::ordered_json;

// Converts depth first. `depth` counts the containers around `j`, so with a limit of 1 the
// document [1] passes and [[1]] fails at its inner array; scalars are not checked. `out` is
// assigned only on success, and one failing child fails the whole conversion.
bool convert(const Json& j, std::size_t depth, std::size_t max_depth, Value& out) {
  switch (j.type()) {
    case Json::value_t::null: out = Value(); return true;
    case Json::value_t::boolean: out = Value(j.get<bool>()); return true;
    case Json::value_t::number_integer: out = Value(j.get<std::int64_t>()); return true;
    // The parser stores non-negative integers as unsigned, so an ordinary 5 arrives here too.
    // Above INT64_MAX the number becomes a real and may lose its low digits.
    case Json::value_t::number_unsigned: {
      auto u = j.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(INT64_MAX))
        out = Value(static_cast<std::int64_t>(u));
      else
        out = Value(static_cast<double>(u));
      return true;
    }
    case Json::value_t::number_float: out = Value(j.get<double>()); return true;
    case Json::value_t::string: out = Value(j.get_ref<const std::string&>()); return true;
    case Json::value_t::binary: {
      const auto& bin = j.get_binary();
      out = Value::bytes(std::string_view(reinterpret_cast<const char*>(bin.data()), bin.size()));
      return true;
    }
    case Json::value_t::array: {
      if (depth >= max_depth) return false;
      std::vector<Value> items;
      items.reserve(j.size());
      for (const Json& e : j) {
        Value v;
        if (!convert(e, depth + 1, max_depth, v)) return false;
        items.push_back(std::move(v));
      }
      out = Value::list(std::move(items));
      return true;
    }
    case Json::value_t::object: {
      if (depth >= max_depth) return false;
      std::vector<MapEntry> entries;
      entries.reserve(j.size());
      for (const auto& [key, e] : j.items()) {
        Value v;
        if (!convert(e, depth + 1, max_depth, v)) return false;
        entries.push_back(MapEntry{Key(key), std::move(v)});
      }
      out = Value::map(std::move(entries));
      return true;
    }
    case Json::value_t::discarded: return false;
  }
  return false;
}

// JSON has no way to write NaN or infinity, hence the null.
Json real_json(double d) { return std::isfinite(d) ? Json(d) : Json(nullptr); }

Json reals_json(std::initializer_list<double> reals) {
  Json a = Json::array();
  for (double d : reals) a.push_back(real_json(d));
  return a;
}

}  // namespace

ParsedJson from_json(const Json& doc, std::size_t max_depth) {
  Value v;
  if (!convert(doc, 0, max_depth, v))
    return ParsedJson{Value(), "JSON nested deeper than " + std::to_string(max_depth)};
  return ParsedJson{std::move(v), {}};
}

ParsedJson parse_json(std::string_view text, std::size_t max_depth) {
  // A depth-bounding callback keeps a hostile document from building a deep tree at all.
  bool too_deep = false;
  // `too_deep` stays set once raised, so every later event is refused as well and nothing more is
  // kept.
  Json::parser_callback_t bound = [&](int depth, Json::parse_event_t, Json&) {
    if (static_cast<std::size_t>(depth) > max_depth) too_deep = true;
    return !too_deep;
  };
  // Without exceptions a syntax error comes back as a discarded value, tested below. The depth
  // flag is tested before it, since a refused document may look discarded too and would get the
  // wrong message.
  Json doc = Json::parse(text.begin(), text.end(), bound, /*allow_exceptions=*/false);
  if (too_deep) return ParsedJson{Value(), "JSON nested deeper than " + std::to_string(max_depth)};
  if (doc.is_discarded()) return ParsedJson{Value(), "not a valid JSON document"};
  // The conversion checks the depth again, and more tightly: at a limit of 1, [[]] gets past the
  // callback and is refused here.
  return from_json(doc, max_depth);
}

Json to_json(const Value& v) {
  switch (v.kind()) {
    case Kind::empty: return nullptr;
    case Kind::boolean: return v.as_bool();
    case Kind::integer: return v.as_int();
    case Kind::real: return real_json(v.as_real());
    case Kind::string: return std::string(v.as_string());
    // Bytes and strings both end up as JSON strings, so the kind cannot be told from the output.
    // Vectors, colours and rectangles likewise become plain arrays.
    case Kind::bytes: return base64_encode(v.as_bytes());
    case Kind::color: {
      Color c = v.as_color();
      return reals_json({c.r, c.g, c.b, c.a});
    }
    case Kind::vec2: {
      Vec2 p = v.as_vec2();
      return reals_json({p.x, p.y});
    }
    case Kind::rect: {
      Rect r = v.as_rect();
      return reals_json({r.x, r.y, r.w, r.h});
    }
    case Kind::list: {
      Json a = Json::array();
      for (const Value& item : v.items()) a.push_back(to_json(item));
      return a;
    }
    case Kind::map: {
      // Starting from an explicit object makes an empty map come out as {} and not null; the list
      // above does the same for [].
      Json o = Json::object();
      for (const MapEntry& e : v.entries()) {
        // Integer key 1 and text key "1" share the member name "1". If a map holds both, the later
        // value replaces the earlier one.
        std::string key = e.key.is_int() ? std::to_string(e.key.as_int()) : std::string(e.key.as_string());
        o[key] = to_json(e.value);
      }
      return o;
    }
  }
  return nullptr;
}

}  // namespace tabrilo
