// Tests of the gesture proposal: the order of the decision list on taps, tray drops and
// board drags, the operations its rules share, and the node look-ups.
#include "admission/proposal.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "admission/bays.h"
#include "admission/sharing.h"
#include "admission/slots.h"
#include "construction_fixture.h"
#include "model/toy_model.h"
#include "platform/headless/fake_clock.h"
#include "value/json.h"

namespace tabrilo {

// GoogleTest finds this printer by argument-dependent lookup, so it must stand in tabrilo itself;
// inside the unnamed namespace below, that lookup would miss it. With it, a failed comparison of
// two plans shows them as JSON.
void PrintTo(const Value& v, std::ostream* os) { *os << to_json(v).dump(); }

namespace {

using namespace fixture;

// Handed to a proposal as the context's area unless a test overrides it. {4, 4} lies inside and
// {40, 40} outside, which is what tells placing from disarming on an empty tap.
const Rect AREA{-10, -6, 20, 17};

// One gesture over a board and a tray: set the fields, then ask for the plan.
struct Gesture {
  Model model;
  // The tray, from slot number to key definition. A slot without an entry is free.
  Value keys = Value::map();
  // What the pointer holds. A proposal also writes into it (held, pull), and a test can read that
  // back or carry it into the next call, as successive moves of one drag do.
  Value grab = Value::map();
  // Extra context entries for one test. They are laid over the defaults in propose, so a test
  // names just what it needs.
  Value context = Value::map();
  std::string mode = "sandbox";
  FakeClock clock;
  // Gives ids to the nodes and keys a test builds. It starts at 1 because 0 stands for nothing
  // selected and not recording in the context.
  Counter counter{1};

  // Adds a root to the board and returns its id. The model's next_id catches up with the counter
  // here, so anything built after the last put leaves it behind again; tests that check or rely on
  // fresh ids then copy counter.next over by hand.
  std::int64_t put(const Value& node, Vec2 at) {
    place(model, node, at);
    model.next_id = counter.next;
    return node_id(node);
  }
  // The board's bodies, as the view lays them out.
  Value geometry() const {
    // Projected anew on each call from the roots and the folded map, so folding a scope or placing
    // another root shows in the next proposal without further steps.
    Value out = Value::list();
    for (const Body& b : project_scene(model.roots, model.folded)) out.push(body_value(b));
    return out;
  }
  // The body showing the node of this id.
  Value body(std::int64_t id) const {
    // A linear search over the projected bodies. An id that no body shows gives an empty Value,
    // the same thing the tests pass to say that nothing lies under the pointer.
    for (const Value& b : geometry().items())
      if (node_id(b.get("node")) == id) return b;
    return Value();
  }
  // Runs one proposal. A slot of -1 means that the pointer is over no slot, g is the body under it
  // and at is its position. The start defaults to {0, 0}, so in a board drag at is also the
  // distance moved: a root at {3, 3} dragged to {-3, -4.4} ends at {0, -1.4}.
  Value propose(std::int64_t slot, const Value& g, Vec2 at, bool on_board, bool tap = false) {
    Value ctx = Value::map({{"area", AREA},
                            {"geometry", geometry()},
                            {"start", Vec2{}},
                            {"selected", 0},
                            {"recording", 0},
                            {"given", 0}});
    // The test's entries go in after the defaults and replace them. The mode is set last of all,
    // so the context cannot disagree with the mode given to Working.
    for (const MapEntry& e : context.entries()) ctx.set(e.key, e.value);
    ctx.set("mode", mode);
    // Built from the members rather than from copies made here, because what the proposal writes
    // into the grab has to be visible to the test afterwards.
    Working w{model, keys, grab, ctx, mode, clock};
    return _propose_address(w, slot, g, at, on_board, tap);
  }
  // A grab of the key in this slot.
  void hold_key(std::int64_t slot) {
    // Reads the slot at once, so the key must be in the tray before the grab. The whole grab is
    // replaced, which drops a held or pull entry from an earlier drag.
    grab = Value::map({{"definition", keys.get(slot)}, {"slot", slot}});
  }
  // A grab of a board body, pressed at the origin of the table.
  void hold_body(std::int64_t id) {
    // The entry is the body pressed, but the position is that of its root. Pressing a seam or a
    // single block of a construction therefore still records where the whole construction stood.
    // The id must have a body on the board, or there is no root to look up.
    Value b = body(id);
    grab = Value::map(
        {{"entry", b}, {"pos", model.root(b.get("root").as_int()).get("pos").as_vec2()}});
  }
};

// A block of the whole number q, held as the fraction q/1.
Value digit(std::int64_t q, Counter& c) { return value_node(Rational{q, 1}, c); }
// A key that carries a turn and no quantity. It can be joined with another turn or applied to a
// construction, but makes no block when dropped on the empty board.
Value rotate_key(Counter& c) { return Value::map({{"id", _next(c)}, {"rotate", 1}}); }

// ---- taps --------------------------------------------------------------------------

TEST(ProposalTaps, KeysOpenPlayImportOrSelect) {
  // One key of each kind goes into its slot first; the grabs below then differ only in the slot
  // they name. A folder opens, a challenge plays, a material is selected and armed, and a digit is
  // selected unarmed.
  Gesture t;
  t.keys.set(21, Value::map({{"id", 0}, {"collection", Value::map({{0, digit(2, t.counter)}})}}));
  t.keys.set(22, Value::map({{"id", 0}, {"challenge", Value::map()}}));
  t.keys.set(IMPORT, Value::map({{"id", 50}, {"import", true}}));
  t.keys.set(
      FIRST_MATERIAL,
      Value::map(
          {{"id", 51},
           {"rgb", Value::list({Value::list({1, 1}), Value::list({0, 1}), Value::list({0, 1})})}}));
  t.keys.set(3, digit(3, t.counter));

  t.hold_key(21);
  EXPECT_EQ(t.propose(21, Value(), {}, false, true), Value::map({{"op", "open"}, {"slot", 21}}));
  t.hold_key(22);
  EXPECT_EQ(t.propose(22, Value(), {}, false, true), Value::map({{"op", "play"}, {"slot", 22}}));
  t.hold_key(FIRST_MATERIAL);
  EXPECT_EQ(t.propose(FIRST_MATERIAL, Value(), {}, false, true),
            Value::map({{"op", "access"}, {"selected_key", FIRST_MATERIAL}, {"armed", true}}));
  t.hold_key(3);
  EXPECT_EQ(t.propose(3, Value(), {}, false, true),
            Value::map({{"op", "access"}, {"selected_key", 3}, {"armed", false}}));

  // An invalid clipboard imports nothing; a share code lands in the lowest free saved slot
  // (21 and 22 are taken) with fresh ids counted from the model's.
  t.hold_key(IMPORT);
  // The text has the prefix of a share code but a body that cannot be decoded, so the refusal
  // comes from reading the code and not from a missing prefix.
  t.context.set("clipboard", "TABRILO1:not base64 at all");
  EXPECT_EQ(t.propose(IMPORT, Value(), {}, false, true), Value::map());
  // Set far above the counter, so the two sources of ids can be told apart: the digit encoded next
  // carries a small id, and an imported id of 500 or more can only have been counted from the
  // model.
  t.model.next_id = 500;
  t.context.set("clipboard", encode_key(digit(4, t.counter)));
  Value plan = t.propose(IMPORT, Value(), {}, false, true);
  EXPECT_EQ(plan.get("op"), Value("keys"));
  EXPECT_EQ(plan.get("retain"), Value(23));
  EXPECT_GE(node_id(plan.get("definition")), 500);
  // The import has used at least id 500, so the next_id handed back must lie beyond it; otherwise
  // the next node made would take the same id.
  EXPECT_GT(plan.get("next_id").as_int(), 500);
}

TEST(ProposalTaps, ImportNeedsAFreeSavedSlot) {
  Gesture t;
  // Fills the eight saved slots. The clipboard below holds a valid code, so the empty plan can
  // only come from the lack of room.
  for (std::int64_t s = FIRST_RETAINED; s < FIRST_RETAINED + 8; ++s)
    t.keys.set(s, digit(1, t.counter));
  t.keys.set(IMPORT, Value::map({{"id", 50}, {"import", true}}));
  t.hold_key(IMPORT);
  t.context.set("clipboard", encode_key(digit(4, t.counter)));
  EXPECT_EQ(t.propose(IMPORT, Value(), {}, false, true), Value::map());
}

TEST(ProposalTaps, DeleteSlotTapDoesNothingAndALivingWorldDecidesByItsOwnRules) {
  Gesture t;
  // The delete tool is held as a grab without a definition, so there is no key here that a tap
  // could select.
  t.grab = Value::map({{"delete_tool", true}});
  EXPECT_EQ(t.propose(DELETE, Value(), {}, false, true), Value::map());
  t.keys.set(3, digit(3, t.counter));
  t.hold_key(3);
  // The ids from the counter start at 1, so this entry under 0 folds no node built here; it is
  // what marks the model as a living world.
  t.model.folded.set(0, true);
  // The world selects a tapped key without arming it.
  EXPECT_EQ(t.propose(3, Value(), {}, false, true),
            Value::map({{"op", "access"}, {"selected_key", 3}, {"armed", false}}));
}

TEST(ProposalTaps, AnArmedMaterialPaintsTheTappedKeyOrBody) {
  Gesture t;
  Value red = Value::map(
      {{"id", _next(t.counter)},
       {"rgb", Value::list({Value::list({1, 1}), Value::list({0, 1}), Value::list({0, 1})})}});
  t.keys.set(3, digit(3, t.counter));
  std::int64_t id = t.put(digit(1, t.counter), {0, 0});
  // The armed material reaches the proposal through the grab, not the context: paint_key_on_tap
  // names the slot to repaint and tap_material is the paint.
  t.grab = Value::map(
      {{"definition", t.keys.get(3)}, {"slot", 3}, {"paint_key_on_tap", 3}, {"tap_material", red}});
  Value plan = t.propose(3, Value(), {}, false, true);
  EXPECT_EQ(plan.get("op"), Value("keys"));
  EXPECT_EQ(plan.get("paint_key"), Value(3));
  EXPECT_TRUE(plan.get("definition").present());

  // hold_body makes a new grab, so the material has to be added after it. On a body the field is
  // paint_on_tap, and the plan is a contact whose target is that body instead of a change of keys.
  t.hold_body(id);
  t.grab.set("paint_on_tap", red);
  plan = t.propose(-1, t.body(id), {0, 0}, true, true);
  EXPECT_EQ(plan.get("op"), Value("contact"));
  EXPECT_EQ(plan.get("target"), Value(id));
  EXPECT_TRUE(plan.get("paint").as_bool());

  // With a key selected, a tap on the empty board places a copy; off the area, it only
  // disarms.
  t.grab = Value::map({{"definition", t.keys.get(3)}, {"empty_tap", true}});
  EXPECT_EQ(t.propose(-1, Value(), {4, 4}, true, true).get("op"), Value("contact"));
  EXPECT_EQ(t.propose(-1, Value(), {40, 40}, true, true),
            Value::map({{"op", "access"}, {"armed", false}}));
}

TEST(ProposalTaps, TapOnASeamFoldsItsScope) {
  Gesture t;
  Value sum = joined_by(digit(2, t.counter), PLUS, digit(3, t.counter), t.counter);
  std::int64_t root = t.put(sum, {0, 3});
  std::int64_t seam = 0;
  // The sign is a node of its own among the parts. A sum of two digits has one sign, so the loop
  // ends with its id.
  for (const Value& p : sum.get("parts").items())
    if (is_operator(p.get("node"))) seam = node_id(p.get("node"));
  t.hold_body(seam);
  // The tap is on the sign, but the selection is the root around it. Both are needed: the same tap
  // with selected at 0 gives an empty plan below.
  t.context.set("selected", root);
  Value plan = t.propose(-1, t.body(seam), {0, 3}, true, true);
  EXPECT_EQ(plan.get("op"), Value("exposure"));
  // The plan names the root as its source and not the tapped sign, since the fold changes the
  // construction as a whole.
  EXPECT_EQ(plan.get("source"), Value(root));
  EXPECT_TRUE(plan.get("root").present());
  // Nothing selected: no action.
  t.context.set("selected", 0);
  EXPECT_EQ(t.propose(-1, t.body(seam), {0, 3}, true, true), Value::map());
}

// ---- keys dropped on keys ----------------------------------------------------------

TEST(ProposalTray, GivenKeysCannotBeDeleted) {
  Gesture t;
  t.mode = "station";
  // A count taken from slot 0 upwards: with 2, slots 0 and 1 are given. Key 1 is therefore refused
  // and key 4 may be forgotten.
  t.context.set("given", 2);
  t.keys.set(1, digit(1, t.counter));
  t.keys.set(4, digit(4, t.counter));
  t.hold_key(1);
  EXPECT_EQ(t.propose(CHALLENGE_DELETE, Value(), {}, false), Value::map());
  t.hold_key(4);
  EXPECT_EQ(t.propose(CHALLENGE_DELETE, Value(), {}, false),
            Value::map({{"op", "keys"}, {"forget", 4}}));
}

TEST(ProposalTray, SandboxJoinsBeforeGathering) {
  Gesture t;
  t.keys.set(ROTATE, rotate_key(t.counter));
  t.keys.set(2, digit(2, t.counter));
  // Slots 21 to 23 are filled on purpose: the lowest free saved slot is then 24, which cannot be
  // confused with the slot dropped on.
  t.keys.set(21, rotate_key(t.counter));
  t.keys.set(22, digit(3, t.counter));
  t.keys.set(23, digit(5, t.counter));

  // Two turns compose; from the palette the join goes to the lowest free saved slot.
  t.hold_key(ROTATE);
  Value plan = t.propose(21, Value(), {}, false);
  EXPECT_EQ(plan.get("op"), Value("keys"));
  EXPECT_EQ(plan.get("retain"), Value(24));
  EXPECT_TRUE(plan.get("definition").present());
  // The source is a palette key, which stays where it is, so the plan must not ask for it to be
  // cleared.
  EXPECT_FALSE(plan.has("clear"));

  // Two digits join into their sum, kept in a free saved slot as well.
  t.hold_key(2);
  EXPECT_EQ(t.propose(22, Value(), {}, false).get("retain"), Value(24));

  // A mark joins nothing: the digit is gathered with it, the old key first.
  t.keys.set(22, Value::map({{"id", _next(t.counter)}, {"stop", true}}));
  // Unlike a join, gathering stays in the slot dropped on, here 22, because the new folder
  // contains the key that was there.
  plan = t.propose(22, Value(), {}, false);
  EXPECT_EQ(plan.get("retain"), Value(22));
  // Index 0 is the key already in the slot and index 1 the one dropped. The folder itself has id
  // 0, like the other folders and challenges here.
  EXPECT_EQ(plan.get("definition"),
            Value::map({{"id", 0},
                        {"collection", Value::map({{0, t.keys.get(22)}, {1, t.keys.get(2)}})}}));
  EXPECT_FALSE(plan.has("clear"));

  // Between saved slots the source is emptied.
  t.hold_key(23);
  EXPECT_EQ(t.propose(22, Value(), {}, false).get("clear"), Value(23));

  // A folder with a gap takes the key into the gap, entries kept in index order.
  Value one = digit(1, t.counter), three = digit(3, t.counter);
  t.keys.set(22, Value::map({{"id", 0}, {"collection", Value::map({{0, one}, {2, three}})}}));
  // Key 23 is still held from the step above. Indices 0 and 2 are taken, so it enters at 1 and not
  // behind the last entry at 3.
  plan = t.propose(22, Value(), {}, false);
  EXPECT_EQ(plan.get("definition").get("collection"),
            Value::map({{0, one}, {1, t.keys.get(23)}, {2, three}}));
}

TEST(ProposalTray, AFullCollectionRefusesANinthKey) {
  Gesture t;
  Value folder = Value::map({{"id", 0}, {"collection", Value::map()}});
  // Each round puts back a collection with one more entry, giving indices 0 to 7. That is the most
  // a folder takes.
  for (std::int64_t i = 0; i < 8; ++i)
    folder.set("collection", folder.get("collection").with(i, digit(1, t.counter)));
  t.keys.set(21, folder);
  t.keys.set(2, digit(2, t.counter));
  t.hold_key(2);
  EXPECT_EQ(t.propose(21, Value(), {}, false), Value::map());
  // With seven, the eighth goes to index 7.
  t.keys.set(21, folder.with("collection", folder.get("collection").without(7)));
  // Removing index 7 left 0 to 6, so the first free index is 7 again. The grab of key 2 is
  // unchanged, which shows that room in the folder is what decides.
  Value plan = t.propose(21, Value(), {}, false);
  EXPECT_EQ(plan.get("definition").get("collection").get(7), t.keys.get(2));
}

TEST(ProposalTray, StationJoinUsesUpTheDraggedKey) {
  Gesture t;
  t.mode = "station";
  t.keys.set(0, rotate_key(t.counter));
  t.keys.set(1, rotate_key(t.counter));
  t.hold_key(0);
  Value plan = t.propose(1, Value(), {}, false);
  // In a station the result replaces the key dropped on and the dragged slot is emptied: two keys
  // become one. The sandbox instead keeps both turns and saves the result in a free slot.
  EXPECT_EQ(plan.get("paint_key"), Value(1));
  EXPECT_EQ(plan.get("clear"), Value(0));
}

TEST(ProposalTray, MachineComesBeforeJoins) {
  Gesture t;
  t.mode = "station";
  t.keys.set(0, rotate_key(t.counter));
  t.keys.set(1, rotate_key(t.counter));
  // Both keys are turns and would join, as in the station join test above, so the position of the
  // drop inside or outside this rectangle is what separates the two results.
  t.context.set("machine", Rect{2, 2, 3, 3});
  t.context.set("tool", Value::map({{"kind", "turn"}}));
  t.context.set("tokens", Value::list());
  t.hold_key(0);
  // The view may report a slot and the machine at once; the machine wins.
  Value plan = t.propose(1, Value(), {3, 3}, true);
  EXPECT_EQ(plan.get("op"), Value("machine"));
  // The plan carries the new token list. It began empty, so the one entry is the turn just dropped
  // in.
  EXPECT_EQ(plan.get("tokens").size(), 1u);
  EXPECT_TRUE(plan.get("definition").has("rotate"));
  // Outside the machine the same drop joins.
  EXPECT_EQ(t.propose(1, Value(), {8, 8}, true).get("op"), Value("keys"));
}

TEST(ProposalTray, RetainSwapsOutsideTheSandboxAndCopiesFromThePalette) {
  Gesture t;
  t.keys.set(2, digit(2, t.counter));
  t.hold_key(2);
  // Slot 25 is empty and saved, so the key is kept there. The plan has neither clear nor swap, and
  // the palette keeps its own key.
  EXPECT_EQ(t.propose(25, Value(), {}, false),
            Value::map({{"op", "keys"}, {"retain", 25}, {"definition", t.keys.get(2)}}));
  // A palette slot is no place to keep a key in the sandbox.
  EXPECT_EQ(t.propose(5, Value(), {}, false), Value::map());

  Gesture s;
  s.mode = "station";
  // Makes slot 0 the one given slot; slots 3 and 6 are open to moves.
  s.context.set("given", 1);
  s.keys.set(0, digit(1, s.counter));
  s.keys.set(3, digit(3, s.counter));
  s.hold_key(3);
  // Outside the sandbox the two slots change places: swap names the slot the key came from and
  // prior is what goes back there. Slot 6 was empty, hence the empty map.
  EXPECT_EQ(s.propose(6, Value(), {}, false), Value::map({{"op", "keys"},
                                                          {"retain", 6},
                                                          {"definition", s.keys.get(3)},
                                                          {"swap", 3},
                                                          {"prior", Value::map()}}));
  // Nothing moves into or out of a given slot.
  EXPECT_EQ(s.propose(0, Value(), {}, false).get("retain"), Value());
  // The other direction: slot 6 is free and open, so the refusal comes from the source being
  // given.
  s.hold_key(0);
  EXPECT_EQ(s.propose(6, Value(), {}, false), Value::map());
}

// ---- board drags -------------------------------------------------------------------

TEST(ProposalBoard, WorkedConstructionFillsABayBeforeJoining) {
  Gesture t;
  t.mode = "station";
  // The bay wants 6, which is what the folded 2 × 3 below amounts to.
  t.context.set("goals", Value::list({Value::map({{"pos", Vec2{0, -1.4}}, {"quantity", 6}})}));
  // This block stands close to the bay and is passed as the body under the pointer, so filling the
  // bay and joining the block are both possible and the order of the rules decides.
  std::int64_t other = t.put(digit(1, t.counter), {0.2, -1.2});
  Value product = joined_by(digit(2, t.counter), TIMES, digit(3, t.counter), t.counter);
  std::int64_t id = t.put(product, {3, 3});
  // Folded, the product shows as one body under its own id, which hold_body then looks up.
  t.model.folded.set(id, true);
  t.hold_body(id);
  // The root stood at {3, 3}, so this drag brings it to {0, -1.4}, exactly onto the bay.
  Value plan = t.propose(-1, t.body(other), {-3, -4.4}, true);
  EXPECT_EQ(plan.get("op"), Value("contact"));
  EXPECT_EQ(plan.get("source"), Value(id));
  EXPECT_FALSE(plan.has("target"));
  Vec2 at = plan.get("root").get("pos").as_vec2();
  EXPECT_DOUBLE_EQ(at.x, 0);
  EXPECT_DOUBLE_EQ(at.y, -1.4);
}

TEST(ProposalBoard, ASumDoesNotFillTheBayFirst) {
  Gesture t;
  t.mode = "station";
  t.context.set("goals", Value::list({Value::map({{"pos", Vec2{0, -1.4}}, {"quantity", 5}})}));
  std::int64_t other = t.put(digit(1, t.counter), {0.2, -1.2});
  // 2 + 3 is the 5 this bay wants, and the places and the drag are those of the product test. A
  // wrong amount is therefore not the reason that the block is joined first.
  Value sum = joined_by(digit(2, t.counter), PLUS, digit(3, t.counter), t.counter);
  std::int64_t id = t.put(sum, {3, 3});
  t.model.folded.set(id, true);
  t.hold_body(id);
  Value plan = t.propose(-1, t.body(other), {-3, -4.4}, true);
  EXPECT_EQ(plan.get("op"), Value("contact"));
  EXPECT_EQ(plan.get("target"), Value(other));
}

TEST(ProposalBoard, RecordingNeverJoins) {
  Gesture t;
  std::int64_t other = t.put(digit(1, t.counter), {0, 0});
  std::int64_t id = t.put(digit(1, t.counter), {3, 0});
  t.hold_body(id);
  t.context.set("recording", id);
  // Dragged right beside the other block: it follows the pointer and joins nothing.
  Value plan = t.propose(-1, t.body(other), {-2, 0}, true);
  EXPECT_EQ(plan.get("op"), Value("contact"));
  EXPECT_FALSE(plan.has("target"));
  // The block started at x = 3 and moved by -2, so it stands at 1, right beside the block at 0,
  // without being joined to it.
  EXPECT_DOUBLE_EQ(plan.get("root").get("pos").as_vec2().x, 1);
  // Not recording, the same drag joins the other block.
  t.context.set("recording", 0);
  EXPECT_EQ(t.propose(-1, t.body(other), {-2, 0}, true).get("target"), Value(other));
}

TEST(ProposalBoard, TheFirstCutOfASeamDragDecidesTheSide) {
  Gesture t;
  Value sum = joined_by(digit(1, t.counter), PLUS, digit(1, t.counter), t.counter);
  std::int64_t id = t.put(sum, {0, 0});
  std::int64_t seam = 0;
  for (const Value& p : sum.get("parts").items())
    if (is_operator(p.get("node"))) seam = node_id(p.get("node"));
  t.hold_body(seam);
  // The pointer leaves the seam to the right. This first call picks the piece to carry and writes
  // its id into the grab, where the next lines read it.
  Value right = t.propose(-1, Value(), {1.5, 0}, true);
  EXPECT_EQ(right.get("op"), Value("separation"));
  EXPECT_EQ(right.get("source"), Value(id));
  std::int64_t held = t.grab.get("held").as_int();
  EXPECT_NE(held, 0);
  // Turning the pointer the other way keeps carrying the same piece.
  Value left = t.propose(-1, Value(), {-1.5, 0}, true);
  // The second call runs on the same grab, with no new hold_body between, because the choice lives
  // there. Were the side worked out afresh from each position, the carried piece would change
  // whenever the pointer crossed the seam.
  EXPECT_EQ(t.grab.get("held").as_int(), held);
  EXPECT_EQ(left.get("op"), Value("separation"));
}

TEST(ProposalBoard, DeleteToolRemovesTheBodyUnderThePointer) {
  Gesture t;
  std::int64_t id = t.put(digit(1, t.counter), {0, 0});
  t.grab = Value::map({{"delete_tool", true}});
  Value plan = t.propose(-1, t.body(id), {0, 0}, true);
  EXPECT_EQ(plan.get("op"), Value("remove"));
  EXPECT_EQ(plan.get("remove"), Value(id));
  // A single block is its own root, so the construction to remove and the part pointed at have the
  // same id here.
  EXPECT_EQ(plan.get("part"), Value(id));
  EXPECT_EQ(t.propose(-1, Value(), {0, 0}, false), Value::map());
}

TEST(ProposalBoard, APaintedConstructionOnAKeyRepaintsTheKey) {
  Gesture t;
  Value red = Value::map(
      {{"id", _next(t.counter)},
       {"rgb", Value::list({Value::list({1, 1}), Value::list({0, 1}), Value::list({0, 1})})}});
  std::int64_t id = t.put(red, {0, 0});
  t.keys.set(21, digit(3, t.counter));
  t.keys.set(3, digit(3, t.counter));
  // The two keys were built after the put, so the counter has moved on; without this line, ids
  // counted from the model could repeat theirs.
  t.model.next_id = t.counter.next;
  t.hold_body(id);
  // On a saved slot it is kept there; on a palette key, which keeps no construction, it
  // repaints the key.
  EXPECT_EQ(t.propose(21, Value(), {0, 5}, false).get("retain"), Value(21));
  Value plan = t.propose(3, Value(), {0, 5}, false);
  EXPECT_EQ(plan.get("op"), Value("keys"));
  EXPECT_EQ(plan.get("paint_key"), Value(3));
  EXPECT_TRUE(plan.get("definition").present());
  // The construction lends its paint and stays on the board: a plan with a source would take it
  // away.
  EXPECT_FALSE(plan.has("source"));
}

// ---- keys over the board -----------------------------------------------------------

TEST(ProposalKeys, FlagTogglesGoalOnToolKeysAndBoardRoots) {
  Gesture t;
  t.keys.set(FLAG, Value::map({{"id", 60}, {"flag", true}}));
  t.keys.set(21, rotate_key(t.counter));
  t.keys.set(22, digit(3, t.counter));
  t.hold_key(FLAG);
  // The changed key goes back to its own slot through paint_key, with nothing altered but the goal
  // entry.
  EXPECT_EQ(
      t.propose(21, Value(), {}, false),
      Value::map(
          {{"op", "keys"}, {"paint_key", 21}, {"definition", t.keys.get(21).with("goal", true)}}));
  // Slot 22 holds a plain digit. Among the keys the flag takes tools such as a turn, so this drop
  // gives nothing.
  EXPECT_EQ(t.propose(22, Value(), {}, false), Value::map());
  // The second half of the toggle: with the goal already set, the flag takes the entry out
  // altogether, which is why the check is on has and not on a false value.
  t.keys.set(21, t.keys.get(21).with("goal", true));
  EXPECT_FALSE(t.propose(21, Value(), {}, false).get("definition").has("goal"));

  std::int64_t id = t.put(digit(1, t.counter), {0, 0});
  // The flag key is still held from the tray checks. On the board it marks the root of the body
  // under it, and there a digit is accepted.
  Value plan = t.propose(-1, t.body(id), {0, 0}, true);
  EXPECT_EQ(plan.get("op"), Value("contact"));
  EXPECT_EQ(plan.get("target"), Value(id));
  EXPECT_TRUE(plan.get("root").get("node").get("goal").as_bool());
  EXPECT_EQ(t.propose(-1, Value(), {0, 0}, true), Value::map());
}

TEST(ProposalKeys, ShareTakesAnyKeyButTheShareAndImportKeys) {
  Gesture t;
  t.keys.set(2, digit(2, t.counter));
  t.keys.set(SHARE, Value::map({{"id", 61}, {"share", true}}));
  t.keys.set(IMPORT, Value::map({{"id", 62}, {"import", true}}));
  t.hold_key(2);
  EXPECT_EQ(t.propose(SHARE, Value(), {}, false),
            Value::map({{"op", "share"}, {"definition", t.keys.get(2)}}));
  t.hold_key(IMPORT);
  // Checks only that sharing is refused; what other rules make of this drop is left open.
  EXPECT_NE(t.propose(SHARE, Value(), {}, false).get("op"), Value("share"));
}

TEST(ProposalKeys, DigitPlacedTurnActsTurnAloneDoesNothing) {
  Gesture t;
  t.keys.set(2, digit(2, t.counter));
  t.keys.set(ROTATE, rotate_key(t.counter));
  // Brings the model level with the counter, so that ids already used by the keys lie below
  // next_id and a fresh one can be recognised.
  t.model.next_id = t.counter.next;

  t.hold_key(2);
  Value plan = t.propose(-1, Value(), {4, 4}, true);
  EXPECT_EQ(plan.get("op"), Value("contact"));
  EXPECT_FALSE(plan.has("source"));
  // The key's own id is lower than next_id. The block placed must have a new one, or a second drop
  // of the same key would put two nodes of one id on the board.
  EXPECT_GE(node_id(plan.get("root").get("node")), t.model.next_id);

  t.hold_key(ROTATE);
  EXPECT_EQ(t.propose(-1, Value(), {4, 4}, true), Value::map());
  Value two = joined_by(digit(1, t.counter), PLUS, digit(1, t.counter), t.counter);
  std::int64_t id = t.put(two, {0, 0});
  // A turn acts on the whole construction, whichever of its blocks is under the pointer.
  std::int64_t block = node_id(two.get("parts").at(0).get("node"));
  // The body passed is that of the first block, yet target and root below carry the id of the
  // whole sum: the turn changes the construction in place, so it keeps its id.
  plan = t.propose(-1, t.body(block), {0, 0}, true);
  EXPECT_EQ(plan.get("op"), Value("contact"));
  EXPECT_EQ(plan.get("target"), Value(id));
  EXPECT_EQ(node_id(plan.get("root").get("node")), id);
  EXPECT_TRUE(plan.get("paint").as_bool());
  EXPECT_FALSE(plan.has("source"));
}

TEST(ProposalKeys, AKeyDroppedOnAWaitingSignStandsLeftOfIt) {
  Gesture t;
  // A sign alone on the board, with no block on either side yet.
  std::int64_t sign = t.put(seam(TIMES, t.counter), {2, 2});
  t.keys.set(3, digit(3, t.counter));
  t.model.next_id = t.counter.next;
  t.hold_key(3);
  Value plan = t.propose(-1, t.body(sign), {2, 2}, true);
  EXPECT_EQ(plan.get("op"), Value("contact"));
  EXPECT_EQ(plan.get("target"), Value(sign));
  // The result is a group made of the digit and the sign, not a digit standing in place of the
  // sign.
  EXPECT_TRUE(is_group(plan.get("root").get("node")));
}

TEST(ProposalKeys, StopKeyFreezesAMotionAtItsPhase) {
  Gesture t;
  // The motion began half a second before the clock's present time, with phase 0 and a period of
  // 1. Its phase now is 0 + 0.5 / 1 = 0.5, the value expected below.
  Value motion =
      Value::map({{"path", Value::list({Value::list({0.0, 0.0}), Value::list({1.0, 0.0})})},
                  {"period", 1.0},
                  {"epoch", FakeClock::START_WALL - 0.5},
                  {"phase", 0.0},
                  {"since", 7}});
  std::int64_t id = t.put(digit(1, t.counter).with("motion", motion), {0, 0});
  // The grab is written by hand because hold_key would need the stop key in the tray, and this
  // tray is empty.
  t.grab = Value::map({{"definition", Value::map({{"id", 63}, {"stop", true}})}, {"slot", STOP}});
  Value plan = t.propose(-1, t.body(id), {0, 0}, true);
  EXPECT_EQ(plan.get("op"), Value("contact"));
  EXPECT_EQ(plan.get("target"), Value(id));
  // Freezing stores the phase reached and moves the epoch to the present, so the two still
  // describe the same point of the path. The since entry is dropped.
  const Value& now = plan.get("root").get("node").get("motion");
  EXPECT_TRUE(now.get("paused").as_bool());
  EXPECT_DOUBLE_EQ(now.get("phase").as_real(), 0.5);
  EXPECT_DOUBLE_EQ(now.get("epoch").as_real(), FakeClock::START_WALL);
  EXPECT_FALSE(now.has("since"));

  // A construction without a motion has nothing to stop; the record key picks its root.
  std::int64_t still = t.put(digit(1, t.counter), {4, 0});
  EXPECT_EQ(t.propose(-1, t.body(still), {4, 0}, true), Value::map());
  t.grab =
      Value::map({{"definition", Value::map({{"id", 64}, {"record", true}})}, {"slot", RECORD}});
  // Recording starts with a plan that names just the root; the construction itself is not changed
  // by it.
  EXPECT_EQ(t.propose(-1, t.body(still), {4, 0}, true),
            Value::map({{"op", "record"}, {"target", still}}));
}

TEST(ProposalKeys, ChallengeKeyLaysItsItemsOut) {
  Gesture t;
  // Two cars, then three pieces. {1, 0} is put into the car at index 0 and gives no part of its
  // own, while 4 and 5 lie loose; so the parts are the two cars followed by the two loose pieces.
  Value challenge = Value::map({{"cars", Value::list({2, 3})},
                                {"pieces", Value::list({Value::list({1, 0}), 4, 5})},
                                {"goal", Value::map({{"moving", 1}})}});
  t.grab =
      Value::map({{"definition", Value::map({{"id", 0}, {"challenge", challenge}})}, {"slot", 21}});
  Value plan = t.propose(-1, Value(), {1, 1}, true);
  EXPECT_EQ(plan.get("op"), Value("separation"));
  EXPECT_FALSE(plan.has("source"));
  const Value& parts = plan.get("parts");
  // An assertion that ends the test, since the checks below reach into the parts by index.
  ASSERT_EQ(parts.size(), 4u);  // two cars, two loose pieces
  int goals = 0, moving_goals = 0;
  for (const Value& p : parts.items()) {
    goals += p.get("node").get("goal").as_bool() ? 1 : 0;
    moving_goals += moves(p.get("node")) ? 1 : 0;
  }
  EXPECT_EQ(goals, 3);  // the cars and the first loose piece
  EXPECT_EQ(moving_goals, 1);
  // The car holding a carriage is painted as one; the wanted row stands above the pieces.
  EXPECT_TRUE(parts.at(0).get("node").has("surface"));
  EXPECT_FALSE(parts.at(1).get("node").has("surface"));
  // y grows downwards, so the smaller value is the higher row.
  EXPECT_LT(parts.at(0).get("pos").as_vec2().y, parts.at(2).get("pos").as_vec2().y);
  EXPECT_GE(plan.get("next_id").as_int(), t.model.next_id);
}

TEST(ProposalKeys, ADrawnStrokeBecomesAChainOfBlocks) {
  Gesture t;
  // Three cells in an L: one step along x, then one along y. The chain must come out with a block
  // for each.
  Value cells = Value::list({Value::list({0, 0}), Value::list({1, 0}), Value::list({1, 1})});
  t.grab = Value::map({{"definition", Value::map({{"id", 65}, {"shape", "path"}})},
                       {"slot", SHAPES + 3},
                       {"stroke", Value::map({{"cells", cells}, {"center", Vec2{2, 2}}})}});
  Value plan = t.propose(-1, Value(), {3, 3}, true);
  EXPECT_EQ(plan.get("op"), Value("contact"));
  const Value& node = plan.get("root").get("node");
  EXPECT_EQ(shape_cells(node).size(), 3u);
  EXPECT_EQ(node.get("surface").get("shape"), Value("path"));
  // The definition and slot stay as they were; only the stroke shrinks. A single cell makes no
  // chain, so nothing is placed.
  t.grab.set("stroke",
             Value::map({{"cells", Value::list({Value::list({0, 0})})}, {"center", Vec2{2, 2}}}));
  EXPECT_EQ(t.propose(-1, Value(), {3, 3}, true), Value::map());
}

// ---- group results -----------------------------------------------------------------

TEST(ProposalResults, ADivisionIsDealtOutASumCarriedClosed) {
  Gesture t;
  Value division = joined_by(digit(6, t.counter), DIVIDE, digit(2, t.counter), t.counter);
  std::int64_t id = t.put(division, {0, 0});
  // The held definition is the result, 6 / 2 = 3, and result_source names the construction it was
  // taken from. That construction, not a loose digit 3, is the source of the plan.
  t.grab = Value::map({{"definition", digit(3, t.counter)}, {"result_source", id}});
  t.model.next_id = t.counter.next;
  Value plan = t.propose(-1, Value(), {0, 5}, true);
  EXPECT_EQ(plan.get("op"), Value("separation"));
  EXPECT_EQ(plan.get("source"), Value(id));

  Gesture s;
  Value sum = joined_by(digit(2, s.counter), PLUS, digit(3, s.counter), s.counter);
  std::int64_t sid = s.put(sum, {0, 0});
  s.grab = Value::map({{"definition", digit(5, s.counter)}, {"result_source", sid}});
  s.model.next_id = s.counter.next;
  plan = s.propose(-1, Value(), {0, 5}, true);
  EXPECT_EQ(plan.get("op"), Value("contact"));
  EXPECT_EQ(plan.get("source"), Value(sid));
  // The sum is carried whole and folded: closed maps its own id to true, so it arrives showing its
  // result.
  EXPECT_TRUE(plan.get("closed").get(sid).as_bool());
  // Off the board there is nowhere to carry it, so the plan is empty.
  EXPECT_EQ(s.propose(-1, Value(), {0, 5}, false), Value::map());
}

TEST(ProposalBoard, AnOpenRowGoesIntoTheBayUnderTheBlockHeldNotUnderItsMiddle) {
  // An open row of four with its first block right below a bay wanting 1; a bay wanting 4
  // lies under the row's middle once the first block is over the bay wanting 1.
  const Vec2 ONE{-0.8, -1.4}, FOUR{0.8, -1.4};
  struct Case {
    const char* what;
    Vec2 to;         // where the first block is dragged
    const char* op;  // what the drop does
    bool whole;      // the whole row goes into the bay (else the block is cut off)
  } cases[] = {
      {"onto the bay wanting 1", ONE, "separation", false},
      {"onto the bay wanting 4", FOUR, "contact", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Gesture t;
    t.mode = "station";
    t.context.set("goals", Value::list({Value::map({{"pos", ONE}, {"quantity", 1}}),
                                        Value::map({{"pos", FOUR}, {"quantity", 4}})}));
    // Finds the leftmost block of the row and its offset from the root. Signs are skipped, and the
    // start value of 1e9 lets the first block seen win the first comparison.
    Value row = blocks(4, t.counter);
    std::int64_t first = 0;
    Vec2 rel{1e9, 0};
    for (const Value& p : row.get("parts").items()) {
      Vec2 at = p.get("pos").as_vec2();
      if (!is_operator(p.get("node")) && at.x < rel.x) rel = at, first = node_id(p.get("node"));
    }
    // Subtracting the block's offset puts the block, not the root, at {-0.8, 2}, straight below
    // the bay wanting 1.
    std::int64_t id = t.put(row, {ONE.x - rel.x, 2 - rel.y});
    t.hold_body(first);
    // The press is at the block itself, so the distance moved is to minus start: {0, -3.4} for the
    // bay wanting 1 and {1.6, -3.4} for the one wanting 4.
    t.context.set("start", Vec2{ONE.x, 2});
    Value plan = t.propose(-1, Value(), k.to, true);
    EXPECT_EQ(plan.get("op"), Value(k.op));
    EXPECT_EQ(plan.get("source"), Value(id));
    if (k.whole) {
      EXPECT_EQ(node_id(plan.get("root").get("node")), id);
      // The root sits exactly at the bay's x and not at the dragged block's offset from it: the
      // whole row is set into the bay, and it goes in closed.
      EXPECT_EQ(plan.get("root").get("pos").as_vec2().x, FOUR.x);
      EXPECT_TRUE(plan.get("closed").get(id).as_bool());
      continue;
    }
    // The block cut off must keep its id to be found among the parts; an empty entry means it was
    // not there.
    Value cut = by_id(plan.get("parts"), first);
    EXPECT_NE(cut.size(), 0u);
    // Compared with a tolerance, because the position comes from adding and subtracting offsets in
    // floating point.
    EXPECT_NEAR(cut.get("pos").as_vec2().x, ONE.x, 1e-9);
    EXPECT_NEAR(cut.get("pos").as_vec2().y, ONE.y, 1e-9);
  }
}

// ---- pulling and putting together --------------------------------------------------

TEST(ProposalBoard, AnEndBlockPulledAwayFromItsSeamComesOff) {
  Gesture t;
  // (1 + 1) × 1, so the last part is a block at the end of the row with one seam beside it.
  Value chain = joined_by(joined_by(digit(1, t.counter), PLUS, digit(1, t.counter), t.counter),
                          TIMES, digit(1, t.counter), t.counter);
  std::int64_t id = t.put(chain, {0, 0});
  Value last = chain.get("parts").at(chain.get("parts").size() - 1).get("node");
  t.hold_body(node_id(last));
  // The move is 2 along the row and 0.2 across it, so it counts as a pull on the seam. The grab
  // then records both the pull and the block carried.
  Value plan = t.propose(-1, Value(), {2, 0.2}, true);
  EXPECT_EQ(plan.get("op"), Value("separation"));
  EXPECT_EQ(plan.get("source"), Value(id));
  EXPECT_NE(t.grab.get("pull").as_int(), 0);
  EXPECT_EQ(t.grab.get("held").as_int(), node_id(last));

  // Dragged across the seam's axis it does not pull: the whole construction moves.
  t.hold_body(node_id(last));
  plan = t.propose(-1, Value(), {0.2, 3}, true);
  // An explicit 0: the direction has been judged and found not to pull. hold_body just made a
  // fresh grab, so the result of the first drag plays no part.
  EXPECT_EQ(t.grab.get("pull"), Value(0));
  EXPECT_EQ(plan.get("op"), Value("contact"));
  EXPECT_EQ(plan.get("source"), Value(id));
}

TEST(ProposalBoard, TwoPartsOfOneRootPutTogetherFoldTheirSeam) {
  Gesture t;
  Value left = digit(1, t.counter), right = digit(1, t.counter);
  Value sum = joined_by(left, PLUS, right, t.counter);
  std::int64_t id = t.put(sum, {0, 0});
  t.hold_body(node_id(left));
  // The left block is moved by 1 onto its neighbour in the same sum. The two are joined already,
  // so the plan is the fold that a tap on their seam gives, not a contact.
  Value plan = t.propose(-1, t.body(node_id(right)), {1, 0}, true);
  EXPECT_EQ(plan.get("op"), Value("exposure"));
  EXPECT_EQ(plan.get("source"), Value(id));
}

// ---- slot tests --------------------------------------------------------------------

TEST(Slots, SavedDeletionAndFreeSlots) {
  // Both ends of the saved range, 21 and 28, with the slot just outside each.
  for (auto [slot, saved] : {std::pair{20, false}, {21, true}, {28, true}, {29, false}})
    EXPECT_EQ(saved_slot(slot), saved) << slot;
  EXPECT_EQ(deletion_slot("sandbox"), DELETE);
  EXPECT_EQ(deletion_slot("station"), CHALLENGE_DELETE);
  EXPECT_EQ(deletion_slot("world"), CHALLENGE_DELETE);

  // Key 3 lies outside the saved range and must not affect the result; 24 leaves a hole in the
  // middle.
  Value keys = Value::map(
      {{21, Value::map({{"id", 1}})}, {24, Value::map({{"id", 2}})}, {3, Value::map({{"id", 3}})}});
  // The order matters as well as the content: ascending, so that the first entry is the lowest
  // free slot.
  EXPECT_EQ(free_slots(keys), (std::vector<std::int64_t>{22, 23, 25, 26, 27, 28}));
}

TEST(Slots, StationKeysUseTheTrueSigns) {
  // The typographic minus and the hyphen look alike but are different characters. Writing them as
  // escapes keeps an editor or a font from hiding which one is meant.
  EXPECT_TRUE(station_key("\u2212"));  // the minus sign
  EXPECT_FALSE(station_key("-"));
  EXPECT_TRUE(station_key("\u00f7"));
  EXPECT_FALSE(station_key("/"));
  // Only the entry of the multiplication sign has its slot checked; the other entries are passed
  // over.
  for (const StationKey& k : STATION_KEYS) {
    if (k.symbol == "\u00d7") {
      EXPECT_EQ(k.slot, 12);
    }
  }
}

// ---- node look-ups -----------------------------------------------------------------

TEST(ProposalNodes, FindAndSetDeepInATree) {
  Counter c{1};
  // The sum is nested inside a product, so a look-up that stopped at the outer parts would miss
  // the block sought.
  Value inner = joined_by(digit(1, c), PLUS, digit(1, c), c);
  Value outer = joined_by(inner, TIMES, digit(2, c), c);
  std::int64_t deep = node_id(inner.get("parts").at(0).get("node"));
  EXPECT_EQ(find_node(outer, deep), inner.get("parts").at(0).get("node"));
  EXPECT_EQ(find_node(outer, 9999), Value());
  // Returns a changed tree and leaves the one given as it was, which the check on outer below
  // confirms. With an unknown id the result equals the input.
  Value changed = with_property(outer, deep, "goal", true);
  EXPECT_TRUE(find_node(changed, deep).get("goal").as_bool());
  EXPECT_FALSE(find_node(outer, deep).has("goal"));
  EXPECT_EQ(with_property(outer, 9999, "goal", true), outer);
}

}  // namespace
}  // namespace tabrilo
