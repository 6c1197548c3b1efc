// plan.h: the records one gesture's admission works with: the `Plan` a proposal answers,
// the `Context` it reads, and the working state a `prepare` hands to the proposal.
//
// Plans, contexts and grabs are `Value` maps, since they are drawn, serialized and compared
// as they are. The keys each may hold are listed here once, so that the proposal that
// writes them and the projection that reads them agree.
//
// Sections: plan · context · working state · tagging.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "value/value.h"

namespace tabrilo {

class Clock;
struct Model;

// ---- plan --------------------------------------------------------------------------
//
// A plan is a map; the empty map means no action. A non-empty plan has `op`, one of
// "keys", "contact", "separation", "remove", "exposure", "world", "machine", "access",
// "record", "open", "play", "share" (and "recorded", made only by a commit). Its fields:
//
//   source      integer     root the action starts from and replaces; absent means 0
//   root        PlacedNode  the new or changed root
//   target      integer     a root removed before `root` is added (absorbed, or changed in
//                           place); in "record" the node whose motion is recorded
//   closed      map         id -> boolean, the folded map to install
//   next_id     integer     the id counter after the action
//   parts       list        PlacedNodes that replace `source` (and `target`)
//   focus       integer     the node to select afterwards
//   joined      integer     the root a carried piece of a separation was joined to
//   held        integer     the body held in a separation
//   invalid     boolean     the carried piece cannot be placed here: shown, never prepared
//   regroup     boolean     a fold that regrouped the construction first
//   paint       boolean     the plan paints or acts on `target` in place (no `source`)
//   part        integer     the node to select after a paint or act; in "remove" the node
//                           addressed
//   remove      integer     "remove": the root taken apart or deleted
//   plan        map         "remove": the removal candidate {`parts`, `closed`, `next_id`}
//   retain      integer     "keys": the slot that receives `definition`
//   definition  Node        the key to store ("keys"), to share ("share"), the rule to
//                           test ("machine")
//   swap        integer     "keys": the slot the dragged key came from; it receives `prior`
//   prior       Node or {}  "keys": the former content of `retain`
//   clear       integer     "keys": a slot to empty
//   forget      integer     "keys": the slot whose key is deleted
//   paint_key   integer     "keys": the slot whose key `definition` replaces in place
//   slot        integer     "open", "play": the key slot tapped
//   selected_key integer    "access": the slot to select
//   armed       boolean     "access": the selected key is a material that paints on a tap
//   tokens      list        "machine": the rule's tokens
//   roots       list        "world": the whole new list of roots

// ---- context -----------------------------------------------------------------------
//
// The context is a map built by the view and completed by the session (the session's keys
// win on a clash):
//
//   area       Rect     the board area in table units; placements fit inside it
//   geometry   list     the `Body` records drawn on the board, as last laid out
//   start      Vec2     the gesture's start point in table units
//   selected   integer  the selected root (0 none)
//   recording  integer  the node whose motion is being recorded (0 none)
//   armed      Node     the selected tray key, or an empty map
//   clipboard  string   for a tap on the import key only: the clipboard text
//   mode       string   the current mode
//   goals      list     the station's bays (goal records)
//   machine    Rect     the machine's area; empty when the station has no tool
//   tool       map      the station's tool record, or an empty map
//   earned     map      station id -> earned tool
//   given      integer  number of leading tray slots that the mode gives
//   tokens     list     the machine's current rule tokens
//   tool_ok    boolean  the station's tool test has passed

// ---- working state -----------------------------------------------------------------

// What one proposal works on: the model of the `prepare` in progress (only read; its
// observation caches fill), the tray (slot -> key), the view's `Grab` (the proposal caches
// `pull`, `cut` and `held` in it for the rest of the gesture), the context, its mode and
// the clock that dates a paused or resumed motion.
struct Working {
  Model& model;
  const Value& keys;
  Value& grab;
  const Value& context;
  std::string screen_mode;
  const Clock& clock;
};

// ---- tagging -----------------------------------------------------------------------

// The plan with `op` set and, when source is not 0, `source`; an empty plan stays empty.
inline Value tag(Value plan, std::string_view op, std::int64_t source = 0) {
  if (plan.size() == 0) return Value::map();
  plan.set("op", Value(op));
  if (source != 0) plan.set("source", Value(source));
  return plan;
}

}  // namespace tabrilo
