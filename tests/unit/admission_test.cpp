// The admission: prepare then commit, stale and repeated commits, the projection of each
// op, the recorded-motion commit.
#include <gtest/gtest.h>

#include <string>

#include "admission/construction_admission.h"
#include "admission/projection.h"
#include "admission/proposal.h"
#include "admission/slots.h"
#include "construction_fixture.h"
#include "model_invariants.h"
#include "platform/headless/fake_clock.h"

namespace tabrilo {
namespace {

using namespace fixture;
using testing_support::model_invariants;

// Wide enough for the ordinary drops of these tests, the farthest at (2, 4). A test about leaving
// the area sets a smaller one in the context.
const Rect AREA{-8, -4, 16, 12};

// One board and tray, and the admission that the session would hold.
struct Board {
  // The source of node ids for a test. Nodes must be made from it, because put() copies its next
  // value into the model.
  Counter ids{1};
  Model model;
  Value keys = Value::map();
  // What the pointer holds: an "entry" when it took a body off the board, or a "definition" with
  // its "slot" or "fresh_slot" when it came from the tray.
  Value grab = Value::map();
  Value context = Value::map({{"area", AREA}, {"mode", "sandbox"}, {"start", Vec2{0, 0}}});
  // Declared before the admission, which is built from it: members are initialised in the order
  // they are declared.
  FakeClock clock;
  Admission admission{clock};

  // Places n as a root and then raises the model's counter to the fixture's, so that ids handed
  // out later cannot meet those inside n. This holds only when n was built from `ids`. Returns the
  // node id, which is also the root's id in these tests.
  std::int64_t put(const Value& n, Vec2 at) {
    place(model, n, at);
    model.next_id = ids.next;
    return node_id(n);
  }
  // Grabs the body of root `id` showing node n, centred at `center`.
  void grab_body(std::int64_t id, const Value& n, Vec2 center) {
    // The root must already be on the board, since its position is read here. `center` is apart
    // from it because n may be a part that sits away from the root's own position. The seam flag
    // is set when n is an operator.
    grab = Value::map(
        {{"entry",
          Value::map({{"node", n}, {"root", id}, {"center", center}, {"seam", is_operator(n)}})},
         {"pos", model.root(id).get("pos")}});
    // The drag is measured from where it starts: begun at (0, 0) and dropped at (0, 3), it moves
    // the piece by 3 in y.
    context.set("start", center);
  }
  // Slot -1 stands for no tray slot under the pointer, and the last argument passed on says that
  // this is not a tap.
  Preview drag_to(Vec2 at, std::int64_t slot = -1, bool on_board = true) {
    return admission.prepare(model, keys, grab, context, slot, Value::map(), at, on_board, false);
  }
  // A tap has no travel, so it passes a zero position and sets the last argument. With slot -1 it
  // makes no plan but still lets the admission note the state, which the recorded motions below
  // rely on.
  Preview tap(std::int64_t slot, bool on_board = false) {
    return admission.prepare(model, keys, grab, context, slot, Value::map(), Vec2{}, on_board,
                             true);
  }
  // Hands over the board as it is now, not as it was at prepare, so that a change made in between
  // can be noticed. The result comes back in the return value and the tests leave b.model as it
  // was.
  Accepted commit() { return admission.consume(model, keys); }
};

// Bytes of the model alone: the empty tray keeps keys out of the comparison.
std::string model_bytes(const Model& m) { return Admission::state_bytes(m, Value::map()); }

// ---- prepare and commit ------------------------------------------------------------

TEST(Admission, CommitGivesThePreviewModel) {
  Board b;
  std::int64_t a = b.put(block(b.ids), {0, 0});
  std::int64_t other = b.put(blocks(3, b.ids), {5, 0});
  // Fills in the observations before the drag, so that there is something for the untouched root
  // to share with the committed model.
  refresh_observations(b.model);
  b.grab_body(a, b.model.root(a).get("node"), {0, 0});
  Preview shown = b.drag_to({0, 3});
  ASSERT_EQ(shown.plan.get("op").as_string(), "contact");
  EXPECT_EQ(shown.plan.get("source").as_int(), a);
  EXPECT_TRUE(shown.plan.has("root"));  // the view draws the full plan
  ASSERT_TRUE(shown.model.has_value());
  EXPECT_TRUE(b.admission.ready());

  Accepted done = b.commit();
  ASSERT_TRUE(done.accepted());
  ASSERT_TRUE(done.model.has_value());
  // Compared as bytes, so the commit must give the very model that was shown, its counter and ids
  // included, and not merely one that looks alike.
  EXPECT_EQ(model_bytes(*done.model), model_bytes(*shown.model));
  EXPECT_EQ(done.model->observations, shown.model->observations);
  EXPECT_DOUBLE_EQ(done.model->root(a).get("pos").as_vec2().y, 3.0);
  EXPECT_TRUE(model_invariants(*done.model));
  // The root the gesture left alone keeps the board's node and what was observed of it.
  EXPECT_TRUE(done.model->root(other).get("node").same_storage(b.model.root(other).get("node")));
  EXPECT_TRUE(done.model->observations.get(other).get("result").same_storage(
      b.model.observations.get(other).get("result")));
  // The committed plan is the metadata only.
  EXPECT_EQ(done.plan.get("root_id").as_int(), a);
  // The preview's plan carried the whole root. After the commit the model holds it, and the plan
  // only names it by "root_id".
  EXPECT_FALSE(done.plan.has("root"));
  EXPECT_FALSE(done.plan.has("closed"));
  // Empty keys in an accepted result mean that the tray has no change, not that it has become
  // empty.
  EXPECT_TRUE(done.keys.is_empty());  // a contact from the board leaves the tray alone
  EXPECT_FALSE(b.admission.ready());
}

TEST(Admission, AnyChangeBetweenPrepareAndCommitRefusesIt) {
  // One way to alter the state behind the admission's back, with a name for the failure message.
  // The change is a plain function pointer, so the lambdas below can capture nothing and work only
  // on the board they are given.
  struct Change {
    const char* what;
    void (*apply)(Board&);
  };
  const Change changes[] = {
      {"a key kept in the tray",
       [](Board& b) {
         b.keys.set(FIRST_RETAINED, Value::map({{"id", 99}}));
       }},
      {"the id counter", [](Board& b) { ++b.model.next_id; }},
      {"a group folded", [](Board& b) { b.model.folded.set(2, true); }},
      {"a root moved",
       [](Board& b) {
         // Index 0 is the grabbed root, the only one on this board. Its node stays the same and
         // only its position differs, which must be enough to refuse.
         b.model.roots.set_at(0, b.model.roots.at(0).with("pos", Vec2{1, 1}));
       }},
  };
  for (const Change& change : changes) {
    // A fresh board for each change, because a refused commit also drops the prepared plan and
    // would leave nothing to test the next change with.
    Board b;
    std::int64_t a = b.put(block(b.ids), {0, 0});
    b.grab_body(a, b.model.root(a).get("node"), {0, 0});
    b.drag_to({0, 3});
    ASSERT_TRUE(b.admission.ready()) << change.what;
    change.apply(b);
    EXPECT_FALSE(b.commit().accepted()) << change.what;
    EXPECT_FALSE(b.admission.ready()) << change.what;
  }
}

TEST(Admission, APreparedPlanCommitsOnceAndClearForgetsIt) {
  Board b;
  std::int64_t a = b.put(block(b.ids), {0, 0});
  b.grab_body(a, b.model.root(a).get("node"), {0, 0});
  b.drag_to({0, 3});
  EXPECT_TRUE(b.commit().accepted());
  // The board was not updated with the first result, so its state still matches. The refusal comes
  // from the plan having been used up.
  EXPECT_FALSE(b.commit().accepted());

  b.drag_to({0, 3});
  b.admission.clear();
  EXPECT_FALSE(b.admission.ready());
  EXPECT_FALSE(b.commit().accepted());
  // The board still has its root, yet the copy is empty: the admission holds a model only while a
  // call runs.
  EXPECT_TRUE(b.admission.model_copy().roots.size() == 0);  // no call in progress
}

TEST(Admission, TheNextPrepareReplacesTheLast) {
  Board b;
  std::int64_t a = b.put(block(b.ids), {0, 0});
  b.grab_body(a, b.model.root(a).get("node"), {0, 0});
  b.drag_to({0, 3});
  b.drag_to({2, 4});
  Accepted done = b.commit();
  ASSERT_TRUE(done.model.has_value());
  // Both drags start at (0, 0), so x = 2 can only come from the second; the first would have left
  // it at 0.
  EXPECT_DOUBLE_EQ(done.model->root(a).get("pos").as_vec2().x, 2.0);
  EXPECT_EQ(b.admission.screen_mode(), "sandbox");
}

TEST(Admission, AnInvalidSeparationIsShownButNeverPrepared) {
  Board b;
  // Smaller than AREA, so that a drop at (20, 0) falls outside while one at (3, 0) stays within.
  b.context.set("area", Rect{-3, -3, 12, 6});
  Counter& c = b.ids;
  Value two = blocks(2, c), three = blocks(3, c);
  Value sum = joined_by(two, PLUS, three, c);
  std::int64_t id = b.put(sum, {0, 0});
  // Finds the plus among the sum's parts, each of which is an entry with a "node" and a "pos".
  Value plus;
  for (const Value& p : sum.get("parts").items())
    if (is_operator(p.get("node"))) plus = p;
  // The part's position within the sum serves as its position on the board because the root lies
  // at (0, 0). With the root elsewhere the two would have to be added.
  b.grab_body(id, plus.get("node"), plus.get("pos").as_vec2());

  // Pulled out of the area: the carried piece cannot be placed.
  Preview out = b.drag_to({20, 0});
  EXPECT_EQ(out.plan.get("op").as_string(), "separation");
  EXPECT_TRUE(out.plan.get("invalid").as_bool());
  // The refused plan still lists its pieces, so the view has something to draw although no model
  // comes with it.
  EXPECT_GE(out.plan.get("parts").size(), 2u);
  EXPECT_FALSE(out.model.has_value());
  EXPECT_FALSE(b.admission.ready());
  EXPECT_FALSE(b.commit().accepted());

  // Pulled a little, within the area, the same gesture commits two roots.
  Preview near = b.drag_to({3, 0});
  // The same grab works again after a refusal: each prepare starts anew from the board and keeps
  // nothing of the invalid plan.
  ASSERT_TRUE(b.admission.ready()) << near.plan.get("invalid").as_bool();
  Accepted done = b.commit();
  ASSERT_TRUE(done.model.has_value());
  // The one sum has become two roots, the piece pulled away and what stayed behind.
  EXPECT_EQ(done.model->roots.size(), 2u);
  EXPECT_TRUE(model_invariants(*done.model));
}

TEST(Admission, ATapOnAKeyIsAccessAndChangesNothing) {
  Board b;
  b.put(block(b.ids), {0, 0});
  b.keys.set(5, blocks(5, b.ids));
  b.keys.set(
      FIRST_MATERIAL,
      Value::map(
          {{"id", 40},
           {"rgb", Value::list({Value::list({1, 1}), Value::list({0, 1}), Value::list({0, 1})})}}));
  // The braces around 5 give both elements the same type; a list of an int and a 64-bit slot would
  // not compile here.
  for (std::int64_t slot : {std::int64_t{5}, FIRST_MATERIAL}) {
    b.grab = Value::map({{"definition", b.keys.get(slot)}, {"slot", slot}});
    // Taken with the tray included, so that the last check of the loop covers both the board and
    // the keys.
    std::string before = Admission::state_bytes(b.model, b.keys);
    Preview out = b.tap(slot);
    EXPECT_EQ(out.plan.get("op").as_string(), "access") << slot;
    EXPECT_EQ(out.plan.get("selected_key").as_int(), slot);
    // A tap on either key selects it, but only the material key is armed by it.
    EXPECT_EQ(out.plan.get("armed").as_bool(), slot == FIRST_MATERIAL);
    EXPECT_FALSE(out.model.has_value());
    ASSERT_TRUE(b.admission.ready());
    Accepted done = b.commit();
    // Accepted without a model: a caller has to test for the model separately and must not take
    // its absence for a refusal.
    ASSERT_TRUE(done.accepted());
    EXPECT_EQ(done.plan.get("op").as_string(), "access");
    EXPECT_FALSE(done.model.has_value());
    EXPECT_TRUE(done.keys.is_empty());
    EXPECT_EQ(Admission::state_bytes(b.model, b.keys), before);
  }
}

TEST(Admission, AKeyFromAnEmptySlotRaisesTheCounterPastItsVariable) {
  Board b;
  b.put(block(b.ids), {0, 0});
  // The id that the model would give out next. The variable uses it while still in the hand,
  // before the counter has moved past it.
  std::int64_t number = b.model.next_id;
  b.grab = Value::map({{"definition", Value::map({{"id", number}, {"variable", number}})},
                       {"fresh_slot", FIRST_RETAINED}});
  Preview out = b.drag_to({0, 0}, FIRST_RETAINED + 2, false);
  ASSERT_EQ(out.plan.get("op").as_string(), "keys");
  // The key goes to the slot under the pointer, FIRST_RETAINED + 2, and not to the fresh slot it
  // was taken from.
  EXPECT_EQ(out.plan.get("retain").as_int(), FIRST_RETAINED + 2);
  Accepted done = b.commit();
  ASSERT_TRUE(done.accepted());
  EXPECT_EQ(done.keys.get(FIRST_RETAINED + 2).get("variable").as_int(), number);
  ASSERT_TRUE(done.model.has_value());
  // The kept variable now owns `number`, so the counter must move past it, or the next new node
  // would get the same id.
  EXPECT_EQ(done.model->next_id, number + 1);
  // With the old counter put back the bytes match, which shows that the counter is all that
  // changed in the model.
  EXPECT_EQ(model_bytes(Model{done.model->roots, done.model->folded, b.model.next_id}),
            model_bytes(b.model));
}

TEST(Admission, AMachineCommitRunsTheToolTest) {
  Board b;
  // The tool wants a motion, and the machine's box starts at (4, 4), so the drop at (5, 5) lands
  // in it. The context says the tool has not passed yet.
  b.context = b.context.with("mode", "s1")
                  .with("machine", Rect{4, 4, 3, 3})
                  .with("tool", Value::map({{"kind", "motion"}}))
                  .with("tokens", Value::list())
                  .with("tool_ok", false);
  Value hop = Value::map(
      {{"id", 70},
       {"motion", Value::map({{"path", Value::list({Value::list({0, 0}), Value::list({0, 1})})},
                              {"period", 1.0}})}});
  // The key was given id 70 by hand, so the counter is set just past it.
  b.model.next_id = 71;
  b.keys.set(0, hop);
  b.grab = Value::map({{"definition", hop}, {"slot", 0}});
  Preview out = b.drag_to({5, 5});
  ASSERT_EQ(out.plan.get("op").as_string(), "machine");
  EXPECT_FALSE(out.model.has_value());
  Accepted done = b.commit();
  ASSERT_TRUE(done.accepted());
  // The context still has "tool_ok" false, so the pass comes from the test run for this gesture.
  EXPECT_TRUE(done.tool.get("passed").as_bool());
  EXPECT_EQ(done.tool.get("tokens"), out.plan.get("tokens"));
  EXPECT_FALSE(done.model.has_value());
}

// ---- recorded motions --------------------------------------------------------------

Recording hop_record(std::int64_t target, std::int64_t first, std::int64_t end) {
  return Recording{target, Value::list({Value::list({0.0, 0.0}), Value::list({1.0, -0.5})}), 1.5,
                   first, end};
}

TEST(RecordedMotion, SetsTheMotionAndKeepsAKeyInTheFirstFreeSlot) {
  Board b;
  Value seven = blocks(7, b.ids);
  // A part inside the root and not the root itself, so the recording has to find its target within
  // the tree.
  Value inner = seven.get("parts").at(0).get("node");
  std::int64_t id = b.put(seven, {0, 0});
  // Fills the first slot of the range, which makes the next one the first free slot.
  b.keys.set(FIRST_RETAINED, Value::map({{"id", 90}}));
  b.grab = Value::map();
  b.tap(-1, true);  // a tap on nothing: no plan, but the state is noted
  // A recording needs the noted state but no prepared plan, so the consume below is accepted
  // although ready() is false.
  ASSERT_FALSE(b.admission.ready());
  std::int64_t next = b.model.next_id;
  Accepted done =
      b.admission.consume(b.model, b.keys, hop_record(node_id(inner), FIRST_RETAINED, 29));
  ASSERT_TRUE(done.accepted());
  EXPECT_EQ(done.plan.get("op").as_string(), "recorded");
  ASSERT_TRUE(done.model.has_value());
  Value moving = find_node(done.model->root(id).get("node"), node_id(inner)).get("motion");
  EXPECT_EQ(moving.get("path"), hop_record(0, 0, 0).path);
  EXPECT_DOUBLE_EQ(moving.get("period").as_number(), 1.5);
  // The motion on the board starts at the moment of the commit by the fake clock, from phase zero.
  EXPECT_DOUBLE_EQ(moving.get("epoch").as_number(), b.clock.wall_seconds());
  EXPECT_DOUBLE_EQ(moving.get("phase").as_number(), 0.0);
  ASSERT_TRUE(done.recorded_slot.has_value());
  EXPECT_EQ(*done.recorded_slot, FIRST_RETAINED + 1);
  const Value& key = done.keys.get(FIRST_RETAINED + 1);
  EXPECT_GE(key.get("id").as_int(), next);
  // The key keeps the path and period only. Epoch and phase belong to the moving node, not to the
  // definition in the tray.
  EXPECT_EQ(key.get("motion"), Value::map({{"path", hop_record(0, 0, 0).path}, {"period", 1.5}}));
  EXPECT_EQ(done.model->next_id, key.get("id").as_int() + 1);
  EXPECT_TRUE(model_invariants(*done.model));
}

TEST(RecordedMotion, WithEverySlotFullTheMotionIsSetAndTheTrayUntouched) {
  Board b;
  std::int64_t id = b.put(block(b.ids), {0, 0});
  // Fills slots 0 to 18, which is the whole of the range 0 to 19 given below, since its end is
  // left out.
  for (std::int64_t s = 0; s < 19; ++s) b.keys.set(s, Value::map({{"id", 100 + s}}));
  b.tap(-1, true);
  Accepted done = b.admission.consume(b.model, b.keys, hop_record(id, 0, 19));
  ASSERT_TRUE(done.accepted());
  EXPECT_TRUE(done.keys.is_empty());
  EXPECT_FALSE(done.recorded_slot.has_value());
  EXPECT_TRUE(done.model->root(id).get("node").has("motion"));
  // No key was made, so no id was spent. Setting a motion on a node that exists needs none.
  EXPECT_EQ(done.model->next_id, b.model.next_id);

  // No slot range (the living world's): no key either.
  b.tap(-1, true);
  EXPECT_TRUE(b.admission.consume(b.model, b.keys, hop_record(id, 0, 0)).keys.is_empty());
}

TEST(RecordedMotion, TwinsOfTheTargetMoveAlike) {
  Board b;
  // The two blocks have different ids and share only the "twin" number, which is what ties them
  // together.
  std::int64_t a = b.put(block(b.ids).with("twin", 1), {0, 0});
  b.put(block(b.ids).with("twin", 1), {3, 0});
  b.tap(-1, true);
  Accepted done = b.admission.consume(b.model, b.keys, hop_record(a, 21, 29));
  ASSERT_TRUE(done.model.has_value());
  ASSERT_EQ(done.model->roots.size(), 2u);
  for (const Value& r : done.model->roots.items())
    EXPECT_EQ(r.get("node").get("motion").get("path"), hop_record(0, 0, 0).path);
  EXPECT_DOUBLE_EQ(done.model->roots.at(1).get("pos").as_vec2().x, 3.0);
  // The twin takes over the motion but keeps its own id and place. Copying the target over it
  // would put the same id on the board twice.
  EXPECT_NE(node_id(done.model->roots.at(1).get("node")), a);
  EXPECT_TRUE(model_invariants(*done.model));
}

TEST(RecordedMotion, InALivingWorldTheTrayIsKeptAfterTheWorld) {
  Board b;
  // Entry 0 in `folded` marks this state as a living world. The test checks that the mark is still
  // there after the commit.
  b.model.folded.set(0, true);
  std::int64_t id = b.put(block(b.ids), {0, 0});
  b.keys.set(0, Value::map({{"id", 80}, {"rgb", Value::list()}}));
  b.tap(-1, true);
  Accepted done = b.admission.consume(b.model, b.keys, hop_record(id, 0, 0));
  ASSERT_TRUE(done.accepted());
  // The slot range is empty, as at the end of the full-tray test, but here the result carries the
  // whole tray and not empty keys.
  EXPECT_EQ(done.keys, b.keys);
  EXPECT_TRUE(done.model->folded.has(std::int64_t{0}));
}

TEST(RecordedMotion, NeedsAPrepareOfTheSameState) {
  Board b;
  std::int64_t id = b.put(block(b.ids), {0, 0});
  EXPECT_FALSE(b.admission.consume(b.model, b.keys, hop_record(id, 21, 29)).accepted());
  b.tap(-1, true);
  // The state was noted, but the counter has moved since, so a recording is refused just as a
  // prepared plan would be.
  ++b.model.next_id;
  EXPECT_FALSE(b.admission.consume(b.model, b.keys, hop_record(id, 21, 29)).accepted());
}

// ---- the projection of each op -----------------------------------------------------

struct Projecting : ::testing::Test {
  Counter ids{1};
  Model model;
  // Slots 3 and 22 are taken. The other slots named in the tests below, such as 24, are free.
  Value keys = Value::map({{3, Value::map({{"id", 50}})}, {22, Value::map({{"id", 51}})}});
  Value grab = Value::map();
  Value context = Value::map({{"tool", Value::map({{"kind", "turn"}})}});
  std::int64_t a = 0;

  void SetUp() override {
    // Only the id of the block is used. The root placed under it is a bare node with an id and a
    // colour, which keeps the expected values small.
    a = node_id(block(ids));
    place(model, Value::map({{"id", a}, {"color", VALUE_COLOR}}), {0, 0});
    model.next_id = ids.next;
  }
  // Calls the projection directly, so that a test can hand it a plan no gesture would make, such
  // as one with an unknown op.
  Projected project(const Value& plan) { return projection(model, keys, grab, context, plan); }
};

TEST_F(Projecting, OpsWithoutAModelCopyPrepareOnlyThePlan) {
  for (const char* op : {"access", "record", "open", "play", "share"}) {
    Projected p = project(Value::map({{"op", op}, {"slot", 3}}));
    // Equality with a map of one entry also proves that neither "state" nor "keys" was prepared.
    EXPECT_EQ(p.prepared, Value::map({{"plan", Value::map({{"op", op}, {"slot", 3}})}})) << op;
    EXPECT_FALSE(p.model.has_value()) << op;
  }
  Projected machine = project(Value::map({{"op", "machine"}, {"definition", Value::map()}}));
  // The machine's plan takes along the tool from the context as the objective to test against.
  EXPECT_EQ(machine.prepared.get("objective"), context.get("tool"));
  EXPECT_FALSE(machine.prepared.has("state"));
}

TEST_F(Projecting, EmptyInvalidUnknownAndFailingPlansPrepareNothing) {
  // A prepared value of size zero is how the projection says that there is nothing to commit.
  EXPECT_EQ(project(Value::map()).prepared.size(), 0u);
  EXPECT_EQ(project(Value::map({{"op", "separation"}, {"invalid", true}})).prepared.size(), 0u);
  EXPECT_EQ(project(Value::map({{"op", "dance"}})).prepared.size(), 0u);
  // A contact without a root takes nothing.
  EXPECT_EQ(project(Value::map({{"op", "contact"}, {"source", a}})).prepared.size(), 0u);
}

TEST_F(Projecting, WorldReplacesTheRootsAndShowsThem) {
  Value roots = Value::list({placed_node(Value::map({{"id", 60}}), {1, 1})});
  Projected p = project(Value::map({{"op", "world"}, {"roots", roots}, {"next_id", 61}}));
  ASSERT_TRUE(p.model.has_value());
  EXPECT_EQ(p.model->roots, roots);
  EXPECT_EQ(p.model->next_id, 61);
  EXPECT_EQ(p.prepared.get("state").get("roots"), roots);
  // The roots are already in the state, so the plan that is kept does not carry them a second
  // time.
  EXPECT_FALSE(p.prepared.get("plan").has("roots"));
}

TEST_F(Projecting, RemoveKeepsTheStateButShowsNoModel) {
  Value candidate = removal(model, a, a, AREA);
  // An empty candidate would mean that the removal could not be planned, and the checks below
  // would then prove nothing.
  ASSERT_NE(candidate.size(), 0u);
  Projected p =
      project(Value::map({{"op", "remove"}, {"remove", a}, {"plan", candidate}, {"part", a}}));
  EXPECT_FALSE(p.model.has_value());
  // The block was the only root, so the state to commit has none left, even though no model is
  // shown for it.
  EXPECT_EQ(p.prepared.get("state").get("roots").size(), 0u);
  EXPECT_FALSE(p.prepared.get("plan").has("plan"));
  EXPECT_EQ(p.prepared.get("plan").get("remove").as_int(), a);
}

TEST_F(Projecting, AContactFromAFreshSlotPutsItsVariableInTheTray) {
  std::int64_t number = 200;
  Value variable = Value::map({{"id", number}, {"variable", number}});
  grab = Value::map({{"definition", variable}, {"fresh_slot", 24}});
  Value plan = placement(model, variable, {3, 0}, AREA, model.folded, model.next_id);
  ASSERT_NE(plan.size(), 0u);
  Projected p = project(plan.with("op", "contact"));
  ASSERT_TRUE(p.model.has_value());
  EXPECT_EQ(p.prepared.get("keys").get(24), variable);
  // The variable's id 200 lies far past the model's counter, which therefore jumps to 201 and not
  // just one step on.
  EXPECT_EQ(p.model->next_id, number + 1);
  EXPECT_EQ(p.prepared.get("state").get("next_id").as_int(), number + 1);
}

TEST(ProjectedKeys, EachTrayEdit) {
  Value k3 = Value::map({{"id", 3}}), k5 = Value::map({{"id", 5}}), d = Value::map({{"id", 9}});
  Value tray = Value::map({{3, k3}, {5, k5}});
  struct Case {
    const char* what;
    Value plan;
    Value tray;
  };
  // The first case shows that "forget" wins: slot 5 is emptied, and the "retain" of slot 7 in the
  // same plan is ignored. In a swap, "prior" goes back to the source slot; an empty prior removes
  // that slot instead of leaving an empty key in it.
  const Case cases[] = {
      {"forget", Value::map({{"forget", 5}, {"retain", 7}, {"definition", d}}),
       Value::map({{3, k3}})},
      {"paint a key, clear another",
       Value::map({{"paint_key", 3}, {"definition", d}, {"clear", 5}}), Value::map({{3, d}})},
      {"retain", Value::map({{"retain", 7}, {"definition", d}}),
       Value::map({{3, k3}, {5, k5}, {7, d}})},
      {"retain onto a filled slot, swapping its key back",
       Value::map({{"retain", 5}, {"definition", k3}, {"swap", 3}, {"prior", k5}}),
       Value::map({{5, k3}, {3, k5}})},
      {"retain into an empty slot, emptying the source",
       Value::map({{"retain", 7}, {"definition", k3}, {"swap", 3}, {"prior", Value::map()}}),
       Value::map({{5, k5}, {7, k3}})},
      {"retain and clear the source", Value::map({{"retain", 5}, {"definition", d}, {"clear", 3}}),
       Value::map({{5, d}})},
  };
  for (const Case& k : cases) EXPECT_EQ(projected_keys(tray, k.plan), k.tray) << k.what;
}

TEST(PlanMetadata, DropsNodeBearingFieldsAndNamesTheRoot) {
  Value plan = Value::map({{"op", "contact"},
                           {"source", 4},
                           {"root", placed_node(Value::map({{"id", 8}}), {0, 0})},
                           {"closed", Value::map()},
                           {"next_id", 9},
                           {"parts", Value::list()},
                           {"roots", Value::list()},
                           {"plan", Value::map()},
                           {"target", 6},
                           {"definition", Value::map({{"id", 2}})}});
  // The definition stays although it is a map with an id too, while the root is cut down to its
  // id, 8.
  EXPECT_EQ(plan_metadata(plan), Value::map({{"op", "contact"},
                                             {"source", 4},
                                             {"target", 6},
                                             {"definition", Value::map({{"id", 2}})},
                                             {"root_id", 8}}));
  EXPECT_FALSE(plan_metadata(Value::map({{"op", "access"}})).has("root_id"));
}

}  // namespace
}  // namespace tabrilo
