// Geometry: visible bodies and ghosts, pushing apart, projection, fitting, contacts,
// components, holes and result frontiers.
#include "model/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <vector>

#include "construction_fixture.h"
#include "model/toy_model.h"
#include "value/json.h"

namespace tabrilo {

// Checks how stored constructions turn into visible bodies and which layouts, contacts and derived
// values follow. Small node graphs are built from maps or from the fixture's counter, placed at a
// position, passed to the geometry calls together with a fold map, and compared with centres and
// sizes worked out by hand. The fold map decides which groups show their parts, so the same graph
// often runs closed and then open. One fitting test compares random layouts with a plain
// pair-by-pair check kept here. Printing a value as JSON makes failed comparisons readable;
// GoogleTest finds this function by argument lookup, so it must stay in the value's namespace.
void PrintTo(const Value& v, std::ostream* os) { *os << to_json(v).dump(); }

namespace {

using namespace fixture;

Value at(const Value& node, double x, double y) { return placed_node(node, Vec2{x, y}); }

// Links are pairs of node ids, and inputs map a seam's id to the ids of its operands. The two are
// independent: a test can link a seam without giving it operands, or the reverse.
Value group(std::int64_t id, std::vector<Value> parts, Value links = Value::list(),
            Value inputs = Value::map()) {
  return Value::map({{"id", id},
                     {"parts", Value::list(std::move(parts))},
                     {"links", std::move(links)},
                     {"inputs", std::move(inputs)}});
}

Value edge(std::int64_t a, std::int64_t b) { return Value::list({a, b}); }

// Sets the fold state of one group only. With no entry, the tests below expect the projected root
// to be open and a group nested in it to be closed.
Value closed_map(std::int64_t id, bool closed) { return Value::map({{Key(id), closed}}); }

void expect_at(Vec2 got, double x, double y) {
  EXPECT_NEAR(got.x, x, 1e-9);
  EXPECT_NEAR(got.y, y, 1e-9);
}

// Ghosts share the node of their original, so they are skipped by their nonzero repeat. The
// pointer refers into the given vector, which must outlive it. Callers dereference the result at
// once, so they must ask only for ids that are visible.
const Body* body_of_id(const std::vector<Body>& bodies, std::int64_t id) {
  for (const Body& b : bodies)
    if (node_id(b.node) == id && b.repeat == 0) return &b;
  return nullptr;
}

TEST(Projection, ClosedGroupIsOneCellAndOpenGroupShowsItsParts) {
  Counter c;
  Value row = chained({block(c), block(c), block(c)}, c);
  std::int64_t id = node_id(row);

  std::vector<Body> shut = project(row, Vec2{5, 5}, closed_map(id, true));
  ASSERT_EQ(shut.size(), 1u);
  EXPECT_EQ(shut[0].node, row);
  EXPECT_EQ(shut[0].root, id);
  expect_at(shut[0].center, 5, 5);
  expect_at(shut[0].size, 1, 1);
  EXPECT_FALSE(shut[0].seam);

  std::vector<Body> open = project(row, Vec2{5, 5}, Value::map());
  const Value& parts = row.get("parts");
  ASSERT_EQ(open.size(), parts.size());
  // Bodies come in the order of the stored parts, so the index pairs them. Each centre is the
  // root's position plus the part's own offset.
  for (std::size_t i = 0; i < open.size(); ++i) {
    const Value& p = parts.at(i);
    Vec2 pos = p.get("pos").as_vec2();
    EXPECT_EQ(open[i].node, p.get("node"));
    EXPECT_EQ(open[i].root, id);
    expect_at(open[i].center, 5 + pos.x, 5 + pos.y);
    EXPECT_EQ(open[i].seam, is_operator(p.get("node")));
    double side = open[i].seam ? GAP : 1.0;
    expect_at(open[i].size, side, side);
  }
  EXPECT_EQ(body_of(body_value(open[1])).center.x, open[1].center.x);
}

TEST(Projection, SeamOnOneOperandTwiceShowsAGhostThatIsNeverExpanded) {
  Counter c;
  Value a = block(c);
  Value s = seam(PLUS, c);
  // The link uses literal ids, so it joins a and s only while a fresh counter gives them 1 and 2.
  // Both operands of the seam are the same node, which is what calls for a ghost.
  Value g = group(_next(c), {at(a, 0, 0), at(s, 0.5, 0)}, Value::list({edge(1, 2)}),
                  Value::map({{Key(node_id(s)), Value::list({node_id(a), node_id(a)})}}));
  std::vector<Body> shown = project(g, Vec2{}, Value::map());
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].node, a);
  // A ghost carries the id of the seam that uses the operand again; originals carry 0. With a at 0
  // and the seam at 0.5, the ghost lands half a cell beyond the seam, at 1.
  EXPECT_EQ(shown[2].repeat, node_id(s));
  expect_at(shown[2].center, 1, 0);
  EXPECT_EQ(shown[0].repeat, 0);

  // The operand is an open group: it shows its parts, its ghost stays one body.
  Value pair = chained({block(c), block(c)}, c);
  Value s2 = seam(TIMES, c);
  Value outer = group(
      _next(c), {at(pair, 0, 0), at(s2, 1.5, 0)}, Value::list({edge(node_id(pair), node_id(s2))}),
      Value::map({{Key(node_id(s2)), Value::list({node_id(pair), node_id(pair)})}}));
  // The pair's own id is not in this map; false under key 0 is what opens it.
  std::vector<Body> opened = project(outer, Vec2{}, Value::map({{Key(0), false}}));
  ASSERT_EQ(opened.size(), 5u);  // the pair's three bodies, the seam, one ghost
  int ghosts = 0;
  for (const Body& b : opened) {
    if (b.repeat == 0) continue;
    ++ghosts;
    EXPECT_EQ(b.node, pair);
    EXPECT_EQ(b.repeat, node_id(s2));
  }
  EXPECT_EQ(ghosts, 1);
}

TEST(Projection, OpenNestedGroupPushesTheBodiesAfterItButPlainBlocksNeverMoveEachOther) {
  Counter c;
  Value p = block(c), q = block(c), r1 = block(c), r2 = block(c);
  Value pair = chained({block(c), block(c)}, c);  // stored one cell wide, opens two wide
  // Closed, the pair spans -0.5 to 0.5 and q starts at 0.5. Open, it spans -1 to 1: p ends at -1
  // and only touches it, while q overlaps by 0.5 and moves from 1 to 1.5. r1 and r2 overlap each
  // other from the start and must stay so, since neither is an opened group.
  Value root = group(
      _next(c), {at(p, -1.5, 0), at(pair, 0, 0), at(q, 1, 0), at(r1, 5, 0), at(r2, 5.25, 0.25)});

  std::vector<Body> shut = project(root, Vec2{}, Value::map());
  expect_at(body_of_id(shut, node_id(q))->center, 1, 0);

  std::vector<Body> open = project(root, Vec2{}, closed_map(node_id(pair), false));
  expect_at(body_of_id(open, node_id(p))->center, -1.5, 0);
  expect_at(body_of_id(open, node_id(q))->center, 1.5, 0);  // pushed until the boxes touch
  expect_at(body_of_id(open, node_id(r1))->center, 5, 0);
  expect_at(body_of_id(open, node_id(r2))->center, 5.25, 0.25);
  // Visible entries carry the id of the direct part that produced them.
  std::vector<Visible> entries = visible_bodies(root, Vec2{}, closed_map(node_id(pair), false));
  // Seven entries: p, three from the opened pair, q, r1 and r2. The pair therefore fills indexes 1
  // to 3 and q is at 4.
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[1].root, node_id(pair));
  EXPECT_EQ(entries[3].root, node_id(pair));
  EXPECT_EQ(entries[4].root, node_id(q));
}

TEST(Projection, SeamAfterAnOpenedOperandMovesToItsEdgeAndTheNextTermFollows) {
  Counter c;
  Value a = block(c), b = block(c), d = block(c);
  Value pair = chained({a, b}, c);
  Value root = join_graph(pair, d, c);  // (a + b) + d, the pair closed as one cell
  // Only direct parts are searched, so the seam inside the pair cannot be taken for the one that
  // joins the pair to d.
  std::int64_t outer_seam = 0;
  for (const Value& part : root.get("parts").items())
    if (is_operator(part.get("node"))) outer_seam = node_id(part.get("node"));

  std::vector<Body> open = project(root, Vec2{}, closed_map(node_id(pair), false));
  // With a at -1 and b at 0 the open pair spans -1.5 to 0.5. The outer seam sits on that right
  // edge, and d starts there, which puts its centre at 1.
  expect_at(body_of_id(open, node_id(a))->center, -1, 0);
  expect_at(body_of_id(open, node_id(b))->center, 0, 0);
  expect_at(body_of_id(open, outer_seam)->center, 0.5, 0);
  expect_at(body_of_id(open, node_id(d))->center, 1, 0);
}

TEST(Projection, SceneKeepsItemOrderAndExtentCoversVisibleBodies) {
  Counter c;
  Value row = chained({block(c), block(c)}, c);
  Value lone = block(c);
  Value scene = Value::list({at(row, 0, 0), at(lone, 4, 1)});
  std::vector<Body> bodies = project_scene(scene, Value::map());
  ASSERT_EQ(bodies.size(), 4u);
  EXPECT_EQ(bodies[3].root, node_id(lone));
  expect_at(bodies[3].center, 4, 1);

  Rect e = visible_extent(at(row, 0, 0), Value::map());
  EXPECT_NEAR(e.x, -1, 1e-9);
  EXPECT_NEAR(e.w, 2, 1e-9);
  EXPECT_NEAR(e.h, 1, 1e-9);
  // A group without parts shows no bodies, so its extent has zero size wherever it is placed.
  Rect none = visible_extent(at(group(99, {}), 3, 3), Value::map());
  EXPECT_EQ(none.w, 0);
  EXPECT_EQ(none.h, 0);
}

// Positions are relative to the group, with term a at its origin. The seam is linked to b in each
// case; only the link to a varies.
struct FitCase {
  const char* name;
  Vec2 seam_at;
  bool linked_to_a;
  double b_x;
  bool fits;
};

TEST(Fitting, SeamMayOverlapOnlyATermItIsLinkedToAndHalfACellOff) {
  // Half a cell on one axis is enough: {0.5, 0.3} fits although 0.3 alone would be too close. At
  // {0.4, 0} neither axis has the clearance, so the seam lies too deep in a even though they are
  // linked.
  const FitCase cases[] = {
      {"seam on the face of a linked term", {0.5, 0}, true, 1, true},
      {"seam 0.4 from the linked term", {0.4, 0}, true, 1, false},
      {"seam overlapping a term it is not linked to", {0.5, 0}, false, 1, false},
      {"seam half a cell off along x, 0.3 along y", {0.5, 0.3}, true, 1, true},
      {"two terms overlapping", {0.5, 0}, true, 0.8, false},
  };
  for (const FitCase& k : cases) {
    Value a = Value::map({{"id", 1}}), s = Value::map({{"id", 2}, {"law", PLUS}}),
          b = Value::map({{"id", 3}});
    Value links = Value::list({edge(2, 3)});
    if (k.linked_to_a) links.push(edge(1, 2));
    // Inputs name both terms in every case, so the unlinked case fails because of the missing link
    // and not because of a missing operand.
    Value root = group(4, {at(a, 0, 0), at(s, k.seam_at.x, k.seam_at.y), at(b, k.b_x, 0)}, links,
                       Value::map({{Key(2), Value::list({1, 3})}}));
    EXPECT_EQ(fits(at(root, 0, 0), Value::map(), {}, Rect{}, Value::list()), k.fits) << k.name;
  }
}

// What a sound layout means, pair by pair: the definition the fitting test must agree
// with however it finds the pairs.
bool every_pair_sound(const Value& root, Vec2 at) {
  std::span<const Value> parts = root.get("parts").items();
  for (std::size_t i = 0; i < parts.size(); ++i)
    for (std::size_t j = 0; j < i; ++j) {
      Vec2 pi = parts[i].get("pos").as_vec2(), pj = parts[j].get("pos").as_vec2();
      const Value &a = parts[i].get("node"), &b = parts[j].get("node");
      // Rectangles include the root's position, as they would in the scene. The clearance below
      // uses plain part offsets, because the root's position cancels out of a difference.
      Rect ra = body_rect(a, {at.x + pi.x, at.y + pi.y});
      Rect rb = body_rect(b, {at.x + pj.x, at.y + pj.y});
      if (!intersects(ra, rb)) continue;
      // Overlap is only ever allowed between one seam and one term; two terms or two seams fail
      // here whatever their links.
      if (is_operator(a) == is_operator(b)) return false;
      std::int64_t s = node_id(is_operator(a) ? a : b), t = node_id(is_operator(a) ? b : a);
      bool linked = false;
      // A link may name the seam first or second, so both orders count.
      for (const Value& e : root.get("links").items())
        linked = linked || (e.at(0).as_int() == s && e.at(1).as_int() == t) ||
                 (e.at(0).as_int() == t && e.at(1).as_int() == s);
      if (!linked) return false;
      if (std::abs(pi.x - pj.x) < SEAM_CLEARANCE && std::abs(pi.y - pj.y) < SEAM_CLEARANCE)
        return false;
    }
  return true;
}

TEST(Fitting, SoundLayoutAgreesWithEveryPairTested) {
  // Terms on whole and half cells and seams near their faces, some linked, the root
  // placed across negative and positive cell borders: both verdicts come up often.
  std::mt19937 random(7);
  // Gives 0 to n - 1, so n must be positive. The seed is fixed, so the trial number printed on a
  // failure leads back to the same layout when the same build runs again.
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  int sound = 0, unsound = 0;
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<Value> parts;
    Value links = Value::list();
    std::int64_t id = 1;
    const int terms = 2 + pick(8);
    for (int k = 0; k < terms; ++k)
      parts.push_back(at(Value::map({{"id", id++}}), pick(12) + 0.5 * (pick(5) == 0),
                         pick(8) + 0.5 * (pick(5) == 0)));
    const double offsets[] = {0, 0.1, 0.3, 0.5};
    for (int k = 0, seams = pick(terms + 1); k < seams; ++k) {
      // All terms are added before the first seam, so an index below terms never picks a seam.
      const Value term = parts[std::size_t(pick(terms))];  // a copy: parts grows below
      Vec2 t = term.get("pos").as_vec2();
      // On the right face the seam is exactly half a cell off and slides along y. On the lower
      // face it is 0.5 or 0.4 off; at 0.4 with a small x offset it sits too deep, which supplies
      // unsound layouts even when linked.
      Vec2 face = pick(2) ? Vec2{t.x + 0.5, t.y + offsets[pick(4)]}
                          : Vec2{t.x + offsets[pick(4)], t.y + 0.5 - 0.1 * pick(2)};
      std::int64_t seam = id++;
      parts.push_back(at(Value::map({{"id", seam}, {"law", PLUS}}), face.x, face.y));
      // About one seam in four stays unlinked and so makes the layout unsound through the term it
      // overlaps.
      if (pick(4) != 0) links.push(edge(node_id(term.get("node")), seam));
    }
    Value root = group(100, parts, links);
    Vec2 where{-7.25 + 0.75 * pick(20), -3.5 + 0.5 * pick(14)};
    bool expected = every_pair_sound(root, where);
    (expected ? sound : unsound)++;
    EXPECT_EQ(fits(at(root, where.x, where.y), Value::map(), {}, Rect{}, Value::list()), expected)
        << "trial " << trial << ": " << to_json(root).dump();
  }
  // Without these floors, a change to the generator could leave nearly all trials with one
  // verdict, and the comparison would prove little.
  EXPECT_GT(sound, 60);
  EXPECT_GT(unsound, 60);
}

struct ClearCase {
  const char* name;
  double other_x;
  bool ignore_other;
  Rect area;
  bool clear;
};

TEST(Fitting, ClearExtentAgainstOtherRootsAndInsideTheArea) {
  // A unit block at the origin spans -0.5 to 0.5, so a neighbour at 1.0 shares only an edge, and
  // an area starting at -0.49 cuts off 0.01. An empty area sets no limit.
  const ClearCase cases[] = {
      {"overlapping another root", 0.9, false, Rect{}, false},
      {"overlapping an ignored root", 0.9, true, Rect{}, true},
      {"only touching another root", 1.0, false, Rect{}, true},
      {"exactly inside the area", 3, false, Rect{-0.5, -0.5, 1, 1}, true},
      {"sticking out of the area a little", 3, false, Rect{-0.49, -0.5, 1, 1}, false},
  };
  for (const ClearCase& k : cases) {
    Value mine = at(Value::map({{"id", 1}}), 0, 0);
    Value scene = Value::list({mine, at(Value::map({{"id", 2}}), k.other_x, 0)});
    // The scene also contains the tested root, so its own id has to be ignored or it would collide
    // with itself.
    std::vector<std::int64_t> ignore{1};
    if (k.ignore_other) ignore.push_back(2);
    EXPECT_EQ(clear_extent(mine, Value::map(), ignore, k.area, scene), k.clear) << k.name;
    EXPECT_EQ(fits(mine, Value::map(), ignore, k.area, scene), k.clear) << k.name;
    // The overload that takes prepared shapes must give the same verdict as the one that reads the
    // scene.
    std::vector<SceneShape> shapes = scene_shapes(scene, Value::map());
    EXPECT_EQ(clear_extent(mine, Value::map(), ignore, k.area, shapes), k.clear) << k.name;
  }
}

TEST(Contacts, FaceSpansAndSharedFaces) {
  Value term = Value::map({{"id", 1}}), other = Value::map({{"id", 2}}),
        op = Value::map({{"id", 3}, {"law", PLUS}});
  // The span is the centre distance at contact: two terms are half a cell plus half a cell apart,
  // while a seam is centred on a term's face and so adds nothing of its own.
  EXPECT_DOUBLE_EQ(face_span(term, other, DIRS[0]), 1.0);
  EXPECT_DOUBLE_EQ(face_span(term, op, DIRS[3]), 0.5);
  EXPECT_DOUBLE_EQ(face_span(op, op, DIRS[1]), GAP);

  struct Case {
    Vec2 b_at;
    Vec2 shift;
    bool shares;
  };
  // Meeting at a corner, as at {1, 1}, or lying on top of each other shares no face. A gap of
  // 0.0015 still counts as touching and 0.003 does not. The shift is added to the carried parts:
  // {4, 2} with {-3, -2} becomes {1, 0}.
  const Case cases[] = {
      {{1, 0.5}, {}, true},    {{1, 1}, {}, false},     {{-0.5, 1}, {}, true},
      {{1.0015, 0}, {}, true}, {{1.003, 0}, {}, false}, {{4, 2}, {-3, -2}, true},
      {{0, 0}, {}, false},
  };
  for (const Case& k : cases) {
    Value fixed = Value::list({at(term, 0, 0), at(op, 0.5, 0)});
    // Seams are in both lists to show they are not reported: at x = -0.5 the carried seam lies on
    // the fixed term's face, yet only the two terms are found.
    Value carried = Value::list({at(other, k.b_at.x, k.b_at.y), at(op, k.b_at.x, 0)});
    Value found = face_contacts(fixed, carried, k.shift);
    if (!k.shares) {
      EXPECT_EQ(found.size(), 0u) << k.b_at.x << "," << k.b_at.y;
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << k.b_at.x << "," << k.b_at.y;
    EXPECT_EQ(found.at(0), Value::list({1, 2, true}));
  }
}

TEST(Contacts, NormalPointsAcrossTheTouchingFace) {
  Value term = Value::map({{"id", 1}}), other = Value::map({{"id", 2}}),
        op = Value::map({{"id", 3}, {"law", PLUS}});
  struct Case {
    Value b;
    Vec2 b_at;
    Vec2 normal;
  };
  // The larger offset picks the axis and its sign the direction from the first part to the second:
  // {0.7, -0.6} gives {1, 0}, while {0.2, -0.6} gives {0, -1}.
  const Case cases[] = {
      {op, {0.5, 0}, {1, 0}},    {op, {0.2, -0.5}, {0, -1}},   {other, {-1, 0.4}, {-1, 0}},
      {other, {0.3, 1}, {0, 1}}, {other, {0.7, -0.6}, {1, 0}}, {other, {0.2, -0.6}, {0, -1}},
  };
  for (const Case& k : cases) {
    Vec2 n = contact_normal(at(term, 0, 0), at(k.b, k.b_at.x, k.b_at.y));
    EXPECT_EQ(n.x, k.normal.x) << k.b_at.x << "," << k.b_at.y;
    EXPECT_EQ(n.y, k.normal.y) << k.b_at.x << "," << k.b_at.y;
  }
}

TEST(Components, SeedsFromTheEndAndGrowsInJoiningOrder) {
  // All parts share one position, so the grouping can come only from the links.
  auto p = [](std::int64_t id) { return at(Value::map({{"id", id}}), 0, 0); };
  Value parts = Value::list({p(1), p(2), p(3), p(4)});
  Value found = components(parts, Value::list({edge(1, 2), edge(2, 3)}));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found.at(0), Value::list({p(4)}));
  // Part 4 has no links and forms the first component alone. The next seed is 3, which brings in
  // 2, and 1 is reached only through 2.
  EXPECT_EQ(found.at(1), Value::list({p(3), p(2), p(1)}));
  EXPECT_EQ(components(Value::list(), Value::list()).size(), 0u);
}

TEST(Holes, OnlyOpenSeamsOfTheRootGroupWithOneArgument) {
  Value a = Value::map({{"id", 1}}), b = Value::map({{"id", 2}});
  Value open = Value::map({{"id", 3}, {"law", PLUS}});
  Value bare = Value::map({{"id", 4}, {"law", TIMES}});
  Value eq = Value::map({{"id", 5}, {"law", EQUALS}});
  Value full = Value::map({{"id", 6}, {"law", PLUS}});
  // Only the seam with id 3 qualifies: 4 has no argument, 6 has two, and 5 has one but is an
  // equals sign.
  Value root = group(
      7,
      {at(a, 0, 0), at(open, 0.5, 0), at(b, 0, 2), at(bare, 3, 3), at(eq, 0, 1.5),
       at(full, 0.5, 2)},
      Value::list({edge(1, 3), edge(2, 5), edge(2, 6)}),
      Value::map(
          {{Key(3), Value::list({1})}, {Key(5), Value::list({2})}, {Key(6), Value::list({2, 1})}}));
  Value roots = Value::list({at(root, 2, 3)});
  Value found = holes(project_scene(roots, Value::map()), roots);
  ASSERT_EQ(found.size(), 1u);
  const Value& h = found.at(0);
  EXPECT_EQ(h.get("root").as_int(), 7);
  EXPECT_EQ(h.get("law"), open);
  EXPECT_EQ(h.get("host"), a);
  // The root is at {2, 3} with the host at its origin and the seam at 0.5, so the free place is
  // one cell from the host, at {3, 3}.
  expect_at(h.get("pos").as_vec2(), 3, 3);
}

TEST(ResultFrontiers, OpenRootsWithAValueAndNoneInTheWorld) {
  Counter c;
  Model m;
  Value open = chained({block(c), block(c)}, c);
  Value shut = chained({block(c), block(c)}, c);
  // This seam has no inputs, so the group is open but has no value to show.
  Value half = group(_next(c), {at(block(c), 0, 0), at(seam(PLUS, c), 0.5, 0)});
  place(m, open, Vec2{0, 0});
  place(m, shut, Vec2{4, 0});
  place(m, half, Vec2{8, 0});
  place(m, block(c), Vec2{12, 0});
  m.next_id = c.next;
  m.folded = closed_map(node_id(shut), true);

  Value found = result_frontiers(m);
  ASSERT_EQ(found.size(), 1u);
  const Value& f = found.at(0);
  EXPECT_EQ(f.get("root").as_int(), node_id(open));
  EXPECT_EQ(f.get("output").as_int(), output(open.get("parts"), open.get("inputs")));
  EXPECT_EQ(f.get("scope"), open);
  EXPECT_EQ(material_quantity(f.get("node")), 2);
  expect_at(f.get("pos").as_vec2(), 0, 0);

  // Replacing the map also drops the closed entry of the second row. Both complete rows are now
  // open, and still no frontier is returned.
  m.folded = Value::map({{Key(0), false}});
  EXPECT_EQ(result_frontiers(m).size(), 0u);
}

}  // namespace
}  // namespace tabrilo
