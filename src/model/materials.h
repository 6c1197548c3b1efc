// materials.h: colour and image materials, the pigment a node is drawn in, painting,
// the colour laws, and twins (copies of one construction that change together).
//
// A colour material is {`id`, `rgb`: [r, g, b]} with exact rational channels (meant in
// 0..1, unbounded under the laws, clamped for display); an image material is
// {`id`, `asset`}. `tint` adds rational offsets to a node's pigment; `surface` records
// the paint applied to a node.
//
// Sections: colours · pigments · painting · colour laws · twins.
#pragma once

#include "model/nodes.h"
#include "value/value.h"

namespace tabrilo {

struct Model;

// ---- colours -----------------------------------------------------------------------

// The face of a "?" block without `color` ("#b8a5da"); other nodes default to
// VALUE_COLOR ("#85cddd", evaluation.h).
inline const Color VARIABLE_COLOR{0xb8 / 255.0, 0xa5 / 255.0, 0xda / 255.0, 1};
// The colour of a node without `color`: VARIABLE_COLOR for a variable, else VALUE_COLOR.
Color default_color(const Value& n);
// The opaque colour of a map's three `rgb` channels, clamped; transparent otherwise.
Color rgb_color(const Value& v);
// c with the node's `tint` added, each channel clamped to 0..1, alpha unchanged.
Color tinted(Color c, const Value& n);

// ---- pigments ----------------------------------------------------------------------

// The node's colour before its own tint: its paint, its colour, or its parts' blend.
Color untinted_pigment(const Value& n);
Color material_pigment(const Value& n);
// The colour the view draws the node in (reads the model's caches through `observe`).
Color pigment(Model& model, const Value& n);
// The material or value the node shows: its paint's value, else its own value.
Value surface(Model& model, const Value& n);

// ---- painting ----------------------------------------------------------------------

// A copy of n with the definition's material or shape in its `surface`.
Value painted(const Value& n, const Value& definition);

// ---- colour laws -------------------------------------------------------------------

// The result of `law` on a and b when either is a material, or empty.
Value material_apply(const Value& law, const Value& a, const Value& b, Counter& counter);

// ---- twins -------------------------------------------------------------------------

// `things` (PlacedNodes) with every twin of the changed node, and of each group that
// encloses it, made alike to it; positions kept.
Value spread(const Value& things, std::int64_t id, Counter& counter);
// x with every member of n's twin family inside it replaced by a posed copy of n.
Value alike(const Value& x, const Value& n, Counter& counter);

}  // namespace tabrilo
