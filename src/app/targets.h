// targets.h: driver targets that name what they mean rather than an id, so that a script
// still finds its way after the data files change: a root by its label and where it
// stands, a body of such a root, a tray key by what it shows, a train bay, the point that
// lands a carried construction centred on a bay, and any target moved by some table units.
//
// A described target is turned, against the view's state record (the driver's `state`
// answer), into a plain target the view locates itself ({"body": 17}, {"slot": 2},
// {"table": [x, y]}) and a shift in pixels added to the point it finds. Plain targets
// pass through unchanged. The forms are the driver's manual's (automation.md).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "value/value.h"

namespace tabrilo {

struct PlainTarget {
  bool ok = false;
  nlohmann::ordered_json target;  // a target the view locates
  Vec2 shift;                     // pixels added to the point it finds
  std::string error;              // when not ok, what did not match
};

// Whether the target needs the state record: it describes a root, body, result or key,
// names a bay, or is moved with "by".
bool described(const nlohmann::ordered_json& target);

// The plain target of `target` on the screen `state` describes.
PlainTarget plain_target(const nlohmann::ordered_json& target, const nlohmann::ordered_json& state);

}  // namespace tabrilo
