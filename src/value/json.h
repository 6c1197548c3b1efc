// json.h: JSON documents to and from `Value`.
//
// Import keeps document order: objects become maps in the order their keys appear (the
// world palette's order decides the tray), arrays lists, integers integers, any other
// number a real. Export (for the driver's answers and the page's state record) writes
// maps with integer keys as objects keyed by the decimal text, colours as [r, g, b, a],
// vectors as [x, y], rectangles as [x, y, w, h], byte strings as base64 text and
// non-finite reals as null.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "value/value.h"

namespace tabrilo {

struct ParsedJson {
  Value value;        // empty on failure
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// Parses a whole document; nesting deeper than max_depth is refused.
ParsedJson parse_json(std::string_view text, std::size_t max_depth = 256);
ParsedJson from_json(const nlohmann::ordered_json& doc, std::size_t max_depth = 256);

nlohmann::ordered_json to_json(const Value& v);

}  // namespace tabrilo
