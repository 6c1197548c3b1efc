// The frame's composition over a real view: what each screen draws and in which order,
// the top bar's states, the carried root drawn once at the pointer, the removal's wash,
// the roots left out of the table drawing, and the world icons.
#include <gtest/gtest.h>

#include "drawing_fixture.h"
#include "frame_fixture.h"
#include "surface/drawing/render.h"
#include "surface/drawing/style.h"

namespace tabrilo {
namespace {

using namespace frame_fixture;

// Checks the surface by the list of drawing calls that a frame leaves on the recording canvas.
// Each test builds its own Game, brings it to a state, draws, and then looks calls up by
// operation, text, texture, colour or place. The state comes either from pointer events at screen
// points or from values written straight into the session, model, grab or preview. After a direct
// change to the model, refresh() has to run before the geometry is read or a frame is drawn.
// Game::draw() clears the canvas first, so counts belong to a single frame, while the icon test
// draws on the canvas itself and clears it by hand.
TEST(Frame, TheHomeScreenDrawsNoTableTrayOrTopBar) {
  Game g;
  const auto& calls = g.draw();
  EXPECT_GT(count(calls, text_is("Tabrilo")), 0);
  EXPECT_EQ(count(calls, text_is("\u21bb")), 0);  // no reset button
  EXPECT_EQ(count(calls, text_is("123")), 0);     // no tray
  EXPECT_EQ(count(calls, [](const DrawCall& c) { return c.op == "fill_disc" && c.radius == 1; }), 0)
      << "the home screen has no dotted table";
  EXPECT_FALSE(g->wants_redraw());
}

// Draw order is read from positions in the call list: a later call paints over an earlier one.
TEST(Frame, DrawsTheTableThenTheConstructionsThenTheDockThenTheTray) {
  Game g;
  g.enter("addition");
  const auto& calls = g.draw();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].op, "fill_rect");  // the table colour under everything
  EXPECT_DOUBLE_EQ(calls[0].rect.w, 1300);
  long board = first(calls, [](const DrawCall& c) { return c.op == "fill_disc" && c.radius == 1; });
  long block = first(calls, texture_is("block.png"));
  // A call counts as the panel's when the middle of its rectangle, or else its first point, lies
  // in the first context rectangle.
  long panel = first(calls, [&](const DrawCall& c) { return within(g->context[0], spot(c)); });
  long tab = first(calls, text_is("123"));
  // first() gives -1 for a call that is not found. Only the board needs this check, because the
  // strictly rising chain below then forces the other three indices above zero too.
  ASSERT_GE(board, 0);
  EXPECT_LT(board, block);
  EXPECT_LT(block, panel);
  EXPECT_LT(panel, tab);
  // The two blocks of "1 + 1" are drawn once each.
  EXPECT_EQ(count(inside(calls, g->board), texture_is("block.png")), 2);
}

TEST(Frame, UndoAndRedoAreGreyedWithoutHistoryAndTheSandboxHasNoReset) {
  Game g;
  g.enter("addition");
  // Draws a new frame at each use and counts the shapes in r that have the ink colour. Textures
  // and texts are left out, and alpha plays no part because same_color compares red, green and
  // blue only.
  auto ink_in = [&](Rect r) {
    return count(inside(g.draw(), r), [](const DrawCall& c) {
      return c.op != "draw_texture" && c.op != "draw_text" && same_color(c.color, INK);
    });
  };
  EXPECT_EQ(ink_in(g->undo_rect), 0);
  EXPECT_EQ(ink_in(g->redo_rect), 0);
  EXPECT_GT(count(g.draw(), text_is("\u21bb")), 0);
  // A join gives the undo history a past: undo turns to ink, redo stays grey.
  Vec2 from = g->screen({-1.5, 0}), to = g->screen({0.5, 0});
  g->pointing(PointerPhase::down, MOUSE_ID, from);
  // The pointer travels in eighths of the way: the fourth move is at world x -0.5, and the eighth
  // is exactly at the drop point.
  for (int i = 1; i <= 8; ++i)
    g->pointing(PointerPhase::move, MOUSE_ID,
                {from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
  g->pointing(PointerPhase::up, MOUSE_ID, to);
  // The whole drag, with its eight moves, makes a single step of undo history.
  ASSERT_EQ(g->past().size(), 1u);
  EXPECT_GT(ink_in(g->undo_rect), 0);
  EXPECT_EQ(ink_in(g->redo_rect), 0);
  g.enter("sandbox");
  EXPECT_EQ(count(g.draw(), text_is("\u21bb")), 0);
}

TEST(Frame, AFailedSaveShowsItsMarkInTheInformationStrip) {
  Game g;
  g.enter("sandbox");
  EXPECT_EQ(count(g.draw(), text_is("!")), 0);
  // The flag is set by hand, so the frame is tested without a storage that fails.
  g->session->save_failed = true;
  const auto& calls = g.draw();
  long mark = first(calls, text_is("!"));
  // Must stop the test when the mark is missing, since -1 cast to an unsigned index would read far
  // outside the list.
  ASSERT_GE(mark, 0);
  Rect strip = information_strip(*g);
  EXPECT_TRUE(within(strip, calls[std::size_t(mark)].points.front()));
  EXPECT_LT(calls[std::size_t(mark)].points.front().x, strip.x + 40);  // at its left end
}

TEST(Frame, ADraggedRootIsDrawnOnceAtThePointer) {
  Game g;
  g.enter("addition");
  Vec2 from = g->screen({-1.5, 0});
  Vec2 at = g->screen({-0.5, 1.5});
  g->pointing(PointerPhase::down, MOUSE_ID, from);
  // The first move takes the press 20 pixels each way from its start. No release follows, so the
  // root is still being carried when the frame is drawn.
  g->pointing(PointerPhase::move, MOUSE_ID, {from.x + 20, from.y + 20});
  g->pointing(PointerPhase::move, MOUSE_ID, at);
  ASSERT_TRUE(g->grab.get("moving").as_bool());
  const auto& calls = g.draw();
  std::vector<DrawCall> blocks;
  for (const DrawCall& c : inside(calls, g->board))
    if (texture_is("block.png")(c)) blocks.push_back(c);
  // Three blocks here would mean that the carried root was drawn on the table as well as at the
  // pointer.
  ASSERT_EQ(blocks.size(), 2u);  // the carried one and the one left standing
  bool at_pointer = false, at_start = false;
  for (const DrawCall& c : blocks) {
    at_pointer = at_pointer || within(c.rect, at);
    at_start = at_start || within(c.rect, from);
  }
  EXPECT_TRUE(at_pointer);
  EXPECT_FALSE(at_start);
}

TEST(Frame, ARemovalPreviewWashesTheRootRed) {
  Game g;
  g.enter("addition");
  std::int64_t root = g->model().roots.at(0).get("node").get("id").as_int();
  // The preview is written directly, without a gesture. Its "remove" entry names the root by id,
  // so the id is read from the model and not assumed.
  g->preview = Value::map(
      {{"op", "remove"}, {"remove", root}, {"plan", Value::map({{"parts", Value::list()}})}});
  const auto& calls = g.draw();
  Rect body = g->rect(g->geometry.at(0));
  // Recognises the wash as a rounded fill that is strongly red, low in green and translucent. An
  // opaque red shape does not count.
  long washes = count(inside(calls, body), [](const DrawCall& c) {
    return c.op == "fill_rounded" && c.color.r > 0.8 && c.color.g < 0.4 && c.color.a < 0.9;
  });
  EXPECT_GE(washes, 1);
}

TEST(Frame, APieceInACarriageBayIsDrawnAsTheCarriageAndLeavesWithTheTrain) {
  Game g;
  g.enter(g->station_order().at(0).as_string());
  Value bay;
  // Looks for a goal that shows a carriage and asks for no shape. If there is none, bay stays
  // empty and the assertion below ends the test.
  for (const Value& goal : g->train_goal().items())
    if (goal.get("asset").as_string() == "carriage" && !goal.has("shape")) bay = goal;
  ASSERT_TRUE(bay.size() > 0) << "the first station has a carriage bay";
  // A closed construction of the wanted quantity standing on the bay.
  Model& m = g->session->model;
  // Ids for the new piece start at the model's next free one, and the counter is written back
  // afterwards. Without that, the model could later hand out an id that the piece already has.
  Counter c{m.next_id};
  Value piece = value_node(Relation::rational(bay.get("quantity").as_int()), c);
  m.next_id = c.next;
  m.roots = Value::list({Value::map({{"node", piece}, {"pos", bay.get("pos")}})});
  m.folded.set(piece.get("id").as_int(), Value(true));
  g->refresh();
  // Makes sure that the bay counts the piece as its occupant, or the picture checks below would
  // say nothing about a filled bay.
  ASSERT_TRUE(g->goal_occupant(bay).size() > 0);
  Vec2 at = g->screen(bay.get("pos").as_vec2());
  // A box of four pixels round the bay's centre: only calls centred within two pixels of it, edges
  // included, are counted.
  Rect spot_rect = {at.x - 2, at.y - 2, 4, 4};
  // Each use draws a new frame, so the same count can be taken before and after the departure.
  // Carriage pictures with an alpha of 0.9 or less are not counted.
  auto carriages = [&] {
    return count(inside(g.draw(), spot_rect), [](const DrawCall& c) {
      return texture_is("carriage.svg")(c) && c.color.a > 0.9;
    });
  };
  EXPECT_EQ(carriages(), 1);
  EXPECT_EQ(count(inside(g.draw(), spot_rect), texture_is("block.png")), 0);
  g->departure = 1.0;  // half way: the car has moved on to the right
  EXPECT_EQ(carriages(), 0);
}

// Checks left_out without drawing. The grab and the preview are both replaced for each case, so
// nothing carries over from the case before. "retain" holds 0 and still keeps the root on the
// table, so its presence decides and not its value. "parts" takes the root out even though the
// grab is on a seam and is not moving.
TEST(Frame, RootsLeftOutOfTheTable) {
  Game g;
  g.enter("addition");
  Toy& v = *g;
  const Value entry = Value::map({{"root", 1}, {"seam", false}});
  const Value seam_entry = Value::map({{"root", 1}, {"seam", true}});
  struct Case {
    const char* what;
    Value grab, preview;
    std::vector<std::int64_t> out;
  };
  std::vector<Case> cases = {
      {"a carried block", Value::map({{"moving", true}, {"entry", entry}}), Value::map(), {1}},
      {"a pressed block that has not moved", Value::map({{"entry", entry}}), Value::map(), {}},
      {"a carried seam", Value::map({{"moving", true}, {"entry", seam_entry}}), Value::map(), {}},
      {"kept in the tray",
       Value::map({{"moving", true}, {"entry", entry}}),
       Value::map({{"retain", 0}}),
       {}},
      {"painted in place",
       Value::map({{"moving", true}, {"entry", entry}}),
       Value::map({{"paint", true}}),
       {}},
      {"replaced by parts",
       Value::map({{"entry", seam_entry}}),
       Value::map({{"parts", Value::list()}}),
       {1}},
      {"taken apart", Value::map(), Value::map({{"remove", 2}}), {2}},
  };
  for (const Case& c : cases) {
    v.grab = c.grab;
    v.preview = c.preview;
    EXPECT_EQ(left_out(v), c.out) << c.what;
  }
}

TEST(Frame, TheSelectionOutlineHoldsTheSeamsOnItsFaceAndItsLip) {
  using namespace drawing_fixture;
  Game g;
  g.enter("sandbox");
  Model& m = g->session->model;
  Counter c{m.next_id};
  // The row is nested, (block + block) + block, so both sums have to be marked as not folded for
  // all three blocks and both seams to get rectangles of their own.
  Value pair = beside(block(c), PLUS, block(c), c);
  Value row = beside(pair, PLUS, block(c), c);
  m.next_id = c.next;
  m.roots = Value::list({placed_node(row, {0, 0})});
  m.folded = Value::map({{node_id(row), false}, {node_id(pair), false}});
  g->refresh();
  // The middle block, with a seam on each side.
  std::vector<Rect> faces, seams;
  Value held;
  for (const Value& b : g->geometry.items())
    (b.get("seam").as_bool() ? seams : faces).push_back(g->rect(b));
  ASSERT_EQ(faces.size(), 3u);
  ASSERT_EQ(seams.size(), 2u);
  // Geometry order is not relied on: after sorting by x, faces[1] is the middle block, and the
  // loop below finds the geometry entry with the same x to learn its node.
  std::sort(faces.begin(), faces.end(), [](Rect a, Rect b) { return a.x < b.x; });
  for (const Value& b : g->geometry.items())
    if (!b.get("seam").as_bool() && std::abs(g->rect(b).x - faces[1].x) < 1e-9) held = b;
  // The selection takes two ids: the root as a whole and the part held within it.
  g->selected = node_id(row);
  g->selected_part = held.get("node");
  const Color SELECTED = hex_color("#4fae6b");
  std::vector<Vec2> line;
  for (const DrawCall& d : g.draw())
    if (d.op == "draw_polyline" && same_color(d.color, SELECTED))
      line.insert(line.end(), d.points.begin(), d.points.end());
  // The checks on each point would pass on an empty line, so enough points must have been
  // collected first.
  ASSERT_GT(line.size(), 20u);
  Rect face = faces[1];
  double lowest = -1e9;
  for (Vec2 p : line) {
    // Never across a seam: outside both discs.
    for (Rect s : seams) EXPECT_GT(std::hypot(p.x - middle(s).x, p.y - middle(s).y), s.w / 2 + 2);
    // Never across the face.
    EXPECT_FALSE(within(grown(face, 2), p));
    // Screen y grows downwards, so the largest y is the lowest point of the outline.
    lowest = std::max(lowest, p.y);
  }
  // Round the lip below the face, and out round each seam, past its far side.
  EXPECT_GT(lowest, face.y + face.h + LIP * face.w + 2);
  // A seam left of the face's middle needs an outline point left of its rectangle, and a seam on
  // the right needs one beyond its right edge. One such point is enough for each seam.
  for (Rect s : seams) {
    bool left = middle(s).x < middle(face).x, round = false;
    for (Vec2 p : line) round = round || (left ? p.x < s.x : p.x > s.x + s.w);
    EXPECT_TRUE(round);
  }
}

TEST(Frame, APaintedPartKeepsItsPaintInThePictureOfTheSumItIsFoldedInto) {
  Game g;
  g.enter("sandbox");
  auto drag = [&](Vec2 a, Vec2 b) {
    g->pointing(PointerPhase::down, MOUSE_ID, a);
    for (int i = 1; i <= 8; ++i)
      g->pointing(PointerPhase::move, MOUSE_ID,
                  {a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8});
    g->pointing(PointerPhase::up, MOUSE_ID, b);
  };
  // All eight moves stay on the same point, so the press ends as a tap and not as a drag.
  auto tap = [&](Vec2 a) { drag(a, a); };
  // A 2 painted red as a player paints it, then + 3, folded.
  drag(middle(g->slots[2]), g->screen({-2.5, 1}));
  // Slot numbers refer to the page on show, so the tab has to be tapped before slot 15 is picked,
  // and the first page brought back before slots 10 and 3 are dragged.
  tap(middle(g->page_tabs[1]));
  tap(middle(g->slots[15]));
  tap(g->screen({-2.5, 1}));
  tap(middle(g->page_tabs[0]));
  drag(middle(g->slots[10]), g->screen({-1.9, 1}));
  drag(middle(g->slots[3]), g->screen({-1.35, 1}));
  ASSERT_EQ(g->model().roots.size(), 1u);
  // The loop walks the geometry, which the tap changes, so it must stop right after the first
  // seam.
  for (const Value& b : g->geometry.items())
    if (b.get("seam").as_bool()) {
      tap(middle(g->rect(b)));
      break;
    }
  ASSERT_EQ(g->geometry.size(), 1u);
  Rect face = g->rect(g->geometry.at(0));
  // The lower part of the closed face, from half its height to 95 percent, without a tenth of the
  // width at either side.
  Rect area{face.x + 0.1 * face.w, face.y + 0.5 * face.h, 0.8 * face.w, 0.45 * face.h};
  long red = 0, teal = 0;
  for (const DrawCall& c : inside(g.draw(), area)) {
    // A shape as large as the face has its middle on the top edge of this area, and edges count as
    // inside, so the width has to rule it out.
    if (c.op != "fill_rounded" || c.rect.w > 0.3 * face.w) continue;
    // Each match adds one. Only the darkened shade of a colour is counted, and the sum 2 + 3 must
    // give two red and three teal.
    red += same_color(c.color, darken(Color{1, 0, 0, 1}, SHADE));
    teal += same_color(c.color, darken(VALUE_COLOR, SHADE));
  }
  EXPECT_EQ(red, 2);
  EXPECT_EQ(teal, 3);
}

TEST(WorldIcon, EachKindDrawsItsPicture) {
  Game g;
  // How many block, seam and carriage textures the icon of each kind must contain.
  struct Case {
    const char* kind;
    long blocks, seams, carriages;
  };
  for (const Case& c : std::vector<Case>{{"join", 2, 1, 0},
                                         {"split", 2, 0, 0},
                                         {"\u00d7\u00f7", 0, 2, 0},
                                         {"live", 1, 0, 0},
                                         {"cargo", 0, 0, 1},
                                         {"cars", 0, 0, 2},
                                         {"?", 2, 1, 0},
                                         {"^", 0, 1, 0}}) {
    // world_icon draws straight on the canvas, without Game::draw(), so the calls of the kind
    // before would otherwise be counted again.
    g.canvas.clear();
    Drawing d{g.canvas, g->model(), g->materials, *g->styles, g->layouts};
    world_icon(*g, d, {100, 100, 120, 64}, c.kind);
    const auto& calls = g.canvas.calls();
    EXPECT_EQ(count(calls, texture_is("block.png")), c.blocks) << c.kind;
    EXPECT_EQ(count(calls, texture_is("seam.png")), c.seams) << c.kind;
    EXPECT_EQ(count(calls, texture_is("carriage.svg")), c.carriages) << c.kind;
  }
  // The variable blocks bear "?"; a lone token is the seam's text.
  g.canvas.clear();
  Drawing d{g.canvas, g->model(), g->materials, *g->styles, g->layouts};
  world_icon(*g, d, {100, 100, 120, 64}, "?");
  EXPECT_EQ(count(g.canvas.calls(), text_is("?")), 2);
}

}  // namespace
}  // namespace tabrilo
