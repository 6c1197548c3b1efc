// geometry.h: what a construction shows on the board, and the geometric tests on it.
//
// A closed group shows as one cell, an open group as its parts (recursively), with a
// "repeat" ghost for a seam whose two operands are one node; the children of an open
// group whose expanded contents would overlap are pushed apart. A scene projects to a
// flat list of `Body` records that the view draws and hit-tests. The tests here tell
// whether a construction fits, where two bodies touch and which way a contact faces,
// where a seam's missing operand would go, and which open groups show a result.
//
// Units are cells (one unit block is 1 x 1), x to the right, y downward. The closed map
// is `folded` of `Model` or a proposed replacement; `exposure_closed` reads it.
//
// Sections: constants · records · sizes · visible bodies and projection · fitting ·
// contacts · components, holes and results.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/nodes.h"  // GAP, the side of an operator body
#include "value/value.h"

namespace tabrilo {

struct Model;

// ---- constants ---------------------------------------------------------------------

// Left, right, up, down: the order in which placement tries the faces of a body.
inline constexpr std::array<Vec2, 4> DIRS = {Vec2{-1, 0}, Vec2{1, 0}, Vec2{0, -1},
                                             Vec2{0, 1}};

// Rectangles shrink by this on every side before overlap tests, so touching is no overlap.
inline constexpr double TOUCH_MARGIN = 0.001;
// Least overlap, in both directions, that makes two children of an open group push apart.
inline constexpr double PUSH_OVERLAP = 0.0001;
// Least distance along some axis between a seam's centre and a term it overlaps.
inline constexpr double SEAM_CLEARANCE = 0.499;
// Tolerance on two centres standing exactly one face span apart.
inline constexpr double SPAN_TOLERANCE = 0.002;
// Largest offset along the other axis for two cells to share a face.
inline constexpr double FACE_OFFSET = 0.999;

// ---- records -----------------------------------------------------------------------

// One visible entry of a construction, before it becomes a `Body`.
struct Visible {
  Value node;                // the node shown (a ghost shows its operand's node)
  Vec2 pos;                  // absolute centre, in cells, after pushing apart
  std::int64_t repeat = 0;   // for a ghost, the id of the seam it mirrors; else 0
  std::int64_t root = 0;     // id of the direct part of the enclosing group that gave it
};

// One projected rectangle of a scene.
struct Body {
  Value node;                // the node shown by this body (a ghost shows its operand)
  std::int64_t root = 0;     // id of the root construction it belongs to
  Vec2 center;               // absolute position on the board, after pushing apart
  Vec2 size;                 // `body_size` of the node
  bool seam = false;         // the node is an operator
  std::int64_t repeat = 0;   // for a ghost, the id of the seam whose operands it shows
};

// A Body as the record {`node`, `root`, `center`, `size`, `seam`, `repeat`}, and back
// (a record that is no body gives a Body with an empty node).
Value body_value(const Body& body);
Body body_of(const Value& record);

// ---- sizes -------------------------------------------------------------------------

// GAP x GAP for an operator, 1 x 1 for anything else (a closed group is one cell).
Vec2 body_size(const Value& n);
// The body square centred on the position of a PlacedNode {`node`, `pos`}.
Rect body_rect(const Value& placed);
Rect body_rect(const Value& n, Vec2 pos);
// r shrunk by `TOUCH_MARGIN` on every side.
Rect shrunk(Rect r);
// Whether the rectangles overlap by more than a line (touching is no overlap).
bool intersects(Rect a, Rect b);

// ---- visible bodies and projection -------------------------------------------------

// One level of bodies as PlacedNodes at absolute positions: n itself unless it is an
// open group (judged as a root), else its direct parts.
Value bodies(const Value& n, Vec2 at, const Value& closed);
// A copy of the group's links when it is an open group (judged as a root), else empty.
Value links(const Value& n, const Value& closed);
// Every visible entry of n at `at`, recursively, children pushed apart; nested groups
// are judged as embedded.
std::vector<Visible> visible_bodies(const Value& n, Vec2 at, const Value& closed,
                                    bool embedded = false);
// The entries of several items (positions relative to `at`; an item with `repeat` is a
// ghost and is not expanded), pushed apart, each tagged with its item's node id.
std::vector<Visible> scene_bodies(const std::vector<Visible>& items, Vec2 at,
                                  const Value& closed, bool embedded);
// The bodies of one construction, and of a whole scene (a list of PlacedNodes).
std::vector<Body> project(const Value& n, Vec2 at, const Value& closed);
std::vector<Body> project_scene(const Value& items, const Value& closed);
// The union of the rectangles of a PlacedNode's visible bodies; Rect{} when none.
Rect visible_extent(const Value& placed, const Value& closed);

// ---- fitting -----------------------------------------------------------------------

// The visible rectangles of one root of a scene, kept for many clearance tests against
// the same scene (placement tries many positions among unchanged roots).
struct SceneShape {
  std::int64_t id = 0;      // the root's node id
  Rect extent;              // union of its rectangles
  std::vector<Rect> rects;  // one per visible body
};
std::vector<SceneShape> scene_shapes(const Value& scene, const Value& closed);

// Whether the PlacedNode r stands well: its top-level bodies do not overlap each other
// (a seam may overlap a term it is linked to, from at least `SEAM_CLEARANCE` off along
// an axis), and `clear_extent` holds.
bool fits(const Value& r, const Value& closed, const std::vector<std::int64_t>& ignore,
          Rect area, const Value& scene);
bool fits(const Model& model, const Value& r, const Value& closed,
          const std::vector<std::int64_t>& ignore, Rect area);
// Whether r's visible bodies lie inside `area` (skipped when it has no size) and overlap
// no visible body of the scene's roots (PlacedNodes) whose ids are not ignored.
bool clear_extent(const Value& r, const Value& closed, const std::vector<std::int64_t>& ignore,
                  Rect area, const Value& scene);
bool clear_extent(const Model& model, const Value& r, const Value& closed,
                  const std::vector<std::int64_t>& ignore, Rect area);
// The same two tests against shapes taken once from a scene with the same closed map.
bool fits(const Value& r, const Value& closed, const std::vector<std::int64_t>& ignore,
          Rect area, const std::vector<SceneShape>& shapes);
bool clear_extent(const Value& r, const Value& closed, const std::vector<std::int64_t>& ignore,
                  Rect area, const std::vector<SceneShape>& shapes);

// ---- contacts ----------------------------------------------------------------------

// Distance between the centres of two bodies touching along `dir` (bodies are square, so
// the axis does not change it): 1 term to term, 1/3 seam to seam, and 1/2 term to seam,
// whose centre lies on the term's face.
double face_span(const Value& a, const Value& b, Vec2 dir);
// The lock edges [a, b, true] between every term of `fixed` and every term of `carried`
// (lists of PlacedNodes) that would share a face once the carried ones move by `shift`.
Value face_contacts(const Value& fixed, const Value& carried, Vec2 shift);
// The unit vector across the contact of two PlacedNodes, from a towards b.
Vec2 contact_normal(const Value& a, const Value& b);
Vec2 contact_normal(const Value& a_node, Vec2 a_pos, const Value& b_node, Vec2 b_pos);

// ---- components, holes and results -------------------------------------------------

// The parts (PlacedNodes) split into lists connected by the edges, in the order built.
Value components(const Value& parts, const Value& edges);
// {`root`, `law`, `host`, `pos`} for every body showing the one argument of a seam of a
// root group (`roots` gives the groups' inputs): where the missing operand would stand.
Value holes(const std::vector<Body>& entries, const Value& roots);
// {`root`, `output`, `node`: its value, `scope`, `pos`} for every open root group with a
// value that is not a material; none in the world mode (`folded` holds the key 0).
Value result_frontiers(Model& model);

}  // namespace tabrilo
