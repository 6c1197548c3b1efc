// The view's gestures over a real session: one owning pointer, taps and drags, refused
// drops, undo and redo keys, the selection and the panels' offers, the page turned by
// hovering, the clipboard import that waits for its text, recording a motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "platform/headless/fake_clock.h"
#include "platform/headless/memory_clipboard.h"
#include "platform/headless/memory_storage.h"
#include "platform/headless/recording_audio.h"
#include "platform/headless/recording_canvas.h"
#include "platform/native/native_assets.h"
#include "session/content.h"
#include "surface/input/gestures.h"
#include "surface/sound/feedback.h"
#include "surface/surface.h"

namespace tabrilo {
namespace {

// A clipboard that answers only when the test says so, as the browser does.
class LateClipboard final : public Clipboard {
 public:
  void write(std::string_view text) override { text_ = std::string(text); }
  void read(std::function<void(std::string)> done) override { pending_ = std::move(done); }
  void cancel_reads() override { pending_ = nullptr; }
  bool waiting() const { return pending_ != nullptr; }
  void answer(const std::string& text) {
    auto done = std::move(pending_);
    pending_ = nullptr;
    if (done) done(text);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::function<void(std::string)> pending_;
};

class ToyGestures : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.storage = &storage;
    platform.clock = &clock;
    platform.assets = &assets;
    platform.clipboard = &clipboard;
    platform.audio = &audio;
    platform.headless = true;
    platform.log = [](std::string_view) {};
    LoadedContent content = load_content(assets);
    ASSERT_TRUE(content.ok()) << content.error;
    toy = std::make_unique<Toy>(platform, content.content, caches);
    toy->resize({1300, 800});
    toy->ready();
  }

  void enter(std::string_view mode) {
    toy->enter_mode(mode);
    ASSERT_EQ(toy->screen_mode(), mode);
  }

  // The screen centre of the first body of a root, or of the body with this node id.
  Vec2 at_root(std::int64_t id) const { return find(id, "root"); }
  Vec2 at_body(std::int64_t id) const { return find(id, "body"); }
  Vec2 at_slot(std::int64_t slot) const {
    Rect r = toy->slots.at(std::size_t(slot));
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  Vec2 at_tab(std::size_t i) const {
    Rect r = toy->page_tabs.at(i);
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

  // Down at `from`, moves in `steps` even steps to `to`, up there.
  void drag(Vec2 from, Vec2 to, int steps = 8, int id = MOUSE_ID) {
    toy->pointing(PointerPhase::down, id, from);
    for (int i = 1; i <= steps; ++i) {
      double t = double(i) / steps;
      clock.advance_frame();
      toy->pointing(PointerPhase::move, id,
                    {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    toy->pointing(PointerPhase::up, id, to);
  }
  void tap(Vec2 p) {
    toy->pointing(PointerPhase::down, MOUSE_ID, p);
    toy->pointing(PointerPhase::up, MOUSE_ID, p);
  }
  // Runs the per-frame update for about `seconds`, as the shell would.
  void frames(double seconds) {
    for (int i = 0; i < int(seconds * FakeClock::FRAME_RATE + 0.5); ++i) {
      clock.advance_frame();
      if (toy->wants_frames()) toy->update();
    }
  }
  bool played(std::string_view clip) {
    for (const SoundEvent& e : audio.events())
      if (e.action == "clip" && e.clip == clip) return true;
    return false;
  }
  std::size_t roots() const { return toy->session->model.roots.size(); }

  MemoryStorage storage;
  FakeClock clock;
  NativeAssets assets{TABRILO_ASSET_DIR};
  MemoryClipboard clipboard;
  RecordingAudio audio;
  Platform platform;
  ToyCaches caches;
  std::unique_ptr<Toy> toy;

 private:
  Vec2 find(std::int64_t id, std::string_view by) const {
    for (const Value& g : toy->geometry.items()) {
      std::int64_t got = by == "root" ? g.get("root").as_int() : g.get("node").get("id").as_int();
      if (got != id) continue;
      Rect r = toy->rect(g);
      return {r.x + r.w / 2, r.y + r.h / 2};
    }
    ADD_FAILURE() << "no " << by << " " << id;
    return {};
  }
};

// In "1 + 1" the two blocks are roots 1 and 2.
TEST_F(ToyGestures, OnePointerOwnsTheGesture) {
  enter("addition");
  Vec2 a = at_root(1), b = at_root(2);
  toy->pointing(PointerPhase::down, 0, a);
  toy->pointing(PointerPhase::move, 0, {(a.x + b.x) / 2, a.y});
  // A second finger lands, moves and lifts: the first finger's drag goes on.
  toy->pointing(PointerPhase::down, 1, {a.x, a.y + 150});
  toy->pointing(PointerPhase::move, 1, {a.x, a.y + 200});
  toy->pointing(PointerPhase::up, 1, {a.x, a.y + 200});
  toy->pointing(PointerPhase::cancel, 1, {a.x, a.y + 200});
  EXPECT_EQ(toy->finger, 0);
  EXPECT_EQ(toy->grab.get("entry").get("root").as_int(), 1);
  toy->pointing(PointerPhase::move, 0, b);
  EXPECT_EQ(toy->preview.get("op").as_string(), "contact");
  toy->pointing(PointerPhase::up, 0, b);
  EXPECT_EQ(toy->finger, -1);
  EXPECT_EQ(roots(), 1u) << "the blocks joined";
  EXPECT_TRUE(toy->grab.size() == 0 && toy->preview.size() == 0 && !toy->preview_model);
  EXPECT_FALSE(toy->session->admission.ready());
}

TEST_F(ToyGestures, APressMovingUnderTheThresholdStaysATap) {
  enter("addition");
  Vec2 a = at_root(1);
  double threshold = std::max(4.0, 0.1 * toy->scale_px);
  toy->pointing(PointerPhase::down, MOUSE_ID, a);
  toy->pointing(PointerPhase::move, MOUSE_ID, {a.x + 3, a.y});
  EXPECT_FALSE(toy->grab.get("moving").as_bool());
  EXPECT_EQ(toy->preview.size(), 0u) << "nothing is prepared before the drag starts";
  toy->pointing(PointerPhase::move, MOUSE_ID, {a.x + threshold + 0.5, a.y});
  EXPECT_TRUE(toy->grab.get("moving").as_bool());
  // Once moving, it stays moving even back at the press point.
  toy->pointing(PointerPhase::move, MOUSE_ID, a);
  EXPECT_TRUE(toy->grab.get("moving").as_bool());
  toy->pointing(PointerPhase::cancel, MOUSE_ID, a);
  EXPECT_EQ(toy->grab.size(), 0u);
  EXPECT_EQ(roots(), 2u);
}

TEST_F(ToyGestures, ADropWhereNothingAppliesIsRefusedButATapNeverIs) {
  enter("addition");
  Vec2 a = at_root(1);
  // Up into the header, off the table: nothing can be prepared there.
  Vec2 off{a.x, 20};
  drag(a, off);
  EXPECT_DOUBLE_EQ(toy->refused.x, off.x);
  EXPECT_DOUBLE_EQ(toy->refused.y, off.y);
  EXPECT_TRUE(played(TONE_CLIPS[REFUSE_TONE]));
  EXPECT_EQ(roots(), 2u);
  // The next press clears the mark; a tap on an empty spot shows none.
  Rect board = toy->board;
  tap({board.x + 10, board.y + board.h - 10});
  EXPECT_LT(toy->refused.x, 0);
  tap(a);
  EXPECT_LT(toy->refused.x, 0);
}

// A drop refused at the very corner of the window shows its whole mark, inside the window.
TEST_F(ToyGestures, TheRefusalMarkStaysInsideTheWindow) {
  enter("addition");
  Vec2 corner{3, 3};
  drag(at_root(1), corner);
  ASSERT_DOUBLE_EQ(toy->refused.x, corner.x);
  RecordingCanvas canvas({1300, 800});
  toy->draw(canvas);
  std::vector<DrawCall> arcs = canvas.calls_of("draw_arc");
  ASSERT_FALSE(arcs.empty());
  const DrawCall& mark = arcs.back();
  Rect drawn = {mark.rect.x - mark.width / 2, mark.rect.y - mark.width / 2,
                mark.rect.w + mark.width, mark.rect.h + mark.width};
  EXPECT_GE(drawn.x, 0);
  EXPECT_GE(drawn.y, 0);
  EXPECT_LE(drawn.x + drawn.w, 1300);
  EXPECT_LE(drawn.y + drawn.h, 800);
}

// A tap on the flag that makes no challenge of the board says so, as a refused drop does;
// one that makes a challenge shows no mark.
TEST_F(ToyGestures, TheFlagRefusesABoardThatMakesNoChallenge) {
  enter("sandbox");
  tap(at_tab(1));
  Vec2 flag = at_slot(FLAG);
  tap(flag);
  EXPECT_DOUBLE_EQ(toy->refused.x, flag.x);
  EXPECT_DOUBLE_EQ(toy->refused.y, flag.y);
  EXPECT_TRUE(played(TONE_CLIPS[REFUSE_TONE]));
  EXPECT_FALSE(toy->keys().get(FIRST_RETAINED).has("challenge"));

  tap(at_tab(0));
  drag(at_slot(2), toy->screen({-2, 0}));
  drag(at_slot(3), toy->screen({2, 1.5}));
  ASSERT_EQ(roots(), 2u);
  tap(at_tab(1));
  drag(at_slot(FLAG), at_root(node_id(toy->session->model.roots.at(1).get("node"))));
  ASSERT_TRUE(toy->session->model.roots.at(1).get("node").get("goal").as_bool());
  audio.take_events();
  tap(at_slot(FLAG));
  EXPECT_LT(toy->refused.x, 0);
  EXPECT_FALSE(played(TONE_CLIPS[REFUSE_TONE]));
  EXPECT_TRUE(toy->keys().get(FIRST_RETAINED).has("challenge"));
}

TEST_F(ToyGestures, TappingTheEmptyTableClearsTheSelection) {
  enter("addition");
  toy->pointing(PointerPhase::down, MOUSE_ID, at_root(2));
  EXPECT_EQ(toy->selected, 2);
  EXPECT_EQ(toy->selected_part.get("id").as_int(), 2);
  EXPECT_EQ(toy->selected_seam.size(), 0u);
  toy->pointing(PointerPhase::cancel, MOUSE_ID, at_root(2));
  EXPECT_EQ(toy->focused_operator(), Value::map({{"id", 0}, {"law", "="}}))
      << "a single block offers the equality";
  EXPECT_EQ(toy->surface_rect().x, toy->context.at(2).x) << "a lone block: the whole panel";
  Rect board = toy->board;
  tap({board.x + 10, board.y + 10});
  EXPECT_EQ(toy->selected, 0);
  EXPECT_EQ(toy->selected_part.size(), 0u);
  EXPECT_EQ(toy->focused(), Value::map());
  EXPECT_EQ(toy->focused_operator(), Value::map());
}

TEST_F(ToyGestures, UndoAndRedoKeysOnPlayableScreensOnly) {
  KeyPress undo{"z", true};
  EXPECT_FALSE(toy->key(undo)) << "the home screen takes no undo";
  enter("addition");
  drag(at_root(1), at_root(2));
  ASSERT_EQ(roots(), 1u);
  KeyPress held = undo;
  held.repeat = true;
  EXPECT_FALSE(toy->key(held));
  EXPECT_EQ(roots(), 1u);
  EXPECT_FALSE(toy->key(KeyPress{"z"})) << "without Control it is no shortcut";
  EXPECT_TRUE(toy->key(undo));
  EXPECT_EQ(roots(), 2u);
  EXPECT_TRUE(toy->key(KeyPress{"Z", true, true}));
  EXPECT_EQ(roots(), 1u);
  EXPECT_TRUE(toy->key(undo));
  KeyPress y{"y"};
  y.meta = true;
  EXPECT_TRUE(toy->key(y));
  EXPECT_EQ(roots(), 1u);
  EXPECT_EQ(toy->selected, 0) << "a step clears the selection";
}

TEST_F(ToyGestures, TheSelectedSeamAndItsGroupOfferTheirOperator) {
  enter("addition");
  // Dropped against the other block's face (not onto it), the two join as an open sum.
  drag(at_root(1), {at_root(2).x - toy->scale_px, at_root(2).y});
  ASSERT_EQ(roots(), 1u);
  const Value root = toy->session->model.roots.at(0).get("node");
  std::int64_t seam = 0;
  for (const Value& g : toy->geometry.items())
    if (g.get("seam").as_bool()) seam = g.get("node").get("id").as_int();
  ASSERT_NE(seam, 0);
  toy->pointing(PointerPhase::down, MOUSE_ID, at_body(seam));
  EXPECT_EQ(toy->selected, node_id(root));
  EXPECT_EQ(toy->selected_seam.get("id").as_int(), seam);
  toy->pointing(PointerPhase::cancel, MOUSE_ID, {0, 0});
  EXPECT_EQ(toy->focused_operator().get("law").as_string(), "+");
  EXPECT_EQ(toy->focused(), root);
  // With a block of the group selected, the group's output seam is offered.
  toy->pointing(PointerPhase::down, MOUSE_ID, at_body(1));
  toy->pointing(PointerPhase::cancel, MOUSE_ID, {0, 0});
  EXPECT_EQ(toy->selected_seam.size(), 0u);
  EXPECT_EQ(node_id(toy->focused_operator()), seam);
  // The equality button is the operator panel's right third, widened to a finger where
  // a third is less (a panel here is 117 px wide).
  Rect panel = toy->context.at(1), eq = toy->equality_rect();
  EXPECT_NEAR(eq.w, std::max(0.33 * panel.w, 44.0), 1e-9);
  EXPECT_NEAR(eq.x + eq.w, panel.x + panel.w, 1e-9);
  // A group in focus keeps the structure panel's right part for the surface button.
  Rect structure = toy->context.at(2), surface = toy->surface_rect();
  EXPECT_NEAR(surface.w, std::max(0.32 * structure.w, 44.0), 1e-9);
  EXPECT_NEAR(surface.x + surface.w, structure.x + structure.w, 1e-9);
}

TEST_F(ToyGestures, HoveringAKeyOverAnotherTabTurnsThePage) {
  enter("addition");
  ASSERT_EQ(toy->page_tabs.size(), 2u);
  Vec2 slot = at_slot(0);
  // An empty slot gives a fresh variable to carry.
  toy->pointing(PointerPhase::down, MOUSE_ID, slot);
  ASSERT_TRUE(toy->grab.has("fresh_slot"));
  toy->pointing(PointerPhase::move, MOUSE_ID, {slot.x, slot.y - 20});
  toy->pointing(PointerPhase::move, MOUSE_ID, at_tab(0));
  EXPECT_FALSE(toy->grab.has("over")) << "the current page's tab turns nothing";
  toy->pointing(PointerPhase::move, MOUSE_ID, at_tab(1));
  EXPECT_EQ(toy->grab.get("over").as_int(-1), 1);
  frames(0.2);
  EXPECT_EQ(toy->page(), 0);
  frames(0.3);
  EXPECT_EQ(toy->page(), 1);
  EXPECT_TRUE(toy->grab.has("fresh_slot")) << "the drag goes on over the new page";
  EXPECT_FALSE(toy->grab.has("over"));
  toy->pointing(PointerPhase::cancel, MOUSE_ID, at_tab(1));
}

TEST_F(ToyGestures, ADraggedBodyTurnsNoPage) {
  enter("addition");
  Vec2 a = at_root(1);
  toy->pointing(PointerPhase::down, MOUSE_ID, a);
  toy->pointing(PointerPhase::move, MOUSE_ID, {a.x + 30, a.y});
  toy->pointing(PointerPhase::move, MOUSE_ID, at_tab(1));
  EXPECT_FALSE(toy->grab.has("over"));
  frames(0.5);
  EXPECT_EQ(toy->page(), 0);
  toy->pointing(PointerPhase::cancel, MOUSE_ID, a);
}

TEST_F(ToyGestures, TheImportWaitsForTheClipboardText) {
  LateClipboard late;
  platform.clipboard = &late;
  enter("sandbox");
  tap(at_tab(2));
  ASSERT_EQ(toy->page(), 2);
  Counter counter{1};
  std::string code = share_text(value_node(Rational{7, 1}, counter));
  Value before = toy->keys();

  tap(at_slot(IMPORT));
  ASSERT_TRUE(late.waiting());
  EXPECT_EQ(toy->keys(), before) << "nothing happens before the text arrives";
  late.answer(code);
  EXPECT_EQ(toy->keys().size(), before.size() + 1);
  EXPECT_TRUE(toy->keys().get(FIRST_RETAINED).size() != 0);
  EXPECT_EQ(toy->selected_key, FIRST_RETAINED);

  // A text that comes after the player began another gesture is dropped.
  tap(at_slot(IMPORT));
  ASSERT_TRUE(late.waiting());
  toy->pointing(PointerPhase::down, MOUSE_ID, at_slot(FIRST_RETAINED));
  late.answer(code);
  toy->pointing(PointerPhase::cancel, MOUSE_ID, {0, 0});
  EXPECT_EQ(toy->keys().size(), before.size() + 1);
  // Not a code: nothing.
  tap(at_slot(IMPORT));
  late.answer("hello");
  EXPECT_EQ(toy->keys().size(), before.size() + 1);
}

TEST_F(ToyGestures, SharingAKeyPutsItsCodeOnTheClipboard) {
  enter("sandbox");
  tap(at_tab(2));
  ASSERT_EQ(toy->page(), 2);
  Counter counter{1};
  clipboard.write(share_text(value_node(Rational{5, 1}, counter)));
  tap(at_slot(IMPORT));
  ASSERT_TRUE(toy->keys().get(FIRST_RETAINED).size() != 0);
  clipboard.write("");
  drag(at_slot(FIRST_RETAINED), at_slot(SHARE));
  EXPECT_EQ(toy->outcome.get("plan").get("op").as_string(), "share");
  EXPECT_EQ(clipboard.text().rfind("TABRILO1:", 0), 0u) << clipboard.text();
  EXPECT_EQ(toy->lit_slot, SHARE);
}

TEST_F(ToyGestures, RecordingAMotion) {
  enter("sandbox");
  Vec2 spot = toy->screen({0, 0});
  drag(at_slot(3), spot);
  ASSERT_EQ(roots(), 1u);
  std::int64_t root = node_id(toy->session->model.roots.at(0).get("node"));
  tap(at_tab(1));
  ASSERT_EQ(toy->page(), 1);
  drag(at_slot(RECORD), at_root(root));
  ASSERT_EQ(toy->record_target, root);

  // A gesture that records a single point commits the ordinary plan; the recording stays
  // armed for the next one.
  Vec2 from = at_root(root);
  drag(from, {from.x + 8, from.y}, 1);
  EXPECT_NE(toy->outcome.get("plan").get("op").as_string(), "recorded");
  EXPECT_EQ(toy->record_target, root);
  EXPECT_EQ(toy->rec_path.size(), 0u);

  // Ten moves of 0.2 units, one frame each: every move is recorded (points lie more than
  // 0.15 apart) and a sixth of a second gives the shortest period, 0.4 s.
  from = at_root(root);
  drag(from, {from.x + 2 * toy->scale_px, from.y}, 10);
  EXPECT_EQ(toy->outcome.get("plan").get("op").as_string(), "recorded");
  EXPECT_EQ(toy->record_target, 0);
  std::int64_t slot = toy->outcome.get("recorded_slot").as_int(-1);
  EXPECT_GE(slot, FIRST_RETAINED);
  EXPECT_LT(slot, FIRST_RETAINED + 8);
  EXPECT_EQ(toy->lit_slot, slot);
  const Value& motion = toy->session->model.roots.at(0).get("node").get("motion");
  EXPECT_DOUBLE_EQ(motion.get("period").as_number(), 0.4);
  const Value& path = motion.get("path");
  ASSERT_EQ(path.size(), 10u);
  EXPECT_NEAR(path.at(0).at(0).as_number(), 0.2, 1e-9);
  EXPECT_NEAR(path.at(9).at(0).as_number(), 2.0, 1e-9);
  EXPECT_TRUE(toy->anything_moving());
  EXPECT_TRUE(toy->wants_frames()) << "a moving board keeps the frames running";
}

// After "1 + 1" is joined into an open sum (root 4, seam 3), its frame and its result can
// be grasped.
TEST_F(ToyGestures, TheFrameOfAnOpenGroupIsGraspedJustOutsideItsBodies) {
  enter("addition");
  drag(at_root(1), {at_root(2).x - toy->scale_px, at_root(2).y});
  ASSERT_EQ(roots(), 1u);
  Value entries = toy->geometry;
  Rect frame = toy->scope_frame(entries);
  Rect left = toy->rect(entries.at(1));  // block 1, the left one
  EXPECT_NEAR(frame.x, left.x - 5, 1e-9) << "the frame is the bodies' union grown by 5 px";
  tap({toy->board.x + 5, toy->board.y + 5});
  ASSERT_EQ(toy->selected, 0);
  // 3 px above the top of block 1: no body, but on the frame's band.
  Vec2 band{left.x + 10, left.y - 3};
  ASSERT_EQ(toy->hit(band).size(), 0u);
  toy->pointing(PointerPhase::down, MOUSE_ID, band);
  EXPECT_EQ(toy->grab.get("frame").as_int(), 4);
  EXPECT_EQ(toy->selected, 4);
  EXPECT_EQ(toy->held(), 4);
  toy->pointing(PointerPhase::cancel, MOUSE_ID, band);
  // 12 px above: outside the band, the press clears the selection.
  toy->pointing(PointerPhase::down, MOUSE_ID, {left.x + 10, left.y - 12});
  EXPECT_EQ(toy->grab.size(), 0u);
  EXPECT_EQ(toy->selected, 0);
  toy->pointing(PointerPhase::up, MOUSE_ID, {left.x + 10, left.y - 12});
}

TEST_F(ToyGestures, TheSelectedGroupsResultIsGraspedFromTheValuePanel) {
  enter("addition");
  drag(at_root(1), {at_root(2).x - toy->scale_px, at_root(2).y});
  ASSERT_EQ(toy->selected, 4);
  Value results = toy->group_results();
  ASSERT_EQ(results.size(), 1u);
  Rect square = results.at(0).get("rect").as_rect();
  Vec2 at{square.x + square.w / 2, square.y + square.h / 2};
  toy->pointing(PointerPhase::down, MOUSE_ID, at);
  EXPECT_EQ(toy->grab.get("result_source").as_int(), 4);
  EXPECT_EQ(toy->selected_part.size(), 0u);
  EXPECT_EQ(measure(toy->session->model, toy->grab.get("definition")), (Rational{2, 1}))
      << "the result carries the sum's value";
  toy->pointing(PointerPhase::up, MOUSE_ID, at);
  // Dragged out onto an empty spot of the table, the result becomes a construction.
  Vec2 spot = toy->screen({-2, 2});
  drag(at, spot);
  EXPECT_EQ(roots(), 2u);
  EXPECT_EQ(toy->outcome.get("plan").get("op").as_string(), "contact");
}

TEST_F(ToyGestures, PressingAFailingMachineClearsItsRule) {
  // "double" wants a function; dropping the lone piece 2 into the machine tests the rule
  // "2", which fails.
  enter("double");
  Rect machine = toy->machine_area();
  ASSERT_GT(machine.w, 0);
  Vec2 inside = toy->screen({machine.x + machine.w / 2, machine.y + machine.h / 2});
  std::int64_t piece = 0;
  for (const Value& r : toy->session->model.roots.items())
    if (measure(toy->session->model, r.get("node")) == Rational{2, 1})
      piece = node_id(r.get("node"));
  ASSERT_NE(piece, 0);
  drag(at_root(piece), inside);
  ASSERT_EQ(toy->outcome.get("plan").get("op").as_string(), "machine");
  EXPECT_FALSE(toy->tool_ok());
  EXPECT_NE(toy->session->tool_tokens.size(), 0u);
  EXPECT_TRUE(played(TONE_CLIPS[REFUSE_TONE]));
  audio.take_events();
  toy->pointing(PointerPhase::down, MOUSE_ID, inside);
  EXPECT_EQ(toy->grab.size(), 0u) << "the press grasps nothing";
  toy->pointing(PointerPhase::up, MOUSE_ID, inside);
  EXPECT_EQ(toy->session->tool_tokens.size(), 0u);
  EXPECT_TRUE(played(TONE_CLIPS[REMOVE_TONE]));
}

TEST_F(ToyGestures, AMaterialKeyArmsOnATapAndPaintsTheNextTapped) {
  enter("sandbox");
  drag(at_slot(2), toy->screen({-1, 0}));
  ASSERT_EQ(roots(), 1u);
  std::int64_t root = node_id(toy->session->model.roots.at(0).get("node"));
  tap(at_tab(1));
  const std::int64_t RED = 15;
  tap(at_slot(RED));
  EXPECT_EQ(toy->selected_key, RED);
  EXPECT_TRUE(toy->material_armed);
  // Turning the page keeps an armed key selected.
  tap(at_tab(0));
  EXPECT_EQ(toy->selected_key, RED);
  EXPECT_TRUE(toy->material_armed);

  // Pressing another key while armed readies it to be painted; the tap paints it.
  toy->pointing(PointerPhase::down, MOUSE_ID, at_slot(5));
  EXPECT_EQ(toy->grab.get("paint_key_on_tap").as_int(), 5);
  EXPECT_EQ(node_id(toy->grab.get("tap_material")), node_id(toy->keys().get(RED)));
  toy->pointing(PointerPhase::up, MOUSE_ID, at_slot(5));
  EXPECT_EQ(toy->outcome.get("plan").get("paint_key").as_int(-1), 5);
  EXPECT_EQ(toy->selected_key, 5) << "the painted key becomes the selection";
  EXPECT_FALSE(toy->material_armed);

  // Armed again, a tap on the block paints it and disarms.
  tap(at_tab(1));
  tap(at_slot(RED));
  ASSERT_TRUE(toy->material_armed);
  Value before = toy->session->model.roots.at(0).get("node");
  toy->pointing(PointerPhase::down, MOUSE_ID, at_root(root));
  EXPECT_TRUE(toy->grab.has("paint_on_tap"));
  toy->pointing(PointerPhase::up, MOUSE_ID, at_root(root));
  EXPECT_TRUE(toy->outcome.get("changed").as_bool());
  EXPECT_FALSE(toy->session->model.roots.at(0).get("node") == before);
  EXPECT_FALSE(toy->material_armed);
  // Without arming, a page turn drops the selected key.
  tap(at_slot(RECORD));
  EXPECT_EQ(toy->selected_key, RECORD);
  EXPECT_FALSE(toy->material_armed);
  tap(at_tab(0));
  EXPECT_EQ(toy->selected_key, -1);
}

TEST_F(ToyGestures, ATapOnTheEmptyTablePlacesTheSelectedKey) {
  enter("sandbox");
  tap(at_slot(3));
  ASSERT_EQ(toy->selected_key, 3);
  ASSERT_EQ(roots(), 0u);
  Vec2 spot = toy->screen({-1, 1});
  toy->pointing(PointerPhase::down, MOUSE_ID, spot);
  EXPECT_TRUE(toy->grab.get("empty_tap").as_bool());
  toy->pointing(PointerPhase::up, MOUSE_ID, spot);
  ASSERT_EQ(roots(), 1u);
  Vec2 placed = toy->session->model.roots.at(0).get("pos").as_vec2();
  EXPECT_NEAR(placed.x, -1, 1e-9);
  EXPECT_NEAR(placed.y, 1, 1e-9);
  EXPECT_EQ(toy->selected_key, 3) << "the key stays selected for the next tap";
  EXPECT_LT(toy->refused.x, 0);
  // In the table's very corner it does not fit: the key stays selected and nothing is
  // refused.
  tap({toy->board.x + 2, toy->board.y + 2});
  EXPECT_EQ(roots(), 1u);
  EXPECT_EQ(toy->selected_key, 3);
  EXPECT_FALSE(toy->material_armed);
  EXPECT_LT(toy->refused.x, 0);
}

}  // namespace
}  // namespace tabrilo
